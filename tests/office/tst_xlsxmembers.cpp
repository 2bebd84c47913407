// The exports as the windows run them, read back from the file they write.
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/InstrumentDetailLists.h"
#include "equipment/Unit_EquipmentCurtain_Frm.h"
#include "office/XlsxBook.h"
#include "widgets/DataGrid.h"
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Adds one calibration of instrument 1; the key in SBBH is fixed, so that instrument has to be set
// up for the row to show in its list. The fee comes as a QVariant because an invalid one is bound
// as NULL, which is how a calibration without a fee is made.
void calibration(int key, const QDate &day, const QString &body, const QVariant &fee, const QString &certificate,
                 bool labelled)
{
    Sql::execute(QStringLiteral("INSERT INTO C_JianDingRiQi (BianHao, SBBH, JianDingRiQi, JianDingDanWei, JianDingFeiYong, "
                                "ZhengShuBianHao, IsNoBiaoShiFaFang) VALUES (:b, 1, :d, :u, :f, :z, :l)"),
                 {{":b", key}, {":d", day}, {":u", body}, {":f", fee}, {":z", certificate}, {":l", labelled}});
}

// The date as the footer prints it, without leading zeros: 5 March 2024 gives 2024-3-5. The C
// locale keeps the digits the same on every machine.
QString today() { return QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyy-M-d")); }

}

