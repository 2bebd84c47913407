// bench/preview: times a report over every instrument of a large register (one row each, a
// summed money column), as the preview and its prints run it: the list opened (counted and
// summed), the preview shown with page 1 painted, every page counted, one page from the middle
// and the last page printed alone to PDF. Each step beside its SELECTs in a warm sqlite3 / psql
// session (the count's walk beside one ordered scan of the list); the peak memory of each step.
#include "BenchDb.h"
#include "core/AppDirs.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "office/ReportPreview.h"
#include "office/ReportRenderer.h"
#include "platform/Prompt.h"
#include "widgets/DataSetModel.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

using namespace bench;

namespace {

// A step's peak, or that of the page count, fails when it reaches this value.
const double LimitMb = 100;
// The order of the fields matters: report() refers to them by position, and the walk in main reads
// positions 2 and 5. BianHao at position 0 is the key and is not printed. The same text, with an
// ORDER BY, is what the shell runs beside the page count.
const QString ListSql = QStringLiteral("SELECT BianHao, SheBeiBianHao, SheBeiMingCheng, XingHaoGuiGe, ShiYouBuMen, DanJia "
                                       "FROM D_YiQiSheBei");

Report report()
{
    Report r;
    r.documentName = QStringLiteral("仪器设备明细表");
    r.margin = 10;
    r.orientation = QPageLayout::Landscape;
    r.title = {ReportLine{{ReportText{QStringLiteral("仪器设备明细表"), 0, 0, Qt::AlignHCenter, 16, true, ReportFace::Heading}}, 0}};
    r.pageFooter = {ReportLine{{ReportText{QStringLiteral("第[#Page]页/共[#Pages]页"), 0, 0, Qt::AlignRight, 9, false}}, 0}};
    r.headerFace = ReportFace::Heading;
    // The first value of a column is the position of its field in ListSql, except for RowNumber,
    // which names no field. Adding a field in the middle of the SELECT would shift these numbers:
    // 5 is DanJia, the one column with a sum.
    r.columns = {ReportColumn{ReportColumn::RowNumber, QStringLiteral("序号"), 18},
                 ReportColumn{1, QStringLiteral("设备编号"), 40},
                 ReportColumn{2, QStringLiteral("设备名称"), 60},
                 ReportColumn{3, QStringLiteral("型号规格"), 50},
                 ReportColumn{4, QStringLiteral("使用部门"), 50},
                 ReportColumn{5, QStringLiteral("单价"), 30, Qt::AlignRight | Qt::AlignVCenter, ReportTotal::Sum, 2}};
    r.totalsLabel = QStringLiteral("合    计");
    r.totalsLabelColumn = 2;
    return r;
}

// Shows the preview, lets it paint what it shows, and closes it, as a user glancing at page 1.
class GlancePrompt : public SystemPrompt {
public:
    // Runs in place of the dialog's modal loop, so it has to be set before the call that opens the
    // dialog. When empty, the dialog is closed without being shown by this class.
    std::function<void(QDialog *)> onDialog;
    // Returns at once instead of waiting for a user. No event loop runs here, so whatever the
    // dialog is to paint must be painted within onDialog.
    int execDialog(QDialog *dialog) override
    {
        if (onDialog)
            onDialog(dialog);
        return QDialog::Rejected;
    }
};

void usage()
{
    err(QStringLiteral("usage: bench/preview (--sqlite FILE | --pg CONNINFO) [--runs N] [--statements]\n"
                       "  Times, best of N (3) runs, a report of every instrument: open (count and sum), preview page 1\n"
                       "  shown, every page counted, the middle page and the last page alone as PDF; each step beside its\n"
                       "  SELECTs in a warm sqlite3 / psql session, with its peak memory. Exits 1 when a step misses its\n"
                       "  goal (shell >= 100 ms: ratio <= 1.5; else shell + 100 ms), opening, page 1 or a page's PDF takes\n"
                       "  1 s or more, or a step's memory passes 100 MB."));
}
}

