#pragma once
#include "data/Db.h"
#include <QSqlDatabase>
#include <QStringList>

namespace EquipmentCascade {

// Deletes an instrument with everything filed under it: its attached files and pictures, the
// files of its calibration records, every kind of detail record, the calibrations of its
// accessories, and finally its D_YiQiSheBei row, in one transaction (all or nothing). Throws
// DbError from the first statement that fails, after rolling back. Registration lines
// (C_ChuRuKuJiLu) and repair requests (T_BaoXiuJiLu) are kept: they belong to their registers.
void deleteInstrument(int bianHao, QSqlDatabase db = Db::main());

// The statements in the order they run, each with the one bound value :SBBH (or :CatalogID).
const QStringList &statements();

}
