/*
 * Deletes a list of instruments one by one while committing them in timed groups, and reads the
 * keys for such a list from the register. run() hands each delete to a RowGroups as its own item,
 * commits whenever the group is due, and calls the progress callback only after a commit, so the
 * counts it reports are committed ones. A failure or a cancel leaves the loop at once, and the
 * Outcome tells how far the run came.
 */
#include "equipment/InstrumentBatchDelete.h"
#include "data/RowGroups.h"
#include "data/Sql.h"
#include "equipment/EquipmentCascade.h"
#include <QStringList>

namespace InstrumentBatchDelete {

QList<int> listedKeys(const QList<int> &catalogIds, const QString &orderBy, QSqlDatabase db)
{
    QList<int> keys;
    // An empty list returns early, because IN () is not valid SQL; the keys 3 and 7 give IN (3,7).
    if (catalogIds.isEmpty())
        return keys;
    QStringList in;
    for (int id : catalogIds)
        in << QString::number(id);
    Sql q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT d.BianHao FROM D_YiQiSheBei d WHERE d.CatalogID IN (") + in.join(QLatin1Char(','))
           + QStringLiteral(") ORDER BY ") + (orderBy.isEmpty() ? QStringLiteral("d.BianHao") : orderBy));
    while (q.next())
        keys << q.value(0).toInt();
    return keys;
}

Outcome run(const QList<int> &keys, const Options &options, QSqlDatabase db)
{
    Outcome out;
    const int total = int(keys.size());
    if (options.progress && !options.progress(0, total)) {
        out.end = Outcome::End::Cancelled;
        return out;
    }
    RowGroups groups(db, options.groupMs);
    for (int key : keys) {
        try {
            groups.item([&] { EquipmentCascade::deleteInstrument(key, db); });
        } catch (const std::exception &e) {
            out.end = Outcome::End::Failed;
            out.failedKey = key;
            out.error = QString::fromStdString(e.what());
            try {
                groups.commit();   // the instruments before it stay deleted
            } catch (const std::exception &c) {
                // When this commit fails as well, its text is appended to the first error, and
                // failedKey still names the instrument whose delete failed.
                out.error += QStringLiteral("；之前的删除未能提交：") + QString::fromStdString(c.what());
            }
            out.deleted = groups.committed();
            return out;
        }
        if (groups.due()) {
            try {
                groups.commit();
            } catch (const std::exception &e) {
                out.end = Outcome::End::Failed;
                // This key is the last one deleted before the commit, which covers the whole group
                // and not this instrument alone.
                out.failedKey = key;
                out.error = QString::fromStdString(e.what());
                out.deleted = groups.committed();
                return out;
            }
            if (options.progress && !options.progress(groups.committed(), total)) {
                out.end = Outcome::End::Cancelled;
                out.deleted = groups.committed();
                return out;
            }
        }
    }
    try {
        // Commits the group still open when the loop ends. failedKey stays 0 on failure, as the
        // error belongs to no single key.
        groups.commit();
    } catch (const std::exception &e) {
        out.end = Outcome::End::Failed;
        out.error = QString::fromStdString(e.what());
    }
    out.deleted = groups.committed();
    // The callback's answer is ignored here: the work is committed and nothing is left to cancel.
    if (out.end == Outcome::End::Finished && options.progress)
        options.progress(out.deleted, total);
    return out;
}

}
