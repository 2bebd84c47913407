// bench/export: times the grid export of a list from its query (DataSet over the SELECT, then
// GridExport, as a window exports its grid) beside bench_export_peer, a small C program that
// streams the same SELECT's rows with the same formats into libxlsxwriter. The list is an
// instrument-like table made in a temporary SQLite file, or with --sqlite / --pg the instrument
// register's list of a seeded database (bench/seed): the first --rows instruments by 统一编号
// with the list's own columns. Peak memory: ours from the kernel's high-water mark around the
// export, the peer's from its resource usage.
//
//   bench_export [--rows 100000] [--runs 3] [--dir /tmp] [--sqlite FILE | --pg CONNINFO]
#include "BenchDb.h"
#include "data/DataSet.h"
#include "data/Db.h"
#include "data/Sql.h"
#include "equipment/InstrumentExports.h"
#include "office/GridExport.h"
#include "office/XlsxWriter.h"
#include "widgets/DataSetModel.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <xlsxwriter.h>
#include <QCoreApplication>
#include <QProcess>

namespace {

const char *const ConnName = "bench_export";

// The column, kind and caption lists of a table are matched by position, so a column added,
// dropped or moved here needs the same change in the other two.
const QStringList TableColumns = {"BianHao", "SheBeiBianHao", "SheBeiMingCheng", "XingHaoGuiGe", "ChuChangBianHao",
                             "ShiYouBuMen", "SheBeiZhuangTai", "JianDingRiQi", "XiaCiJianDingRiQi", "JianDingZhouQi",
                             "DanJia", "JiLiang", "BeiZhu"};
// One letter per column, read by the peer to choose how it parses and formats a value: JiLiang has
// b and becomes 是 or 否, DanJia has m and gets two decimals.
const char *const TableKinds = "nttttttddnmbt";
const QStringList TableCaptions = {"编号", "统一编号", "仪器名称", "型号规格", "出厂编号", "使用部门", "仪器状态", "检定日期",
                              "下次检定日期", "检定周期", "单价", "计量", "备注"};

// The register's list: its columns that D_YiQiSheBei holds itself, in the list's order.
const QStringList RegisterColumns = {"SheBeiBianHao", "GuZiBianHao", "SheBeiMingCheng", "SheBeiPinPai", "ChuChangBianHao",
                                     "XingHaoGuiGe", "JingDu", "SheBeiDengJi", "ShengChanRiQi", "DanJia", "GouRuRiQi",
                                     "ShengChanChangJia", "SheBeiZhuangTai", "ZheJiuNianXian", "PeiShuDanWei",
                                     "CunFanWeiZi", "JianDingYaoQiu", "JianDingZhouQi", "BeiZhu"};
// Numbers that the register keeps as plain counts, ZheJiuNianXian and JianDingZhouQi, are n;
// DanJia is the one m, and the two dates are d.
const char *const RegisterKinds = "ttttttttdmdttntttnt";
const QStringList RegisterCaptions = {"统一编号", "固资编号", "仪器名称", "仪器品牌", "出厂编号", "型号规格", "仪器精度",
                                      "仪器等级", "出厂日期", "原值(元)", "购买日期", "生产厂家", "仪器状态", "折旧年限",
                                      "管理部门", "存放位置", "检定要求", "检定周期(月)", "备注"};

// Each value is worked out from the row number alone, so the same row count gives the same list on
// each start and timings can be compared.
void seed(QSqlDatabase db, int rows)
{
    Sql::execute("CREATE TABLE T_List (BianHao INTEGER PRIMARY KEY, SheBeiBianHao VARCHAR(50), SheBeiMingCheng VARCHAR(100), "
                 "XingHaoGuiGe VARCHAR(100), ChuChangBianHao VARCHAR(50), ShiYouBuMen VARCHAR(50), SheBeiZhuangTai VARCHAR(20), "
                 "JianDingRiQi DATETIME, XiaCiJianDingRiQi DATETIME, JianDingZhouQi INTEGER, DanJia NUMERIC, JiLiang INTEGER, "
                 "BeiZhu VARCHAR(200))",
                 {}, db);
    const QStringList names = {"数字万用表", "游标卡尺", "电子天平", "压力表", "温度计", "示波器", "千分尺", "扭力扳手"};
    const QStringList depts = {"计量室", "质检部", "生产一车间", "生产二车间", "研发中心"};
    // 正常 stands three times among five entries, so three rows in five get it.
    const QStringList states = {"正常", "正常", "正常", "维修", "停用"};
    // One transaction around all the inserts; without it SQLite would commit each row by itself
    // and seeding would take far longer.
    Transaction t(db);
    QSqlQuery q(db);
    // The placeholders follow the column order of CREATE TABLE, so the indexes bound below, 0 to
    // 12, must keep to that order.
    q.prepare("INSERT INTO T_List VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate base(2023, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        // Dates run through 700 days and start again: row 1 gets 2023-01-02, row 699 gets
        // 2024-11-30 and row 700 is back at 2023-01-01.
        const QDate d = base.addDays(i % 700);
        q.bindValue(0, i);
        q.bindValue(1, QString("YQ-%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(2, names.at(i % names.size()));
        q.bindValue(3, QString("XH-%1/%2").arg(i % 97).arg(i % 13));
        q.bindValue(4, QString("SN%1").arg(i * 7919 % 1000000));
        q.bindValue(5, depts.at(i % depts.size()));
        q.bindValue(6, states.at(i % states.size()));
        // Midnight is written out, yet the peer shows such a value as a plain date, since it picks
        // the date-and-time format only when hour, minute or second is not zero.
        q.bindValue(7, d.toString("yyyy-MM-dd") + " 00:00:00");
        q.bindValue(8, d.addYears(1).toString("yyyy-MM-dd") + " 00:00:00");
        q.bindValue(9, 12);
        // Prices go from 0 to 6248.75 in steps of 1.25 and then repeat; row 3 costs 3.75.
        q.bindValue(10, (i % 5000) * 1.25);
        q.bindValue(11, i % 3 == 0 ? 0 : 1);
        // Three rows in four bind a null QString, which Qt stores as NULL, so the peer's path for
        // blank cells is used as well.
        q.bindValue(12, i % 4 == 0 ? QString("定期校准，送检单位：省计量院") : QString());
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    t.commit();
}

// The title, number and name are the same texts the peer writes in its first two rows; change them
// in both places or the two sheets differ. Thirteen columns pass 12 to columnName, the index of
// the last one.
GridExport::Member member(int columns)
{
    return InstrumentExports::detail("仪器设备台帐", XlsxWriter::columnName(columns - 1), "YQ-000001", "数字万用表");
}

// Sorts its own copy, so the caller's values stay in run order. With an even count it takes the
// upper of the two middle values: of 4 runs, the third smallest. The list must not be empty, which
// main ensures by doing at least one run.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}

// Returns 0 after a full comparison, 1 when a step fails and 2 for a bad command line.
int main(int argc, char **argv)
{
    // Must come before QApplication, which loads its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the export's model lives in the widgets layer
    int rows = 100000;
    int runs = 3;
    QString dirArg;
    bench::Target target;
    bool seeded = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // The database options are tried first. Whether one was given, kept in seeded, later
        // decides between the register's list and a table made here.
        if (bench::takeTarget(args, i, target, seeded))
            continue;
        // An option without its value fails the i + 1 test and ends at the usage text. Text that
        // is no number reads as 0, which for --runs is raised to 1.
        if (args[i] == "--rows" && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--dir" && i + 1 < args.size())
            dirArg = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_export [--rows N] [--runs N] [--dir DIR] [--sqlite FILE | --pg CONNINFO]\n");
            return 2;
        }
    }
    // Holds the made database and the workbooks. It is declared outside the try block, so on the
    // normal path the folder is removed only after Db::close.
    QTemporaryDir tmp(dirArg.isEmpty() ? QDir::tempPath() + "/bench_export-XXXXXX" : dirArg + "/bench_export-XXXXXX");
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    try {
        ConnectionSpec spec;
        if (seeded) {
            spec = bench::spec(target);
        } else {
            spec.sqlitePath = tmp.filePath("list.db");
        }
        // The last argument is true just for the bench's own list, whose file does not exist
        // before this call.
        QSqlDatabase db = Db::open(spec, QString::fromLatin1(Db::MainName), !seeded);
        QElapsedTimer t;
        t.start();
        const QStringList &Columns = seeded ? RegisterColumns : TableColumns;
        const QStringList &Captions = seeded ? RegisterCaptions : TableCaptions;
        // As a window holds its list: keyed, so that a long one is read in pages.
        DataSet ds;
        QString peerSql;
        // OFFSET counts from 0, so --rows 100 reads the 100th number and the range ends there.
        // Rows sharing that number all fall inside, so the list can be longer than asked. When the
        // table has fewer rows, no number comes back and the whole list is taken.
        if (seeded) {
            // The first rows by 统一编号 as a range of the index, so that each page seeks it.
            const QString last = Sql::scalar(QStringLiteral("SELECT SheBeiBianHao FROM D_YiQiSheBei ORDER BY SheBeiBianHao "
                                                            "LIMIT 1 OFFSET %1").arg(std::max(0, rows - 1)),
                                             {}, db)
                                     .toString();
            // The number goes into the SQL as a literal because the peer receives the SELECT as
            // one finished text, so a quote inside it has to be doubled: A'1 becomes A''1.
            const QString where = last.isEmpty() ? QString()
                                                 : QStringLiteral(" WHERE SheBeiBianHao <= '%1'")
                                                       .arg(QString(last).replace(QLatin1Char('\''), QStringLiteral("''")));
            // BianHao is selected for the key and the tie-break only; it is not in Columns, so the
            // model is not given it as a column. Both values go into one arg call, so a percent
            // sign in the number is not mistaken for a placeholder.
            ds.setSql(QStringLiteral("SELECT %1, BianHao FROM D_YiQiSheBei%2").arg(Columns.join(", "), where));
            // Sorted as the register sorts by the column: NULLs first, served by its index.
            ds.setSortField("SheBeiBianHao", true, {"SheBeiBianHao"});
            // Rows with equal numbers get a fixed order by BianHao, as in the peer's ORDER BY.
            ds.setTieBreak({"BianHao"});
            // Built after setSortField, because the sort text is taken from the DataSet itself.
            peerSql = QStringLiteral("SELECT %1 FROM D_YiQiSheBei%2 ORDER BY %3, BianHao ASC%4")
                          .arg(Columns.join(", "), where, ds.orderBy(),
                               Db::dialect(db) == Dialect::Postgres ? QStringLiteral(" NULLS FIRST") : QString());
            for (const char *f : {"ShengChanRiQi", "GouRuRiQi"})
                ds.setFieldType(f, FieldType::DateTime);
        } else {
            seed(db, rows);
            // The timer was started after the database was opened, so this figure is for seeding
            // alone.
            std::printf("seeded %d rows in %.0f ms\n", rows, double(t.elapsed()));
            ds.setSql("SELECT " + Columns.join(", ") + " FROM T_List");
            ds.setOrderBy("BianHao");
            peerSql = "SELECT " + Columns.join(", ") + " FROM T_List ORDER BY BianHao";
            // These types answer to the letters b and d in TableKinds; in the table itself JiLiang
            // is an integer and the dates are stored as text.
            ds.setFieldType("JiLiang", FieldType::Bool);
            ds.setFieldType("JianDingRiQi", FieldType::DateTime);
            ds.setFieldType("XiaCiJianDingRiQi", FieldType::DateTime);
        }
        ds.setKeyField("BianHao");
        ds.setFieldType("DanJia", FieldType::Money);
        for (int c = 0; c < Columns.size(); ++c)
            ds.setFieldCaption(Columns[c], Captions[c]);
        const char *kinds = seeded ? RegisterKinds : TableKinds;
        // The peer takes its column count from this string: one letter too few would drop the last
        // column from its sheet, and the comparison would no longer be between equal lists.
        if (int(qstrlen(kinds)) != Columns.size())
            throw std::logic_error("column kinds do not match the columns");
        // For the made list the peer is pointed at the same temporary file; a seeded target is
        // passed on as it was given.
        bench::Target peerTarget = target;
        if (!seeded)
            peerTarget.sqliteFile = spec.sqlitePath;
        const QString peer = QCoreApplication::applicationDirPath() + "/bench_export_peer";

        // Milliseconds, one entry per run: our whole export, its workbook part, and the peer.
        std::vector<double> ours, writes, direct;
        double oursPeak = 0, peerPeak = 0;
        int listed = 0;
        bool paged = false;
        for (int run = 0; run < runs; ++run) {
            const QString a = tmp.filePath(QString("ours%1.xlsx").arg(run));
            const QString b = tmp.filePath(QString("peer%1.xlsx").arg(run));
            QString error;
            // Reset before each run, so that the memory used for seeding does not count, and
            // before the timer restarts, so that the reset is not timed.
            bench::resetPeakMemory();
            t.restart();
            // The export as a window runs it: the list from its query (counted and read in
            // pages when long), then the workbook reading it row by row.
            ds.open();
            paged = ds.isPaged();
            listed = ds.recordCount();
            DataSetModel model(&ds);
            model.setColumns(Columns);
            model.setMoneyFormat("DanJia");
            // A second timer for the workbook alone; the whole time less this one is reported as
            // query and list. With 900 ms in all and 700 here, that is 200.
            QElapsedTimer w;
            w.start();
            // The user name and the date are fixed to those in the peer's footer.
            if (!GridExport::write(model, member(int(Columns.size())), "bench", a, QDate(2024, 3, 5), &error))
                throw std::runtime_error(error.toStdString());
            writes.push_back(w.nsecsElapsed() / 1e6);
            ours.push_back(t.nsecsElapsed() / 1e6);
            oursPeak = std::max(oursPeak, bench::peakMemoryMb());
            // Closed so that the next run's open has to run the query again.
            ds.close();

            QProcess p;
            // The peer accepts exactly one of --sqlite and --pg and reads its options in pairs.
            // The captions are joined by a bar, so no caption may contain one.
            QStringList pargs = {peerTarget.dialect == Dialect::Sqlite ? "--sqlite" : "--pg",
                                 peerTarget.dialect == Dialect::Sqlite ? peerTarget.sqliteFile : peerTarget.pgConnInfo,
                                 "--sql", peerSql, "--kinds", QString::fromLatin1(kinds), "--captions", Captions.join('|'),
                                 "--out", b};
            // Under time(1): a child's peak of its own, not the forked copy of this process.
            pargs.prepend(peer);
            // Prepending builds the command from the back: it ends up as -f, the format, the
            // peer's path, then the peer's options.
            pargs.prepend("peak %M");
            pargs.prepend("-f");
            // The peer's time includes starting its process, connecting and closing the workbook.
            t.restart();
            p.start("/usr/bin/time", pargs);
            // -1 waits without limit. A program that could not be started also gives false here,
            // so it ends the bench like a failing exit code.
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                throw std::runtime_error("export_peer failed: " + p.readAllStandardError().toStdString());
            direct.push_back(t.nsecsElapsed() / 1e6);
            // time(1) writes its line to standard error in kilobytes: "peak 20480" becomes 20 MB.
            // The highest of the runs is kept.
            for (const QByteArray &l : p.readAllStandardError().split('\n'))
                if (l.startsWith("peak "))
                    peerPeak = std::max(peerPeak, l.mid(5).toDouble() / 1024.0);
            std::printf("run %d: ours %.0f ms (query and list %.0f, workbook %.0f; %lld bytes), peer %.0f ms (%lld bytes, %s)\n",
                        run + 1, ours.back(), ours.back() - writes.back(), writes.back(), QFile(a).size(), direct.back(),
                        QFile(b).size(), p.readAllStandardOutput().trimmed().constData());
            // Removed after their sizes were printed, so the folder holds one pair of workbooks at
            // a time.
            QFile::remove(a);
            QFile::remove(b);
        }
        // Medians keep one slow run, such as a first one with cold caches, from deciding the
        // result.
        const double mo = median(ours), md = median(direct);
        bench::StepResult r{QStringLiteral("export %1 rows").arg(listed)};
        r.take(mo, md, 1, listed);
        r.peakMb = oursPeak;
        bench::printHeader();
        bench::print(r);
        // A ratio above 1 means our export took longer: 900 ms against 600 gives 1.50.
        std::printf("list %s\npeer peak %.1f MB\nratio %.2f\n", paged ? "paged" : "read whole", peerPeak, mo / md);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
    // Comes after the try block, when the DataSet and the database handle are gone; Qt warns when
    // a connection is removed while still in use.
    Db::close();
    return 0;
}
