#pragma once
#include "data/Db.h"
#include "office/SheetImport.h"
#include <QString>
#include <functional>

// The instrument register's Excel import, without widgets: every worksheet's rows from row 4 (rows
// 1 to 3 are headings) up to the first row whose 统一编号 (column 1) or 仪器名称 (column 3) is
// empty. A row whose code an instrument holds (compared as codes compare, wherever that
// instrument is filed) updates it; any other row makes a new instrument with its first calibration
// record and, when a 使用部门 is given, a use registration with one line. Each row is stored whole
// or not at all; a refused row stops the import and keeps the rows before it.
namespace InstrumentImport {

// The 26 columns of the sheet and what they become (column 13 is not read).
const SheetImport::Layout &layout();

struct Options {
    int categoryId = 0;   // the category of every imported row (0: the root)
    QString account;      // LuRuYuan, InputPeople
    std::function<bool(int done, int total)> progress{};
    int groupMs = SheetImport::RowGroupMs;
    WorkbookLimits limits{};
};

SheetImport::Outcome run(const QString &path, const Options &options, QSqlDatabase db = Db::main());

}
