// Imports instruments from workbooks of its own (libxlsxwriter: 10,000 and 100,000 rows, the
// register's 26 columns, half the rows with a using department) into a new category, then deletes
// the imported instruments as 批量删除 does; reports the time of each and the peak memory.
// Everything it adds is removed again.
//   bench_import --sqlite FILE | --pg CONNINFO [--rows 10000,100000]
#include "BenchDb.h"
#include "common/Sys_Privilege.h"
#include "core/AppDirs.h"
#include "data/Sql.h"
#include "equipment/InstrumentBatchDelete.h"
#include "equipment/InstrumentImport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

// The goal for 10,000 rows imported and 10,000 instruments deleted, on each back end.
constexpr qint64 GoalMsFor10000 = 10'000;

// Returns the process's peak resident memory in MB, or -1 when the status file or its VmHWM line
// is absent. The kernel gives it in kB: "VmHWM: 204800 kB" loses its first six characters, is
// trimmed and split, and 204800 / 1024 gives 200. The mark is a high-water mark, so a later
// reading includes what earlier work in this process reached.
qint64 peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// Rows 0 to 2 are the head and instruments start at row 3; column 12 is left without a cell.
// Returns false when the workbook cannot be created or cannot be written out on closing.
bool writeBook(const QString &path, int rows, const QString &stem)
{
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter flushes a row once a later one is begun, so cells must be written
    // in ascending row order. It also keeps the writer's memory small, which matters because the
    // peak read before the import covers the writing too.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "仪器");
    lxw_format *day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    for (int r = 0; r < 3; ++r)
        worksheet_write_string(ws, lxw_row_t(r), 0, r == 2 ? "统一编号" : "仪器设备导入", nullptr);
    auto text = [&](int r, int c, const QString &s) { worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), s.toUtf8().constData(), nullptr); };
    for (int i = 0; i < rows; ++i) {
        const int r = 3 + i;
        // The number is padded to six digits, so row 42 of stem BI123456 gets the code
        // BI123456-000042. The stem separates books, the number separates rows within one.
        text(r, 0, QStringLiteral("%1-%2").arg(stem).arg(i, 6, 10, QLatin1Char('0')));
        text(r, 1, QStringLiteral("GZ%1").arg(i));
        text(r, 2, QStringLiteral("数字万用表"));
        text(r, 3, QStringLiteral("优利德"));
        text(r, 4, QStringLiteral("C%1").arg(i));
        text(r, 5, QStringLiteral("UT61E"));
        text(r, 6, QStringLiteral("0.5级"));
        text(r, 7, QStringLiteral("A"));
        // A number cell with the date format, whereas column 10 holds a date as plain text and
        // column 9 an amount as text with a thousands separator. The import thus meets typed and
        // textual values in one row.
        worksheet_write_number(ws, lxw_row_t(r), 8, 44927 + i % 300, day);
        text(r, 9, QStringLiteral("1,280.50"));
        text(r, 10, QStringLiteral("2023-5-1"));
        text(r, 11, QStringLiteral("优利德科技"));
        text(r, 13, QStringLiteral("在用"));
        text(r, 14, QStringLiteral("二楼仓库"));
        text(r, 15, QStringLiteral("计量室"));
        // Even rows get a using department, a borrower and a phone number, and of these only every
        // second one a date in column 18. Of rows 0 to 3, row 0 has all four values, row 2 lacks
        // the date, and rows 1 and 3 have none of them.
        if (i % 2 == 0) {
            text(r, 16, QStringLiteral("一车间"));
            text(r, 17, QStringLiteral("张伟"));
            if (i % 4 == 0)
                worksheet_write_number(ws, lxw_row_t(r), 18, 45000, day);
            text(r, 19, QStringLiteral("13800000000"));
        }
        worksheet_write_number(ws, lxw_row_t(r), 20, 12, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 21, 45047, day);
        text(r, 22, QStringLiteral("省计量院"));
        text(r, 23, QStringLiteral("合格"));
        text(r, 24, QStringLiteral("合格"));
        text(r, 25, QStringLiteral("李明"));
    }
    // Closing assembles the file and frees the workbook with its sheets and formats, so errors in
    // writing the file show up here and wb must not be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

}

