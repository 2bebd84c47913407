/*
 * Builds and runs the statements on Experience_File, and describes that table and the catalogue
 * tree for the shared tree and file code. Both file lists go through read(), with one column order
 * and one sort order. A rename and the caption shown after it both take their text from
 * storedName(), so list and table agree.
 */
#include "documents/DocumentQueries.h"
#include "data/Sql.h"
#include "data/SqlLike.h"

namespace DocumentQueries {

namespace {
// Ties by key, so equal names list in one order on both back ends.
const QString Order = QStringLiteral(" ORDER BY FileExt, FileName, FileID");

// Columns are taken by position: a statement passed in must select key, name and extension in that
// order.
QVector<Entry> read(const QString &sql, const SqlParams &params, QSqlDatabase db)
{
    Sql q(db);
    q.setForwardOnly(true);
    q.exec(sql, params);
    QVector<Entry> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}
}

TTreeFieldPack treeFields()
{
    TTreeFieldPack p;
    p.IdField = QStringLiteral("ID");
    p.ParentField = QStringLiteral("ParentID");
    p.NameField = QStringLiteral("Name");
    p.CodeField = QStringLiteral("Code");
    p.RootCaption = QStringLiteral("文件分类目录");
    // Image numbers are places in the icon list the window puts on the tree: 2 for the root, 5 for
    // a catalogue, 6 for the selected one. Folders and leaves share theirs.
    p.RootImageIndex = 2;
    p.RootSelectedIndex = 2;
    p.FolderImageIndex = 5;
    p.FolderSelectedIndex = 6;
    p.LeafImageIndex = 5;
    p.LeafSelectedIndex = 6;
    return p;
}

TChildTablePack childTable()
{
    return {QStringLiteral("Experience_File"), QStringLiteral("CatalogID")};
}

FileTable fileTable(bool withTime)
{
    FileTable t;
    t.table = QStringLiteral("Experience_File");
    t.kind = QStringLiteral("FileType");   // the catalogue again
    t.nameWithExtension = false;
    if (!withTime)
        t.added.clear();
    return t;
}

int DocumentIconIndex(const QString &ext)
{
    static const char *const kinds[] = {".doc", ".xls", ".bmp", ".jpg", ".gif"};
    // The place in the table is the result, and the match is exact: ".xls" gives 1 but ".XLS"
    // gives -1, so mixed case has to be lowered before the call.
    for (int i = 0; i < int(std::size(kinds)); ++i)
        if (ext == QLatin1String(kinds[i]))
            return i;
    return -1;
}

QVector<Entry> catalogueFiles(int catalogId, QSqlDatabase db)
{
    return read(QStringLiteral("SELECT FileID, FileName, FileExt FROM Experience_File WHERE CatalogID = :CatalogID") + Order,
                {{QStringLiteral(":CatalogID"), catalogId}}, db);
}

QVector<Entry> findFiles(const QString &typed, QSqlDatabase db)
{
    // Without a condition, even a row that has no name is listed.
    if (typed.isEmpty())
        return read(QStringLiteral("SELECT FileID, FileName, FileExt FROM Experience_File") + Order, {}, db);
    return read(QStringLiteral("SELECT FileID, FileName, FileExt FROM Experience_File WHERE ")
                    + SqlLike::likeCondition(QStringLiteral("FileName"), QStringLiteral(":FileName"), Db::dialect(db)) + Order,
                {{QStringLiteral(":FileName"), SqlLike::containsPattern(typed)}}, db);
}

bool hasOwnFiles(int catalogId, QSqlDatabase db)
{
    // The inner LIMIT 1 ends the search at the first file, so the count is 0 or 1 however many
    // there are.
    return Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Experience_File WHERE CatalogID = :CatalogID LIMIT 1) x"),
                       {{QStringLiteral(":CatalogID"), catalogId}}, db)
               .toInt()
           > 0;
}

QString storedName(const QString &name)
{
    return FileStore::storedText(fileTable(false), QStringLiteral("FileName"), name);
}

int rename(int fileId, const QString &name, QSqlDatabase db)
{
    return Sql::execute(QStringLiteral("UPDATE Experience_File SET FileName = :FileName WHERE FileID = :FileID"),
                        {{QStringLiteral(":FileName"), storedName(name).isNull() ? QStringLiteral("") : storedName(name)}, {QStringLiteral(":FileID"), fileId}}, db);
}

}
