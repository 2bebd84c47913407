#pragma once
#include "data/Db.h"
#include "office/SheetImport.h"
#include <QList>
#include <QString>
#include <functional>

// The standards register's Excel import, without widgets: every worksheet's rows from row 4 (rows
// 1 to 3 are headings) up to the first row whose 标准名称 (column 2) is empty after trimming
// become new standards of one category, each with its first filing-history row, under the
// register's insert rule. Standard numbers are not compared with stored ones. Each row is stored
// whole or not at all; a refused row stops the import and keeps the rows before it.
namespace StandardImport {

// The 14 columns of the sheet and what they become.
const SheetImport::Layout &layout();

struct Options {
    int categoryId = 0;      // CatalogID of every imported standard
    QString account;         // Operator
    bool mayInsert = false;  // the insert right (60102) of the account
    std::function<bool(int done, int total)> progress{};
    int groupMs = SheetImport::RowGroupMs;
    WorkbookLimits limits{};
};

struct Result {
    SheetImport::Outcome outcome;
    QList<int> keys;   // the standards stored, in the order of the sheets
};

Result run(const QString &path, const Options &options, QSqlDatabase db = Db::main());

// The refusal of a row without the insert right.
inline const QString NoInsertRightText = QStringLiteral("当前用户没有增加标准的权限");

}
