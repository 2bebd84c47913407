/*
 * Exports small grids over a T_Rec table to .xlsx workbooks, reads them back with readBook and
 * compares cells, styles, borders, widths and footers. An export test opens its TestDb, creates
 * the table and any records, then builds a Fixture, whose constructor runs the query, so later
 * inserts would not be part of what it opened. A ScriptedPrompt is in place before
 * GridExport::run, because its list of calls shows whether the export offered the file, reported
 * an error or stayed silent. The error and cancel tests also check that the record position is
 * kept. Smaller tests cover text widths, column names and file names without a grid.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/InstrumentExports.h"
#include "office/GridExport.h"
#include "office/XlsxWriter.h"
#include "widgets/DataGrid.h"
#include "office/XlsxBook.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// ---- fixture

void createRecords(const TestDb &db)
{
    // Postgres has real boolean and timestamp columns, while the other branch keeps the flag in an
    // INTEGER. Fixture therefore declares the field types itself, and the same expectations can
    // serve both tables.
    if (db.backend() == TestDb::Postgres)
        Sql::execute("CREATE TABLE T_Rec (ID integer PRIMARY KEY, MingCheng varchar(50), RiQi timestamp(0), "
                     "ShiFou boolean, DanJia numeric(19,4), ShuLiang integer, BeiZhu varchar(50))");
    else
        Sql::execute("CREATE TABLE T_Rec (ID INTEGER PRIMARY KEY, MingCheng VARCHAR(50), RiQi DATETIME, "
                     "ShiFou INTEGER, DanJia NUMERIC, ShuLiang INTEGER, BeiZhu VARCHAR(50))");
}

// An empty QVariant or an invalid QDate stands for a value that is absent. fill() uses this for
// the price of record 2 and for the date, flag and count of record 3.
void addRecord(int id, const QString &name, const QDate &day, const QVariant &flag, const QVariant &price,
               const QVariant &count, const QString &memo)
{
    Sql::execute("INSERT INTO T_Rec (ID, MingCheng, RiQi, ShiFou, DanJia, ShuLiang, BeiZhu) "
                 "VALUES (:i, :m, :r, :s, :d, :n, :b)",
                 {{":i", id}, {":m", name}, {":r", day}, {":s", flag}, {":d", price}, {":n", count}, {":b", memo}});
}

// The table must exist before a Fixture is built, since the constructor opens the query. The grid
// is given a pointer to ds, so ds is declared first: members are destroyed in reverse order, and
// the grid goes while its data set still exists.
struct Fixture {
    DataSet ds;
    DataGrid grid;
    explicit Fixture(const QStringList &columns = {"ID", "MingCheng", "RiQi", "ShiFou", "DanJia", "ShuLiang", "BeiZhu"})
    {
        // The query has seven fields whatever columns are passed in. A test can thus show fewer of
        // them, or name one the data set does not have, such as FuJian.
        ds.setSql("SELECT ID, MingCheng, RiQi, ShiFou, DanJia, ShuLiang, BeiZhu FROM T_Rec");
        // Ordering by ID fixes which record a number means. Record numbers start at 0, so
        // setRecNo(1) is ID 2, which lands on sheet row 5 when the titles are on row 3.
        ds.setOrderBy("ID");
        ds.setFieldType("ShiFou", FieldType::Bool);
        ds.setFieldType("RiQi", FieldType::DateTime);
        // The line break is deliberate input: the exported title is expected to be 仪器名称 on one
        // line, in the register layout and in the catalogue layout alike.
        ds.setFieldCaption("MingCheng", "仪器\n名称");
        ds.setFieldCaption("RiQi", "检定日期");
        ds.setFieldCaption("ShiFou", "合格");
        ds.setFieldCaption("DanJia", "单价");
        ds.setFieldCaption("ShuLiang", "数量");
        ds.setFieldCaption("BeiZhu", "备注");
        ds.open();
        grid.setDataSet(&ds, columns);
        grid.model()->setMoneyFormat("DanJia");
    }
};

// The three records differ where the export has to choose: a flag that is true, false or absent, a
// price with and without a value, a missing date, and memo texts that spell true and FALSE in
// different case. The prices add up to 1234.5 + 10 = 1244.5, the sum quoted in textMember.
void fill()
{
    addRecord(1, "数字万用表", QDate(2024, 3, 5), true, 1234.5, 2, "true");
    addRecord(2, "游标卡尺", QDate(2024, 12, 31), false, QVariant(), 7, "FALSE");
    addRecord(3, "pH meter", QDate(), QVariant(), 10, QVariant(), "x");
}

// The C locale keeps the result independent of the machine's settings. "yyyy-M-d" does not pad, so
// 5 March 2024 gives 2024-3-5, while "yyyy-MM-dd" gives 2024-03-05.
QString today(const char *fmt) { return QLocale::c().toString(QDate::currentDate(), QString::fromLatin1(fmt)); }

}

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix. The class has no data members, so a test cannot depend
// on what an earlier one left in the object.
class TestXlsx : public QObject {
    Q_OBJECT
private slots:
    // A narrow character counts one unit and a wide one two, so "a仪" is 1 + 2 = 3. Full-width
    // punctuation and digits count as wide as well.
    void units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("units");
        QTest::newRow("ascii") << "ab1" << 3;
        QTest::newRow("cjk") << "仪器" << 4;
        QTest::newRow("mixed") << "a仪" << 3;
        QTest::newRow("full-width") << "：１" << 4;
        // Lines are not added up; the widest decides. Here they measure 2, 8 and 3, so the result
        // is 8.
        QTest::newRow("lines") << "ab\n仪器仪器\nabc" << 8;
        // U+20BB7 takes two UTF-16 code units but is one wide character: 2 for it and 1 for the x.
        // Treating each half as wide would give 5.
        QTest::newRow("pair") << QString::fromUcs4(U"\U00020BB7x") << 3;
        QTest::newRow("empty") << "" << 0;
    }
    void units()
    {
        QFETCH(QString, text);
        QFETCH(int, units);
        QCOMPARE(XlsxWriter::textUnits(text), units);
    }

    // Indexes start at 0 and the letters act as base-26 digits from 1 to 26. AC is 1*26 + 3 - 1 =
    // 28, and XFD is 24*676 + 6*26 + 4 - 1 = 16383.
    void columnNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("A") << "A" << 0;
        // The lower-case input shows that columnIndex ignores case. columnName answers in
        // capitals, hence the toUpper() in the comparison.
        QTest::newRow("J") << "j" << 9;
        QTest::newRow("Z") << "Z" << 25;
        QTest::newRow("AA") << "AA" << 26;
        QTest::newRow("AC") << "AC" << 28;
        QTest::newRow("XFD") << "XFD" << 16383;
    }
    void columnNames()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(XlsxWriter::columnIndex(name), index);
        QCOMPARE(XlsxWriter::columnName(index), name.toUpper());
        // A cell reference is not a column name, and XFE would be index 16384, one past the last
        // column of a sheet. Both must give -1 rather than a usable index.
        QCOMPARE(XlsxWriter::columnIndex("A1"), -1);
        QCOMPARE(XlsxWriter::columnIndex("XFE"), -1);
    }

    // The register's member on a grid with a hidden column, a column the DataSet lacks and a
    // pending edit; the grid keeps its row and its edit.
    void registerMember_data() { TestDb::addBackends(); }
    void registerMember()
    {
        TESSALY_OPEN_DB(db);
        createRecords(db);
        fill();
        ScriptedPrompt prompt;
        Fixture f({"ID", "MingCheng", "RiQi", "ShiFou", "DanJia", "ShuLiang", "BeiZhu", "FuJian"});
        // Hiding a column in the view does not take it out of the export: 备注 is still expected as
        // column G.
        f.grid.view()->setColumnHidden(f.grid.model()->columnOf("BeiZhu"), true);
        f.ds.setRecNo(1);
        // The value is set but not posted, so the grid and the database now disagree about ID 2.
        // The checks below use that difference to tell which one the export read, and whether it
        // posted anything.
        f.ds.setValue("MingCheng", "游标卡尺（改）");
        const QModelIndex before = f.grid.view()->currentIndex();

        // "J" is the last bordered column, two beyond the eight the grid has. The number and name
        // passed here come back in the line in A2.
        const QString path = GridExport::run(f.grid, InstrumentExports::detail("仪器设备检定记录", "J", "TY-0001", "数字万用表"),
                                             "Admin");
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(db.baseDir() + "/Excel").absolutePath());
        QVERIFY2(QRegularExpression("^仪器设备检定记录_\\d{8}_\\d{6}\\.xlsx$").match(QFileInfo(path).fileName()).hasMatch(),
                 qPrintable(path));
        QVERIFY(!(QFileInfo(path).permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
        // A successful export makes a single prompt, the offer to open the file. A message box
        // besides it would raise the count.
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, "openWith");
        QCOMPARE(prompt.calls.first().text, path);

        // Nothing moved or posted.
        QCOMPARE(f.ds.recNo(), 1);
        QCOMPARE(f.ds.state(), DataSet::Edit);
        QCOMPARE(f.grid.view()->currentIndex(), before);
        QCOMPARE(Sql::scalar("SELECT MingCheng FROM T_Rec WHERE ID = 2").toString(), "游标卡尺");

        const Book b = readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.text("B1"), "仪器设备检定记录");
        QCOMPARE(b.style("B1").font, "宋体");
        QCOMPARE(b.style("B1").size, 18.0);
        QVERIFY(!b.style("B1").wrap);
        QCOMPARE(b.rowHeights.value(1), 30.0);
        QCOMPARE(b.text("A2"), "统一编号：TY-0001　仪器名称：数字万用表");
        QCOMPARE(b.rowHeights.value(2), 20.0);
        QStringList titles;
        for (const char *c : {"A3", "B3", "C3", "D3", "E3", "F3", "G3", "H3"})
            titles << b.text(c);
        // FuJian has no field behind it, so its title is the bare name and its cells are empty.
        // The column still keeps its place.
        QCOMPARE(titles.join('|'), "ID|仪器名称|检定日期|合格|单价|数量|备注|FuJian");

        // Row 4 on: display text, numbers kept numbers, yes/no and "true"/"false" as 是/否.
        QCOMPARE(b.cell("A4")->type, "n");
        QCOMPARE(b.cell("A4")->number, 1.0);
        QCOMPARE(b.text("B4"), "数字万用表");
        QCOMPARE(b.dateTime("C4"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));   // a date of the sheet
        QCOMPARE(b.style("C4").numFmt, "yyyy-mm-dd");
        QCOMPARE(b.text("D4"), "是");
        QCOMPARE(b.cell("E4")->type, "n");
        QCOMPARE(b.cell("E4")->number, 1234.5);
        QCOMPARE(b.style("E4").numFmt, "#,##0.00");
        // The memo is a text field, yet its "true" is translated like a real flag. Record 2 holds
        // "FALSE" and gives 否, so case does not matter.
        QCOMPARE(b.text("G4"), "是");
        QCOMPARE(b.text("B5"), "游标卡尺（改）");   // as the grid shows it
        QCOMPARE(b.text("D5"), "否");
        QCOMPARE(b.text("G5"), "否");
        // A missing price stays a blank cell instead of becoming 0, and a missing flag in D6 is
        // empty instead of 否.
        QCOMPARE(b.cell("E5")->type, "blank");
        QCOMPARE(b.text("B6"), "pH meter");
        QCOMPARE(b.text("D6"), "");
        QCOMPARE(b.text("H6"), "");
        QCOMPARE(b.style("A4").numFmt, "General");
        QCOMPARE(b.style("B4").font, "宋体");
        QCOMPARE(b.style("B4").size, 10.0);

        // Borders on A3:J6, none outside.
        for (int r = 3; r <= 6; ++r)
            for (int c = 0; c < 10; ++c) {
                // columnName counts from 0, so c from 0 to 9 covers A to J. Rows 3 to 6 are the
                // titles and the three records.
                const QString ref = XlsxWriter::columnName(c) + QString::number(r);
                QVERIFY2(b.style(ref).border, qPrintable(ref));
            }
        QVERIFY(!b.cell("K3"));
        QVERIFY(!b.style("A7").border);
        QVERIFY(!b.style("A2").border);

        // Footer on the second row below the table; widths from the data rows only.
        QVERIFY(!b.cell("A7"));
        // The records end on row 6, row 7 stays empty and the footer takes row 8. The maxRow check
        // makes sure that nothing is written after it.
        QCOMPARE(b.text("A8"), "制单员：Admin");
        QCOMPARE(b.text("C8"), "打印日期：" + today("yyyy-M-d"));
        QCOMPARE(b.maxRow, 8);
        // Widths are keyed from 1, so 1 is column A. The edited name has seven wide characters, 14
        // units against the 2 of "ID".
        QVERIFY(b.colWidths.value(2) > b.colWidths.value(1));   // 游标卡尺（改） against "ID"
        QVERIFY(b.colWidths.value(1) < 10);                      // not widened by 统一编号 in A2
    }

    // An empty list: the titles with their borders on row 3 only, the footer on row 5.
    void emptyList()
    {
        TestDb db;
        createRecords(db);
        ScriptedPrompt prompt;
        Fixture f;
        // This call passes the model instead of the grid. The seven fields run to G but the border
        // is asked for up to F, so G3 must have none. With no records the footer moves up to 3 + 2
        // = 5.
        const QString path = GridExport::run(*f.grid.model(), InstrumentExports::detail("仪器设备保养记录", "F", "", ""),
                                             "Admin");
        const Book b = readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.text("A3"), "ID");
        QVERIFY(b.style("F3").border);
        QVERIFY(!b.style("G3").border);
        QVERIFY(!b.cell("A4"));
        QCOMPARE(b.text("A5"), "制单员：Admin");
        QCOMPARE(b.maxRow, 5);
    }

    // The text members: "@" on every column except the listed numbers, True/False untranslated,
    // the first column text whatever it holds, lines below the table; both writing modes.
    void textMember_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("rows streamed") << true;
        QTest::newRow("in memory") << false;
    }
    void textMember()
    {
        QFETCH(bool, constantMemory);
        TestDb db;
        createRecords(db);
        fill();
        ScriptedPrompt prompt;
        Fixture f;
        GridExport::Member m;
        m.title = "仪器设备查询";
        // Column numbers in a Member start at 1, so 6 puts the title in F1, and dateColumn 7 puts
        // the date in G8.
        m.titleColumn = 6;
        m.titleFont.size = 22;
        m.typing = GridExport::Typing::Text;
        // ShuLiang is left out of this list on purpose: its 2 must come back as a string in F4,
        // while DanJia remains numeric.
        m.numericFields = {"DanJia"};
        m.plainTextColumns = 1;
        m.borderLastColumn = XlsxWriter::columnIndex("I") + 1;
        // The leading 1 is the first row below the table, row 7 after three records. The pairs
        // give a column counted from 1 and its text, so they land in A7 and G7. The footer row
        // counts from the same place, and 2 is row 8.
        m.below = {GridExport::Line{1, 0, {{1, "仪器数量统计:3台"}, {7, "仪器原值汇总:1244.5元"}}}};
        m.footerRow = 2;
        m.dateLabel = "打印时间：";
        m.dateColumn = 7;
        m.dateFormat = "yyyy-MM-dd";
        m.constantMemory = constantMemory;
        const QString path = GridExport::run(f.grid, m, "张三");
        const Book b = readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.text("F1"), "仪器设备查询");
        QCOMPARE(b.style("F1").size, 22.0);
        QVERIFY(!b.rowHeights.contains(1));
        QVERIFY(!b.cell("A2"));
        QCOMPARE(b.cell("A4")->type, "s");   // the first column as text
        QCOMPARE(b.text("A4"), "1");
        // Columns covered by plainTextColumns hold strings but keep the General format, unlike the
        // other text columns with "@".
        QCOMPARE(b.style("A4").numFmt, "General");
        QCOMPARE(b.style("B4").numFmt, "@");
        QCOMPARE(b.cell("F4")->type, "s");
        QCOMPARE(b.text("F4"), "2");
        QCOMPARE(b.style("F4").numFmt, "@");
        QCOMPARE(b.cell("E4")->type, "n");   // DanJia stays a number
        QCOMPARE(b.text("D4"), "True");
        QCOMPARE(b.text("D5"), "False");
        QCOMPARE(b.text("G4"), "true");
        QVERIFY(b.style("I6").border);
        // The table ends at G, so H4 has no value to write. A border needs a cell to carry it,
        // which is why the cell's existence is tested along with its style.
        QVERIFY(b.cell("H4") && b.style("H4").border);   // a bordered blank beyond the table
        QVERIFY(!b.style("J4").border);
        QCOMPARE(b.text("A7"), "仪器数量统计:3台");
        QCOMPARE(b.text("G7"), "仪器原值汇总:1244.5元");
        QCOMPARE(b.text("A8"), "制单员：张三");
        QCOMPARE(b.text("G8"), "打印时间：" + today("yyyy-MM-dd"));
    }

    // Fixed widths, a bold centred wrapped title row 1 and no title or preparer.
    void catalogueLayout()
    {
        TestDb db;
        createRecords(db);
        fill();
        ScriptedPrompt prompt;
        Fixture f({"ID", "MingCheng", "BeiZhu"});
        GridExport::Member m;
        // fileTitle goes into the file name without putting a title on the sheet. B1 therefore
        // holds the column caption, which here happens to be the same text.
        m.fileTitle = "仪器名称";
        m.headerRow = 1;
        m.headerFont = {"宋体", 12, true};
        m.headerCentred = true;
        m.headerWrap = true;
        m.dataWrap = true;
        m.dataVCentred = true;
        m.typing = GridExport::Typing::Text;
        m.preparer = false;
        m.dateLabel = "打印时间：";
        // With titles on row 1 the three records fill rows 2 to 4, and the footer falls on row 6.
        // Column 5 is E, and with preparer off A6 must not exist.
        m.dateColumn = 5;
        m.widths = {10, 15, 30};
        const QString path = GridExport::run(f.grid, m, "Admin");
        QVERIFY(QFileInfo(path).fileName().startsWith("仪器名称_"));
        const Book b = readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.text("B1"), "仪器名称");
        QVERIFY(b.style("B1").bold);
        QCOMPARE(b.style("B1").halign, "center");
        QVERIFY(b.style("B1").wrap);
        QVERIFY(b.style("B2").wrap);
        // The file keeps Excel's stored width: the width given plus the cell padding.
        QVERIFY(qAbs(b.colWidths.value(1) - 10) < 1);
        QVERIFY(qAbs(b.colWidths.value(3) - 30) < 1);
        QVERIFY(!b.cell("A6"));
        QCOMPARE(b.text("E6"), "打印时间：" + today("yyyy-M-d"));
    }

    // The workbook cannot be written: the box, no file, nothing opened, the list as it was.
    void failure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Excel is a file") << "file";
        QTest::newRow("Excel is not writable") << "readonly";
    }
    void failure()
    {
        QFETCH(QString, how);
        TestDb db;
        createRecords(db);
        fill();
        const QString excel = db.baseDir() + "/Excel";
        // Both cases put something at the path where the export wants its folder: a plain file,
        // which cannot hold a workbook, or a link to a place that refuses new files.
        if (how == "file") {
            QFile file(excel);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // A folder nobody may write to, root included.
            QVERIFY(QFile::link("/proc", excel));
        }
        ScriptedPrompt prompt;
        // The answer to the error box has to be scripted before the export runs, because the box
        // comes up inside run().
        prompt.button(QMessageBox::Ok);
        Fixture f;
        f.ds.setRecNo(2);
        f.ds.setValue("BeiZhu", "未存");
        const QString path = GridExport::run(f.grid, InstrumentExports::detail("仪器设备检定记录", "J", "", ""), "Admin");
        QVERIFY(path.isEmpty());
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, "message");
        QCOMPARE(prompt.calls.first().icon, Prompt::Icon::Critical);
        QCOMPARE(prompt.calls.first().title, "输出错误");
        QCOMPARE(prompt.calls.first().text, "无法输出数据到Excel，可能是系统中未安装Excel。");
        QVERIFY(prompt.unexpected.isEmpty());
        QCOMPARE(f.ds.recNo(), 2);
        QCOMPARE(f.ds.state(), DataSet::Edit);
        QCOMPARE(f.ds.value("BeiZhu").toString(), "未存");
        // The plain file must still be there; the export may not replace it with a folder.
        if (how == "file")
            QVERIFY(QFileInfo(excel).isFile());
    }

    // A long list shows the progress dialog while it is written; it is gone afterwards.
    void progress()
    {
        TestDb db;
        createRecords(db);
        fill();
        ScriptedPrompt prompt;
        Fixture f;
        // The dialog is created inside run(), out of the test's reach, so a filter on the
        // application object watches for it. It recognises the dialog by object name and type, and
        // returns false so that the event is still delivered.
        struct Watch : QObject {
            int shown = 0;
            int maximum = 0;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show && o->objectName() == "ExportProgress")
                    if (auto *d = qobject_cast<QProgressDialog *>(o)) {
                        ++shown;
                        maximum = d->maximum();
                    }
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        const int old = GridExport::progressThreshold();
        // Three records with a threshold of 3 show that reaching the threshold is enough to bring
        // up the dialog. Its maximum is expected to be the number of records.
        GridExport::setProgressThreshold(3);
        const QString path = GridExport::run(f.grid, InstrumentExports::detail("仪器设备检定记录", "J", "", ""), "Admin");
        // The threshold outlives this test, and a failing QVERIFY or QCOMPARE returns at once. It
        // is therefore put back before the first check, so that a failure here cannot change later
        // tests.
        GridExport::setProgressThreshold(old);
        qApp->removeEventFilter(&watch);
        QVERIFY(!path.isEmpty());
        QCOMPARE(watch.shown, 1);
        QCOMPARE(watch.maximum, 3);
        QVERIFY(!f.grid.findChild<QProgressDialog *>());
    }

    // 取消 in the progress dialog part of the way through: no file, temporary or final, no box,
    // nothing opened, and the list as it was.
    void cancelLeavesNoFile_data() { TestDb::addBackends(); }
    void cancelLeavesNoFile()
    {
        TESSALY_OPEN_DB(db);
        createRecords(db);
        for (int i = 1; i <= 40; ++i)
            addRecord(i, QString("仪器%1").arg(i), QDate(2024, 3, 5), true, 10, i, QString());
        ScriptedPrompt prompt;
        Fixture f;
        QVERIFY(f.ds.setRecNo(5));
        // As a person does: once the dialog is up, a click on its 取消.
        struct Canceller : QObject {
            QString buttonText;
            int clickedAt = -1;
            int maximum = 0;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                auto *d = qobject_cast<QProgressDialog *>(o);
                // clickedAt stays -1 until the click has been made, which also stops a later Show
                // event from scheduling another one.
                if (e->type() != QEvent::Show || !d || d->objectName() != "ExportProgress" || clickedAt >= 0)
                    return false;
                // The Show event arrives while the dialog is still being put up, so the click
                // waits for the next turn of the event loop. It can take place only if the export
                // processes events while it writes. Passing d as context drops the call if the
                // dialog is destroyed first.
                QTimer::singleShot(0, d, [this, d] {
                    auto *cancel = d->findChild<QPushButton *>();
                    // The text, value and maximum are read before the click because cancelling
                    // resets a QProgressDialog, and its value would then no longer show how far
                    // the export had come.
                    buttonText = cancel ? cancel->text() : QString();
                    clickedAt = d->value();
                    maximum = d->maximum();
                    if (cancel)
                        QTest::mouseClick(cancel, Qt::LeftButton);
                });
                return false;
            }
        } canceller;
        qApp->installEventFilter(&canceller);
        const int old = GridExport::progressThreshold();
        GridExport::setProgressThreshold(3);
        // Files the export may hold, not the database's own (another connection or the checkpointer
        // may open its files meanwhile), sockets or pipes.
        auto openFiles = [] {
            int n = 0;
            const QDir fds(QStringLiteral("/proc/self/fd"));
            for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                // On Linux this directory holds a link for each open descriptor. A descriptor
                // closed since the listing gives an empty target and is skipped by the test for a
                // leading slash.
                const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
                if (!target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1String("/dev/")) || target.startsWith(QLatin1String("/proc/")))
                    continue;
                // Linux adds " (deleted)", ten characters, to the target of an open file that has
                // been unlinked. Removing it lets the database suffixes match. Other deleted files
                // are still counted, so a temporary file that was unlinked but left open shows up.
                const QString bare = target.endsWith(QLatin1String(" (deleted)")) ? target.chopped(10) : target;
                if (bare.endsWith(QLatin1String(".db")) || bare.endsWith(QLatin1String("-wal")) || bare.endsWith(QLatin1String("-shm"))
                    || bare.endsWith(QLatin1String("-journal")))
                    continue;
                ++n;
            }
            return n;
        };
        // The count is taken once the data set is open, so a difference afterwards comes from the
        // export and not from setting up the fixture.
        const auto filesBefore = openFiles();
        const QString path = GridExport::run(f.grid, InstrumentExports::detail("仪器设备检定记录", "J", "", ""), "Admin");
        GridExport::setProgressThreshold(old);
        qApp->removeEventFilter(&canceller);
        QCOMPARE(openFiles(), filesBefore);   // the rows' temporary file is closed too

        QCOMPARE(canceller.buttonText, "取消");
        // The lower bound proves that the click took place, the upper one that rows were still to
        // be written. Without both, an export that had run to its end could pass for a cancelled
        // one.
        QVERIFY2(canceller.clickedAt >= 0 && canceller.clickedAt < canceller.maximum,
                 qPrintable(QString::number(canceller.clickedAt)));
        QVERIFY(path.isEmpty());
        QCOMPARE(prompt.calls.size(), 0);
        // Hidden and system entries are listed too, so a temporary file with a leading dot would
        // be noticed. A folder that was never created also gives an empty list.
        QCOMPARE(QDir(db.baseDir() + "/Excel").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QVERIFY(!f.grid.findChild<QProgressDialog *>());
        QCOMPARE(f.ds.recNo(), 5);
    }

    // Two exports in one second do not overwrite each other.
    void distinctNames()
    {
        TestDb db;
        GridExport::Member m;
        // A slash would split the file name into a folder and a file, so an underscore is expected
        // in its place.
        m.title = "仪器/设备";
        const QDateTime at(QDate(2024, 3, 5), QTime(8, 9, 10));
        const QString first = GridExport::targetPath(m, at);
        QCOMPARE(QFileInfo(first).fileName(), "仪器_设备_20240305_080910.xlsx");
        // Creating an empty file is enough to occupy the name. The second call has the same title
        // and time, so it has to add " (2)" before the extension.
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(QFileInfo(GridExport::targetPath(m, at)).fileName(), "仪器_设备_20240305_080910 (2).xlsx");
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// at the end, after the class is complete.
QTEST_MAIN(TestXlsx)
#include "tst_xlsx.moc"
