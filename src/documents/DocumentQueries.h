#pragma once
// The document store's SQL, without widgets: its catalogue tree, its file table and the lists
// of the window (a catalogue's files, a search over all catalogues).
#include "common/FileStore.h"
#include "common/TreeUtils.h"
#include "data/Db.h"
#include <QString>
#include <QVector>

namespace DocumentQueries {

// Experience_Catalog with the root "文件分类目录"; its files in Experience_File.
TTreeFieldPack treeFields();
TChildTablePack childTable();
inline const char *const CatalogTable = "Experience_Catalog";

// Experience_File: the name without its extension (written out as name + extension), FileType
// holding the catalogue. withTime: the add dialog's files carry the time added, dropped and
// pasted ones none.
FileTable fileTable(bool withTime);

// The icon and open-failure kind of a lower-case extension: ".doc" 0, ".xls" 1, ".bmp" 2, ".jpg" 3,
// ".gif" 4, anything else (".docx" too) or none -1.
int DocumentIconIndex(const QString &ext);

struct Entry {
    int id = 0;
    QString name;
    QString ext;
};
// A catalogue's own files, by extension, then name, then key. Throws DbError.
QVector<Entry> catalogueFiles(int catalogId, QSqlDatabase db = Db::main());
// The files of every catalogue whose name holds the typed text (%, _ taken literally; the empty
// text lists all), in the same order. Throws DbError.
QVector<Entry> findFiles(const QString &typed, QSqlDatabase db = Db::main());
// Whether the catalogue holds files of its own (those below it not counted).
bool hasOwnFiles(int catalogId, QSqlDatabase db = Db::main());
// Stores the name as typed (cut to the column); returns the rows changed (0: the row is gone).
int rename(int fileId, const QString &name, QSqlDatabase db = Db::main());
// The name as rename() stores it.
QString storedName(const QString &name);

}
