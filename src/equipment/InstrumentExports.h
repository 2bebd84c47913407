#pragma once
#include "office/GridExport.h"
#include <QList>
#include <QString>

// The instrument register's exports of its detail tabs: the title in B1 (宋体 18, row 30 high),
// row 2 (20 high) with the record's 统一编号 and 仪器名称, display texts with yes/no as 是/否, dates
// and money typed (typedCells), borders from A3 to the tab's last column, the footer on the
// second row below the table.
namespace InstrumentExports {

GridExport::Member detail(const QString &title, const QString &lastColumn, const QString &tongYiBianHao,
                          const QString &yiQiMingCheng);

// The exports by tab: the tab's caption, whether it is the tab's lower grid (the accessory
// calibrations below 主要附件), the title and the last column letter.
struct Tab {
    QString tab;
    bool lowerGrid = false;
    QString title;
    QString lastColumn;
};
const QList<Tab> &tabs();

}