int main(int argc, char **argv)
{
    // QApplication reads the variable when it is constructed, so this has to come first. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    // A value of 0 or more ends the program with that exit code; a negative one means the
    // arguments were taken and the run goes on.
    const int exitCode = readTimedRunArgs(app.arguments(), QStringLiteral("preview"), target, {}, usage);
    if (exitCode >= 0)
        return exitCode;

    bool over = false;
    try {
        QTemporaryDir base;
        AppDirs::setBase(base.path());
        Db::open(bench::spec(target), QString::fromLatin1(Db::MainName), false);
        const int instruments = Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")).toInt();
        out(QStringLiteral("%1, %2 instruments")
                .arg(target.dialect == Dialect::Sqlite ? QStringLiteral("SQLite ") + target.sqliteFile : QStringLiteral("PostgreSQL"))
                .arg(instruments));

        WarmShell shell(target);
        GlancePrompt prompt;
        Prompt::setCurrent(&prompt);
        QList<StepResult> steps;
        // The first run adds the entry and later runs reuse it, so one StepResult gathers all runs
        // of a step. An entry is appended at the end whatever its index, hence steps must first be
        // called as 0, 1, 2, 3 without gaps. The value act returns is the number of rows reported
        // for the step.
        auto step = [&](int index, const QString &name, double limit, const std::function<int()> &act) {
            if (steps.size() <= index)
                steps.append(StepResult{name});
            steps[index].limitMs = limit;
            timeRun(shell, steps[index], act);
        };
        int pages = 0;
        double countMs = 0, countShell = 0, countMb = 0, walkMs = 0;
        for (int run = 0; run < runs(); ++run) {
            // A new DataSet, model and renderer for each run, so no run profits from rows an
            // earlier one had read. The model points to ds and the renderer to the model, and the
            // order of declaration destroys them in reverse.
            DataSet ds;
            DataSetModel model(&ds);
            step(0, QStringLiteral("open (count, sum)"), 1000, [&] {
                ds.setSql(ListSql);
                ds.setKeyField(QStringLiteral("BianHao"));
                ds.setOrderBy(QStringLiteral("BianHao"));
                ds.setCountedSums({QStringLiteral("DanJia")});
                ds.setPaging(DataSet::Paging::Always);
                // The query, key, order, sums and paging are set before opening. The model's
                // columns come after it, as they are taken from the fields of the opened set.
                ds.open();
                model.setColumns(ds.fieldNames());
                model.setMoneyFormat(QStringLiteral("DanJia"));
                return ds.recordCount();
            });
            ReportRenderer r(report(), &model);
            int painted = 0;
            step(1, QStringLiteral("preview page 1"), 1000, [&] {
                // Set before r.preview(), which opens the dialog and returns only after this has
                // run.
                prompt.onDialog = [&](QDialog *d) {
                    auto *p = qobject_cast<ReportPreview *>(d);
                    // A fixed size makes each run paint the same area. grab() renders the dialog
                    // at once, so the painting falls within the measured time although no event
                    // loop is running.
                    p->resize(1280, 900);
                    p->show();
                    p->grab();
                    painted = p->pagesPainted();
                };
                r.preview();
                return ds.rowsHeld();
            });
            // Without a painted page the time just taken would say nothing about the preview, so
            // the whole run is given up.
            if (painted < 1)
                throw std::runtime_error("the preview painted no page");

            if (run == 0) {
                // What the count stands on: the DataSet's walk over the rows and two of their texts.
                QElapsedTimer w;
                w.start();
                // Never called by name: it acts through its lifetime, which covers the loop and
                // ends with this block.
                DataSet::SequentialRead walk(ds, 0);
                qint64 n = 0;
                // Adding up the lengths makes the model produce both texts for each row; the sum
                // itself is not reported.
                for (int i = 0; i < ds.recordCount(); ++i)
                    n += model.displayText(i, 2).size() + model.displayText(i, 5).size();
                walkMs = w.nsecsElapsed() / 1e6;
            }
            // The count the preview runs between events, measured here in one go.
            QPrinter printer(QPrinter::HighResolution);
            r.setUpPrinter(&printer);
            // Reset after the printer is set up, so the peak read below is that of counting the
            // pages and not of the steps before.
            resetPeakMemory();
            QElapsedTimer t;
            t.start();
            r.beginPaginate(&printer);
            // Each call does part of the work and the loop repeats it until measure reports the
            // end, so pageCount() below covers the whole report.
            while (!r.measure(1000)) {
            }
            const double ms = t.nsecsElapsed() / 1e6;
            // The first run sets the value, since a minimum taken against the initial 0 would stay
            // 0. Time keeps the best run, memory the worst.
            countMs = run == 0 ? ms : std::min(countMs, ms);
            countMb = std::max(countMb, peakMemoryMb());
            pages = r.pageCount();
            if (run == 0)
                countShell = shell.time(ListSql + QStringLiteral(" ORDER BY BianHao"));

            const QString pdf = QDir(base.path()).filePath(QStringLiteral("page.pdf"));
            // writePdf counts pages from 1 while firstRow and endRow count from 0. With 7 pages
            // the middle one is page 3, whose rows are endRow(2) - firstRow(2).
            step(2, QStringLiteral("PDF middle page"), 1000, [&] {
                if (!r.writePdf(pdf, pages / 2, pages / 2))
                    throw std::runtime_error("the PDF could not be written");
                return r.endRow(pages / 2 - 1) - r.firstRow(pages / 2 - 1);
            });
            step(3, QStringLiteral("PDF last page"), 1000, [&] {
                if (!r.writePdf(pdf, pages, pages))
                    throw std::runtime_error("the PDF could not be written");
                return r.endRow(pages - 1) - r.firstRow(pages - 1);
            });
        }
        // prompt is a local of this block, so the global pointer to it must be taken back before
        // the block ends.
        Prompt::setCurrent(nullptr);

        printHeader();
        for (const StepResult &s : steps) {
            print(s);
            // Every step is printed, and one failure is enough to make the exit code 1.
            over = over || !s.ok() || s.peakMb >= LimitMb;
        }
        // The count was timed by hand, outside timeRun, so its result is filled in here. Of its
        // figures only the peak memory goes into the exit code.
        StepResult count{QStringLiteral("count every page")};
        count.take(countMs, countShell, 1, instruments);
        count.peakMb = countMb;
        print(count);
        out(QStringLiteral("the DataSet's walk alone (two texts a row): %1 ms").arg(walkMs, 0, 'f', 1));
        out(QStringLiteral("%1 pages; the count's peak memory %2 MB (limit %3 MB) %4")
                .arg(pages).arg(countMb, 0, 'f', 1).arg(LimitMb, 0, 'f', 0)
                .arg(countMb < LimitMb ? QStringLiteral("ok") : QStringLiteral("OVER")));
        over = over || countMb >= LimitMb;
    } catch (const std::exception &e) {
        err(QStringLiteral("preview: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // Reached after the try block has destroyed the shell and the other locals; the data sets went
    // with each run, so nothing here still uses the connection.
    Db::close(QString::fromLatin1(Db::MainName));
    return over ? 1 : 0;
}