class TestXlsxMembers : public QObject {
    Q_OBJECT
private slots:
    // The register's calibration grid with two rows and with none: title, the record line,
    // the titles of all ten columns, display texts with numbers kept and yes/no as 是/否, thin
    // borders on A3:J down to the last row and nowhere else, the footer two rows below.
    void registerCalibration_data()
    {
        TestDb::addBackends<bool>("rows", {{"two rows", true}, {"none", false}});
    }
    void registerCalibration()
    {
        QFETCH(bool, rows);
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, S("电学"));
        instrument(1, 1, QStringLiteral("TY-0001"), S("数字万用表"));
        if (rows) {
            // The older calibration goes in first, so the newest-first order checked below cannot
            // come from the order of insertion. The two rows also differ in each special case: a
            // fee and none, a certificate with leading zeros, a label given and not given.
            calibration(11, QDate(2023, 3, 5), S("省计量院"), 120.5, QStringLiteral("0012"), true);
            calibration(12, QDate(2024, 3, 4), S("市计量所"), QVariant(), QStringLiteral("2024-77"), false);
        }
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1, InstrumentDetailLists::PageJianDing);
        QVERIFY(w);
        DataGrid *g = w->findChild<DataGrid *>(QStringLiteral("DBG_JianDingJiLv"));
        QVERIFY(g);
        QCOMPARE(g->dataSet()->recordCount(), rows ? 2 : 0);
        if (rows) {
            // Row 1 is made current on purpose. An export that walked the list and left it at the
            // start would go unnoticed if the list had been on row 0 before.
            g->view()->setCurrentIndex(g->model()->index(1, 2));
            QCOMPARE(g->dataSet()->recNo(), 1);
        }
        // The answer has to be queued before the click, since the export asks its question while
        // the click is being handled.
        prompt.openResult(true);
        w->findChild<QPushButton *>(QStringLiteral("RzBt_DetailExport"))->click();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, QStringLiteral("openWith"));
        const QString path = prompt.calls.first().text;
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(db.baseDir()).absoluteFilePath(QStringLiteral("Excel")));
        QVERIFY(QFileInfo(path).fileName().startsWith(S("仪器设备检定记录_")));
        if (rows) {
            QCOMPARE(g->dataSet()->recNo(), 1);   // the export read the rows, the list stayed put
            QCOMPARE(g->view()->currentIndex().row(), 1);
        }

        const Book b = readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.text("B1"), S("仪器设备检定记录"));
        QCOMPARE(b.style("B1").font, S("宋体"));
        QCOMPARE(b.style("B1").size, 18.0);
        QVERIFY(!b.style("B1").wrap);
        QCOMPARE(b.rowHeights.value(1), 30.0);
        QCOMPARE(b.text("A2"), S("统一编号：TY-0001　仪器名称：数字万用表"));
        QCOMPARE(b.style("A2").size, 10.0);
        QCOMPARE(b.rowHeights.value(2), 20.0);
        QCOMPARE(b.row(3, 10), QStringList({S("检定日期"), S("检定单位"), S("检定结果"), S("检定结论"), S("检定费(元)"),
                                            S("检定证书编号"), S("检定/校准人"), S("标识发放"), S("附件"), S("备注")}));
        QCOMPARE(b.style("A3").font, S("宋体"));
        QCOMPARE(b.style("A3").size, 10.0);

        // The titles stand in row 3. Two calibrations fill rows 4 and 5, so the table ends at 5;
        // without any it ends at the title row itself.
        const int last = rows ? 5 : 3;   // the table's last row
        QCOMPARE(b.unbordered(3, last, 10), QString());
        // Column 11 is K, the first one to the right of the table. It is checked from the title
        // down to the footer row, last + 2.
        for (int r = 1; r <= last + 2; ++r)
            QVERIFY2(!b.style(Book::ref(r, 11)).border, qPrintable(Book::ref(r, 11)));
        // The row between table and footer has no border, and its first cell is not even written.
        QVERIFY(!b.style(Book::ref(last + 1, 1)).border);
        QVERIFY(!b.cell(Book::ref(last + 1, 1)));

        if (rows) {
            // Newest first, as the grid lists them.
            QCOMPARE(b.dateTime("A4"), QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
            QCOMPARE(b.style("A4").numFmt, QStringLiteral("yyyy-mm-dd"));
            QCOMPARE(b.text("B4"), S("市计量所"));
            // The missing fee still has a cell, because the border needs one, but the cell holds
            // no value. A 0 here would read as a calibration that cost nothing.
            QCOMPARE(b.cell("E4")->type, QStringLiteral("blank"));
            QCOMPARE(b.text("F4"), QStringLiteral("2024-77"));
            QCOMPARE(b.text("H4"), S("否"));
            QCOMPARE(b.dateTime("A5"), QDateTime(QDate(2023, 3, 5), QTime(0, 0)));
            QCOMPARE(b.cell("E5")->type, QStringLiteral("n"));
            QCOMPARE(b.cell("E5")->number, 120.5);
            QCOMPARE(b.style("E5").numFmt, QStringLiteral("#,##0.00"));   // the fee is money
            // Written as a number, 0012 would come back as 12, so the cell's type is checked as
            // well as its text.
            QCOMPARE(b.cell("F5")->type, QStringLiteral("s"));   // a text column stays text
            QCOMPARE(b.text("F5"), QStringLiteral("0012"));
            QCOMPARE(b.text("H5"), S("是"));
            QCOMPARE(b.style("B5").font, S("宋体"));
            QCOMPARE(b.style("B5").size, 10.0);
        } else {
            QVERIFY(!b.cell("A4"));
        }
        QCOMPARE(b.text(Book::ref(last + 2, 1)), S("制单员：Admin"));
        QCOMPARE(b.text(Book::ref(last + 2, 3)), S("打印日期：") + today());
        QCOMPARE(b.style(Book::ref(last + 2, 1)).size, 10.0);
        // The footer is the last thing on the sheet: row 7 with two calibrations, row 5 with none.
        QCOMPARE(b.maxRow, last + 2);
    }

    // Each of the register's eleven detail lists exports under its own title, with borders from
    // A3 to the last of its grid's columns (the accessory calibrations' hidden 附件 included).
    void registerLists_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("title");
        // A single column letter, turned into a column number in the test; a list reaching beyond
        // Z would need another form.
        QTest::addColumn<QString>("lastColumn");
        using D = InstrumentDetailLists;
        QTest::newRow("检定记录") << int(D::JianDing) << S("仪器设备检定记录") << "J";
        QTest::newRow("使用记录") << int(D::JieYong) << S("仪器设备使用记录") << "I";
        QTest::newRow("归还记录") << int(D::GuiHuan) << S("仪器设备归还记录") << "E";
        QTest::newRow("维修记录") << int(D::WeiXiu) << S("仪器设备维修记录") << "J";
        QTest::newRow("保养记录") << int(D::BaoYang) << S("仪器设备维护保养记录") << "F";
        QTest::newRow("期间核查") << int(D::HeCha) << S("仪器设备核查记录") << "G";
        QTest::newRow("随机资料") << int(D::SuiJiZiLiao) << S("仪器设备随机资料") << "D";
        QTest::newRow("主要附件") << int(D::FuJian) << S("仪器设备主要附件") << "H";
        QTest::newRow("附件检定记录") << int(D::FuJianJianDing) << S("附件检定记录") << "J";
        QTest::newRow("报废记录") << int(D::BaoFei) << S("仪器设备报废记录") << "F";
        QTest::newRow("停用记录") << int(D::TingYong) << S("仪器设备停用记录") << "F";
    }
    void registerLists()
    {
        QFETCH(int, list);
        QFETCH(QString, title);
        QFETCH(QString, lastColumn);
        // These rows carry no backend column, so the database is set up directly and not through
        // the macro used above.
        TestDb db;
        SetCurrentZhangHao(QStringLiteral("Admin"));
        category(1, 0, S("电学"));
        instrument(1, 1, QStringLiteral("TY-0001"), S("数字万用表"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        TForm_EquipmentCurtain *w = open(1, 1);
        QVERIFY(w);
        auto *details = w->findChild<InstrumentDetailLists *>();
        QVERIFY(details);
        const auto l = InstrumentDetailLists::List(list);
        const int columns = details->grid(l)->model()->columnCount();
        prompt.openResult(true);
        // Calls the export of the list itself, so the test need not bring up each list's page and
        // press its button.
        details->exportList(l);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.size(), 1);
        const Book b = readBook(prompt.calls.first().text);
        QVERIFY(b.ok);
        QCOMPARE(b.text("B1"), title);
        // The letter becomes a column number counted from 1: J gives 10, D gives 4. The grid's
        // model must have just as many columns, so a column added to a list has to be entered in
        // the table above too.
        const int last = lastColumn.at(0).unicode() - 'A' + 1;
        QCOMPARE(columns, last);
        // No records were added, so the table is the title row alone; the column after the last
        // must have no border.
        QCOMPARE(b.unbordered(3, 3, last), QString());
        QVERIFY(!b.style(Book::ref(3, last + 1)).border);
        QVERIFY(!b.text(Book::ref(3, last)).isEmpty());
        // With the table ending at row 3, the footer stands two rows below it.
        QCOMPARE(b.text("A5"), S("制单员：Admin"));
    }
};

QTEST_MAIN(TestXlsxMembers)
#include "tst_xlsxmembers.moc"
