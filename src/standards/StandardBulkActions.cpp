/*
 * Carries the register's Excel import from the button press to the closing message.
 * ImportStandardsFromExcel checks the right and the category, asks for a workbook, and runs
 * StandardImport with a progress window. The keys that come back go to showAtEnd, which reads
 * those rows from the database and appends them to the open list without reloading it.
 */
#include "standards/StandardBulkActions.h"
#include "common/BulkProgress.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"
#include "standards/StandardImport.h"
#include "standards/TaiZhang_BiaoZhunManage_Frm.h"
#include <QPointer>
#include <QStringList>
#include <QTreeWidgetItem>

namespace {

constexpr int AddPrivilege = 60101, EditPrivilege = 60102;

// The imported standards at the list's end, read back as stored, the list's stored columns only.
void showAtEnd(TTaiZhang_BiaoZhunManage_Form *w, const QList<int> &keys)
{
    DataSet *list = w->list();
    if (!list->isOpen() || keys.isEmpty())
        return;
    // Only columns that are both in the record table and in the list are read, which leaves out
    // computed ones such as HasFiles. The record key must be among them, because the rows are
    // matched by it below.
    const QString table = w->spec().tables.record, key = w->spec().tables.recordKey;
    QStringList columns;
    for (const Schema::Column &c : Schema::columns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 && list->hasField(QLatin1String(c.name)))
            columns << QLatin1String(c.name);
    // Keeps each IN list short: 1200 keys take three queries, of 500, 500 and 200.
    constexpr int Chunk = 500;
    for (int from = 0; from < keys.size(); from += Chunk) {
        QStringList ids;   // our own keys, never user text
        for (int k : keys.mid(from, Chunk))
            ids << QString::number(k);
        QHash<int, QHash<QString, QVariant>> rows;
        Sql q;
        q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)").arg(columns.join(QStringLiteral(", ")), table, key, ids.join(QLatin1Char(','))));
        while (q.next()) {
            QHash<QString, QVariant> values;
            for (int i = 0; i < columns.size(); ++i)
                values.insert(columns.at(i), q.value(i));
            rows.insert(q.value(key).toInt(), values);
        }
        // IN returns rows in no fixed order, so the keys are walked again to append in import
        // order; a key without a row is skipped.
        for (int k : keys.mid(from, Chunk))
            if (rows.contains(k))
                list->appendStored(rows.value(k));
    }
}

}

void ImportStandardsFromExcel(TTaiZhang_BiaoZhunManage_Form *w)
{
    // A node without a parent is the root, which is no category to file standards under.
    QTreeWidgetItem *node = w->categoryPane() ? w->categoryPane()->currentNode() : nullptr;
    if (!HasPrivilege(AddPrivilege) || !node || !node->parent())
        return;
    w->saveRecord();
    const QString path = SheetImport::chooseWorkbook(QStringLiteral("导入标准"));
    if (path.isEmpty())
        return;

    StandardImport::Options o;
    o.categoryId = NodeData(node).Id;
    o.account = CurrentZhangHao();
    o.mayInsert = HasPrivilege(EditPrivilege);
    BulkProgress progress(w, QStringLiteral("正在导入数据……"), QStringLiteral("ImportProgress"));
    o.progress = [&progress](int done, int total) { return progress(done, total); };
    // The register may be destroyed while the import runs; then neither the list nor the message
    // is touched.
    QPointer<TTaiZhang_BiaoZhunManage_Form> alive(w);
    const StandardImport::Result r = StandardImport::run(path, o);
    if (!alive)
        return;

    // Comes before the message and also after a refused row, since the rows stored before it
    // remain.
    showAtEnd(w, r.keys);
    TellImportEnd(r.outcome);
}