// Exits 0 when the goal was met, 1 when a 10,000-row run was over it, and 2 when an exception
// ended the run, bad arguments included.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        bench::Target target;
        bool given = false;
        QList<int> sizes{10'000, 100'000};
        const QStringList args = app.arguments();
        const char *usage = "usage: bench_import --sqlite FILE | --pg CONNINFO [--rows 10000,100000]";
        for (int i = 1; i < args.size(); ++i) {
            if (bench::takeTarget(args, i, target, given))
                continue;
            if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size()) {
                // A given list replaces the default sizes: "--rows 500,2000" runs 500 and then
                // 2000 rows.
                sizes.clear();
                for (const QString &n : args.at(++i).split(QLatin1Char(',')))
                    sizes << n.toInt();
            } else {
                throw std::invalid_argument(usage);
            }
        }
        if (!given)
            throw std::invalid_argument(usage);

        // Holds the workbooks and what AppDirs places under its base; the folder is deleted when
        // base goes out of scope, also when an exception leaves the block.
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target));
        SetCurrentZhangHao(QStringLiteral("bench"));
        bench::out(QStringLiteral("%1, row groups of %2 ms").arg(Db::isPostgres() ? "PostgreSQL" : "SQLite").arg(SheetImport::RowGroupMs));

        bool withinGoal = true;
        for (int rows : sizes) {
            const QString path = base.filePath(QStringLiteral("import_%1.xlsx").arg(rows));
            // The last eight digits of the millisecond clock make the codes of each book differ
            // from those of earlier books; the value repeats only after about 27.8 hours. A clock
            // of 1700000123456 gives BI123456.
            const QString stem = QStringLiteral("BI%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
            QElapsedTimer t;
            t.start();
            if (!writeBook(path, rows, stem))
                throw std::runtime_error("cannot write the workbook");
            const qint64 writeMs = t.elapsed();

            // One above the highest ID, or 1 in an empty table. A category of its own lets the
            // keys to delete be listed by category alone, without touching other instruments.
            const int category = Sql::scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM J_YiQiType")).toInt();
            Sql::execute(QStringLiteral("INSERT INTO J_YiQiType (ID, ParentID, Name, YeZi) VALUES (:id, 0, :n, 0)"),
                         {{QStringLiteral(":id"), category}, {QStringLiteral(":n"), QStringLiteral("导入测试")}});
            // Read after the workbook was written, so the import's own growth shows as the
            // difference between this and afterImport.
            const qint64 before = peakMb();
            InstrumentImport::Options o;
            o.categoryId = category;
            o.account = QStringLiteral("bench");
            // BENCH_COUNT: how often each statement ran and the time from it to the next one (the
            // work between them included), savepoint names taken as one.
            struct Seen {
                int count = 0;
                qint64 ns = 0;
            };
            QHash<QString, Seen> seen;
            QElapsedTimer since;
            // The statement whose time is still running; empty until the first one is seen.
            QString last;
            static const QRegularExpression spName(QStringLiteral("tessaly_sp\\d+"));
            // The observer holds references to seen, since and last, so it has to be removed
            // before they go out of scope. Without BENCH_COUNT none is set and the import runs
            // unobserved.
            if (qEnvironmentVariableIsSet("BENCH_COUNT"))
                setSqlObserver([&](const QString &text, const SqlParams &, const QSqlDatabase &) {
                    // The time up to now belongs to the previous statement, so it is added before
                    // last is overwritten. With A at 0 ms, B at 3 ms, A again at 5 ms and the end
                    // at 9 ms, A gets 3 + 4 = 7 ms for two runs and B gets 2 ms.
                    if (!last.isEmpty())
                        seen[last].ns += since.nsecsElapsed();
                    // The first 90 characters serve as the key, so statements that differ only
                    // further on share one entry.
                    last = text.left(90);
                    last.replace(spName, QStringLiteral("tessaly_sp…"));
                    ++seen[last].count;
                    since.start();
                });
            t.restart();
            const SheetImport::Outcome r = InstrumentImport::run(path, o);
            // Removed right after the import, so the statements of the batch delete and the
            // clean-up are not counted.
            setSqlObserver({});
            // The last statement has no successor to close its interval; the end of the import
            // does.
            if (!last.isEmpty())
                seen[last].ns += since.nsecsElapsed();
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                bench::err(QStringLiteral("%1 %2 ms  %3").arg(it.value().count, 6).arg(it.value().ns / 1'000'000, 6).arg(it.key()));
            const qint64 importMs = t.elapsed();
            const qint64 afterImport = peakMb();
            // A run that finished but stored fewer rows than the workbook holds also counts as
            // failed, since its time would not be that of the stated size.
            if (r.end != SheetImport::Outcome::End::Finished || r.stored != rows)
                throw std::runtime_error(QStringLiteral("import ended early: %1 rows, %2").arg(r.stored).arg(r.logText).toStdString());

            // Read before the timed delete, and kept because the clean-up below needs the keys
            // once the instruments are gone.
            const QList<int> keys = InstrumentBatchDelete::listedKeys({category}, QString());
            t.restart();
            const InstrumentBatchDelete::Outcome d = InstrumentBatchDelete::run(keys);
            const qint64 deleteMs = t.elapsed();
            if (d.end != InstrumentBatchDelete::Outcome::End::Finished || d.deleted != rows)
                throw std::runtime_error(QStringLiteral("delete ended early: %1, %2").arg(d.deleted).arg(d.error).toStdString());

            // What the import added besides the instruments: the use registrations.
            {
                Transaction tr;
                QStringList in;
                for (int k : keys)
                    in << QString::number(k);
                // Lists of at most 1000 keys keep each statement short: 2500 keys are handled as
                // 1000, 1000 and 500, as mid() stops at the end of the list.
                for (int from = 0; from < in.size(); from += 1000) {
                    const QString list = in.mid(from, 1000).join(QLatin1Char(','));
                    // The D_ChuRuKuDengJi rows are found through C_ChuRuKuJiLu and so must go
                    // first; in the reverse order the subquery would find nothing and they would
                    // stay behind. The keys are integers turned into text, so they need no
                    // quoting.
                    Sql::execute(QStringLiteral("DELETE FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID IN (SELECT ChuRuKuDengJiID FROM "
                                                "C_ChuRuKuJiLu WHERE SheBeiBianHao IN (") + list + QStringLiteral("))"));
                    Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE SheBeiBianHao IN (") + list + QLatin1Char(')'));
                }
                Sql::execute(QStringLiteral("DELETE FROM J_YiQiType WHERE ID = :id"), {{QStringLiteral(":id"), category}});
                tr.commit();
            }
            // The rate is rows * 1000 / ms, so 10,000 rows in 4000 ms print as 2500 rows/s. The
            // divisor is at least 1, which covers an import measured as 0 ms.
            bench::out(QStringLiteral("%1 rows: workbook %2 ms; import %3 ms (%4 rows/s); batch delete %5 ms; "
                                      "peak memory %6 MB before, %7 MB after the import")
                           .arg(rows).arg(writeMs).arg(importMs).arg(rows * 1000 / std::max<qint64>(1, importMs)).arg(deleteMs)
                           .arg(before).arg(afterImport));
            // Other sizes are reported but not judged. Import and delete are each held to the goal
            // on their own, and exactly 10,000 ms still passes.
            if (rows == 10'000 && (importMs > GoalMsFor10000 || deleteMs > GoalMsFor10000)) {
                bench::out(QStringLiteral("  over the goal of %1 ms").arg(GoalMsFor10000));
                withinGoal = false;
            }
        }
        Db::close();
        return withinGoal ? 0 : 1;
    } catch (const std::exception &e) {
        bench::err(QString::fromUtf8(e.what()));
        return 2;
    }
}
