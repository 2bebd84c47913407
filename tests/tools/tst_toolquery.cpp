/*
 * Checks the query windows for tools and fixtures from opening to Excel export, on SQLite and on
 * PostgreSQL. Each test opens a fresh database, fills it, installs a scripted prompt and an MDI
 * area, and only then opens the window, which lists its records on opening. The helpers work the
 * window as a user would, finding controls by objectName, and the results are read from the
 * window's data set, its count box or the exported workbook. The prompt records every call, so an
 * empty call list shows that the window asked nothing.
 */
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "ToolFixture.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "office/XlsxBook.h"
#include "tools/BiaoZhunWuZhi_Query_Frm.h"
#include "tools/Query_JiaJu_Frm.h"
#include "widgets/NullableDateEdit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace toolfixture;
using xlsxbook::Book;
using xlsxbook::readBook;

namespace {

// The query window the menu item opens.
TBiaoZhunWuZhi_Query_Form *openFromMenu(const char *target)
{
    // Null means that the opener failed, that no sub window's widget carries the target as its
    // objectName, or that the widget is of another class. The fixtures window passes the cast
    // because its class derives from the tools one.
    if (!Openers::run(QString::fromLatin1(target), nullptr))
        return nullptr;
    for (QMdiSubWindow *s : MdiArea()->subWindowList())
        if (s->widget()->objectName() == QLatin1String(target))
            return qobject_cast<TBiaoZhunWuZhi_Query_Form *>(s->widget());
    return nullptr;
}

// Codes in the data set's current order, so the sort test can compare sequences; tests that don't
// depend on the order sort the result first.
QStringList listedCodes(const TBiaoZhunWuZhi_Query_Form *w)
{
    QStringList out;
    const DataSet *ds = w->query();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("WuZhiBianHao")).toString();
    return out;
}

QString count(const TBiaoZhunWuZhi_Query_Form *w) { return w->findChild<QLineEdit *>("Ed_Count")->text(); }

// Typed as the box shows a date, then Enter.
void typeDate(NullableDateEdit *box, const QString &text)
{
    QLineEdit *e = box->dateEdit();
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

void typeText(QWidget *w, const char *name, const QString &text)
{
    auto *box = child<QLineEdit>(w, name);
    type(box, text);
}

void choose(QWidget *w, const char *box, const char *combo, const QString &item)
{
    // The box is ticked first because the combo is disabled until then. An empty item stops there,
    // with the criterion on and nothing chosen.
    child<QCheckBox>(w, box)->setChecked(true);
    auto *c = child<QComboBox>(w, combo);
    // A failed check in a helper leaves only the helper; the test function runs on, though the
    // failure is recorded.
    QVERIFY(c->isEnabled());
    if (!item.isEmpty())
        c->setCurrentIndex(c->findText(item));
}

void clickTitle(DataGrid *grid, const char *field)
{
    QHeaderView *h = grid->view()->horizontalHeader();
    const int column = grid->model()->columnOf(QString::fromLatin1(field));
    // The middle of the title in viewport coordinates, which allow for horizontal scrolling: a
    // section at 120 that is 80 wide is clicked at x 160.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Three tools and two fixtures.
void register5()
{
    dictionaries();
    // The criteria rely on these values: codes in both letter cases, a literal % in a code and in
    // a name, and two departments and calibration bodies. The keys refer to the dictionaries
    // filled just before.
    tool(1, QStringLiteral("GJ-001"), 1, {{"ZhuangTai", 1}, {"ShiYongBuMen", 1}, {"JianDingBuMen", 1}, {"ChuChangBianHao", QStringLiteral("007")}});
    tool(1, QStringLiteral("gj-100"), 2, {{"ZhuangTai", 3}, {"ShiYongBuMen", 2}, {"JianDingBuMen", 2}});
    tool(1, QStringLiteral("X%1"), 3, {{"ZhuangTai", 3}, {"ShiYongBuMen", 1}, {"JianDingBuMen", 1}});
    tool(2, QStringLiteral("JJ-001"), 1, {{"ZhuangTai", 3}});
    tool(2, QStringLiteral("JJ-002"), 2);
}

}

// Locals are destroyed in reverse order, so in each test the MDI area goes first, then the prompt,
// and the database last, after everything that may still read it.
class TestToolQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }
    // Runs before every data row; the export prints this account as the preparer.
    void init() { SetCurrentZhangHao(QStringLiteral("Admin")); }

    // Each menu item opens its own kind's query, which lists that kind alone when it opens and
    // at 执行查询 with no criterion; a second request brings the same window to the front.
    void eachKindItsOwn_data() { TestDb::addBackends(); }
    void eachKindItsOwn()
    {
        TESSALY_OPEN_DB(db);
        register5();
        // The menu items 工具查询 and 夹具查询 open these windows.
        QStringList targets;
        for (const auto &item : TForm_Main::itemTable())
            if (item.name == QLatin1String("N_GongJuChaXun") || item.name == QLatin1String("N_JiaJuChaXun"))
                targets << item.target;
        QCOMPARE(targets, QStringList({"TBiaoZhunWuZhi_Query_Form", "TQuery_JiaJu_Form"}));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TBiaoZhunWuZhi_Query_Form *fixtures = openFromMenu("TQuery_JiaJu_Form");
        QVERIFY(fixtures);
        QVERIFY(qobject_cast<TQuery_JiaJu_Form *>(fixtures));
        QCOMPARE(fixtures->windowTitle(), QStringLiteral("夹具名称"));
        QCOMPARE(child<QLabel>(fixtures, "Lab_Count")->text(), QStringLiteral("夹具数量统计:"));
        QCOMPARE(listedCodes(fixtures), QStringList({"JJ-001", "JJ-002"}));
        QCOMPARE(count(fixtures), QStringLiteral("2"));
        // A query with no box ticked must still keep to the window's kind, or the three tools
        // would appear too.
        click(fixtures, "RzBt_Query");
        QCOMPARE(listedCodes(fixtures), QStringList({"JJ-001", "JJ-002"}));

        TBiaoZhunWuZhi_Query_Form *tools = openFromMenu("TBiaoZhunWuZhi_Query_Form");
        QVERIFY(tools);
        QCOMPARE(tools->windowTitle(), QStringLiteral("工具查询"));
        QCOMPARE(child<QLabel>(tools, "Lab_Count")->text(), QStringLiteral("工具数量统计:"));
        QCOMPARE(count(tools), QStringLiteral("3"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(tools->parentWidget())->isMaximized());
        // openFromMenu() returns the first window of that name, so a duplicate could slip past
        // this comparison; the window count on the next line catches it.
        QCOMPARE(openFromMenu("TQuery_JiaJu_Form"), fixtures);
        QCOMPARE(mdi.area.subWindowList().size(), 2);
        QVERIFY(prompt.calls.isEmpty());
    }

    // The criteria: a ticked box without a choice asks for nothing; texts are searched as typed,
    // letter case ignored, % and _ taken literally; codes in their comparison form.
    void criteria_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("codes");
        // In the order of QStringList::sort(), which compares by character code: G, X, then
        // lower-case g.
        const QStringList all{"GJ-001", "X%1", "gj-100"};
        // Texts match on any part. Code GJ-1 finds gj-100 but not GJ-001, whose GJ- is followed by
        // 0. Blanks around a code are dropped, so gj-00 finds GJ-001, while blanks around a name
        // are searched for and find nothing. A lone % finds only the tool that holds the
        // character.
        const struct {
            const char *name, *what, *value;
            QStringList codes;
        } rows[] = {
            {"nothing", "", "", all},
            {"state ticked, none chosen", "state", "", all},
            {"state 在用", "state", "在用", {"X%1", "gj-100"}},
            {"department 一车间", "department", "一车间", {"GJ-001", "X%1"}},
            {"department ticked, none chosen", "department", "", all},
            {"name", "name", "扳", {"GJ-001"}},
            {"name with a literal %", "name", "50%", {"X%1"}},
            {"name of a lone %", "name", "%", {"X%1"}},
            {"name with blanks around", "name", " 扳手 ", {}},
            {"blank name", "name", "   ", all},
            {"code without case", "code", "GJ-1", {"gj-100"}},
            {"code with blanks around", "code", " gj-00 ", {"GJ-001"}},
            {"code of a lone %", "code", "%", {"X%1"}},
            {"code of a lone _", "code", "_", {}},
            {"calibration body", "body", "市计量", {"gj-100"}},
        };
        for (int b = 0; b < 2; ++b)
            for (const auto &r : rows)
                QTest::addRow("%s: %s", b ? "postgres" : "sqlite", r.name)
                    << b << QString::fromLatin1(r.what) << QString::fromUtf8(r.value) << r.codes;
    }
    void criteria()
    {
        QFETCH(QString, what);
        QFETCH(QString, value);
        QFETCH(QStringList, codes);
        TESSALY_OPEN_DB(db);
        register5();
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TBiaoZhunWuZhi_Query_Form *w = openFromMenu("TBiaoZhunWuZhi_Query_Form");
        QVERIFY(w);
        QVERIFY(!child<QComboBox>(w, "LCB_ZhuangTai")->isEnabled());
        if (what == QLatin1String("state"))
            choose(w, "CB_ZhuangTai", "LCB_ZhuangTai", value);
        else if (what == QLatin1String("department"))
            choose(w, "CB_ShiYongBuMen", "LCB_ShiYongBuMen", value);
        else if (what == QLatin1String("name"))
            typeText(w, "Ed_WuZhiMingCheng", value);
        else if (what == QLatin1String("code"))
            typeText(w, "Ed_WuZhiBianHao", value);
        else if (what == QLatin1String("body"))
            typeText(w, "Ed_JianDingDanWei", value);
        click(w, "RzBt_Query");
        QStringList listed = listedCodes(w);
        listed.sort();
        QCOMPARE(listed, codes);
        QCOMPARE(count(w), QString::number(codes.size()));
        QVERIFY(prompt.calls.isEmpty());
    }

    // A date range of one day finds every row of that day, whatever its time, and no other.
    void sameDayRange_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("column");
        for (int b = 0; b < 2; ++b) {
            // The column name serves twice, as the field that is filled and to pick the matching
            // controls. The literal is stored as a QString, which QTest allows for string
            // literals.
            QTest::addRow("%s: calibration date", b ? "postgres" : "sqlite") << b << "JianDingRiQi";
            QTest::addRow("%s: purchase date", b ? "postgres" : "sqlite") << b << "GouRuRiQi";
        }
    }
    void sameDayRange()
    {
        QFETCH(QString, column);
        TESSALY_OPEN_DB(db);
        dictionaries();
        // The four records surround the day: inside it at 15:30, one second before it begins, at
        // the midnight that ends it, and with no date. An upper limit of 2025-03-15 00:00 would
        // lose JJ-1, and one that includes 2025-03-16 00:00 would add JJ-3.
        tool(2, QStringLiteral("JJ-1"), 1, {{column, QDateTime(QDate(2025, 3, 15), QTime(15, 30))}});
        tool(2, QStringLiteral("JJ-2"), 1, {{column, QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59))}});
        tool(2, QStringLiteral("JJ-3"), 1, {{column, QDateTime(QDate(2025, 3, 16), QTime(0, 0))}});
        tool(2, QStringLiteral("JJ-4"), 1);
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TBiaoZhunWuZhi_Query_Form *w = openFromMenu("TQuery_JiaJu_Form");
        QVERIFY(w);
        const bool cal = column == QLatin1String("JianDingRiQi");
        auto *from = child<NullableDateEdit>(w, cal ? "DTP_JDRQ_Start" : "DTP_GouRuRiQi_Start");
        auto *to = child<NullableDateEdit>(w, cal ? "DTP_JDRQ_End" : "DTP_GouRuRiQi_End");
        QCOMPARE(from->date(), QDate::currentDate());
        QVERIFY(!from->isEnabled());
        child<QCheckBox>(w, cal ? "CB_JianDingRiQi" : "CB_GouRuRiQi")->setChecked(true);
        QVERIFY(from->isEnabled() && to->isEnabled());
        typeDate(from, QStringLiteral("2025-03-15"));
        typeDate(to, QStringLiteral("2025-03-15"));
        QCOMPARE(from->date(), QDate(2025, 3, 15));
        QCOMPARE(to->date(), QDate(2025, 3, 15));
        click(w, "RzBt_Query");
        QCOMPARE(listedCodes(w), QStringList{"JJ-1"});
        QCOMPARE(count(w), QStringLiteral("1"));
        // An emptied picker leaves that side of the range open.
        from->dateEdit()->setFocus();
        // With no start date only the upper limit holds: JJ-2 of the day before joins, JJ-3 stays
        // out, and JJ-4 has no date to compare.
        QTest::keyClick(from->dateEdit(), Qt::Key_Delete);
        QVERIFY(from->isNull());
        click(w, "RzBt_Query");
        QStringList listed = listedCodes(w);
        listed.sort();
        QCOMPARE(listed, QStringList({"JJ-1", "JJ-2"}));
    }

    // Titles of the record's own columns sort the list, again the other way; the columns shown
    // through a dictionary leave the order as it is.
    void sorting_data() { TestDb::addBackends(); }
    void sorting()
    {
        TESSALY_OPEN_DB(db);
        register5();
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TBiaoZhunWuZhi_Query_Form *w = openFromMenu("TBiaoZhunWuZhi_Query_Form");
        QVERIFY(w);
        DataGrid *grid = w->grid();
        clickTitle(grid, "WuZhiBianHao");
        // The sequence itself is not compared, since the back ends may order upper and lower case
        // differently; the second click must give its exact reverse.
        const QStringList up = listedCodes(w);
        QCOMPARE(up.size(), 3);
        QCOMPARE(grid->sortMarker(), DataGrid::SortMarker::Ascending);
        clickTitle(grid, "WuZhiBianHao");
        QStringList down = up;
        std::reverse(down.begin(), down.end());
        QCOMPARE(listedCodes(w), down);
        for (const char *f : {"ZhuangTaiName", "ShiYongBuMenName", "JianDingBuMenName"}) {
            clickTitle(grid, f);
            QCOMPARE(listedCodes(w), down);
            QCOMPARE(grid->sortField(), QStringLiteral("WuZhiBianHao"));
        }
        clickTitle(grid, "WuZhiMingCheng");   // 扳手, 卡尺, 50%量规 by the name's text
        QCOMPARE(listedCodes(w).size(), 3);
        // A newly clicked column starts ascending. The expected first name comes from the
        // database's own MIN, so it follows the collation in use; taking it over the whole
        // dictionary works because the three tools use all three names.
        QCOMPARE(w->query()->valueAt(0, QStringLiteral("WuZhiMingCheng")).toString(),
                 Sql::scalar(QStringLiteral("SELECT MIN(WuZhiMingCheng) FROM J_WuZhiMingCheng")).toString());
        QCOMPARE(count(w), QStringLiteral("3"));
        QVERIFY(prompt.calls.isEmpty());
    }

    // 导出Excel read back: the title in F1 (宋体 22), the 19 titles in row 3, one row per listed
    // record with 出厂编号 as a text cell without an apostrophe, borders over A3:S, the count line
    // right below the table and the preparer and the print time on the next row.
    void exportReadBack_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("empty");
        for (int b = 0; b < 2; ++b) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: tools", be) << b << "TBiaoZhunWuZhi_Query_Form" << false;
            QTest::addRow("%s: fixtures", be) << b << "TQuery_JiaJu_Form" << false;
            QTest::addRow("%s: nothing found", be) << b << "TBiaoZhunWuZhi_Query_Form" << true;
        }
    }
    void exportReadBack()
    {
        QFETCH(QString, target);
        QFETCH(bool, empty);
        TESSALY_OPEN_DB(db);
        register5();
        // Done before the window opens, because it lists its records then. Only JJ-001 changes,
        // which the fixtures case checks in row 4.
        Sql::execute(QStringLiteral("UPDATE D_BiaoZhunWuZhi SET DanJia = 1234.5, ChuChangBianHao = '0042' WHERE WuZhiBianHao = 'JJ-001'"));
        ScriptedPrompt prompt;
        ShownMdiArea mdi;
        TBiaoZhunWuZhi_Query_Form *w = openFromMenu(qPrintable(target));
        QVERIFY(w);
        const bool fixtures = target == QLatin1String("TQuery_JiaJu_Form");
        if (empty) {
            typeText(w, "Ed_WuZhiBianHao", QStringLiteral("无此编码"));
            click(w, "RzBt_Query");
            QCOMPARE(count(w), QStringLiteral("0"));
        }
        const int n = w->query()->recordCount();
        // The answer must be queued before the click: the export opens the finished file, and a
        // call without an answer would land in unexpected.
        prompt.openResult(true);
        click(w, "RzBt_Excel");
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, QStringLiteral("openWith"));
        // For openWith the recorded text is the path of the file.
        const Book b = readBook(prompt.calls.first().text);
        QVERIFY(b.ok);

        QCOMPARE(b.text("F1"), fixtures ? QStringLiteral("夹具查询") : QStringLiteral("工具查询"));
        QCOMPARE(b.style("F1").size, 22.0);
        QCOMPARE(b.style("F1").font, QStringLiteral("宋体"));
        const QStringList titles{"出厂编号", "设备编码", "设备名称", "型号规格", "设备状态", "精度等级", "生产厂家",
                                 "有效期",   "单价",     "使用部门", "设备品牌", "检定日期", "检定周期", "下次检定日期",
                                 "检定单位", "保管人",   "所用位置", "借用人",   "借用日期"};
        QCOMPARE(b.row(3, 19), titles);
        QCOMPARE(b.style("A3").size, 10.0);
        // Records start in row 4. Two fixtures give last 5, the count line in row 6 and the
        // preparer in row 7; with nothing found last is 3 and those rows are 4 and 5.
        const int last = 3 + n;
        QCOMPARE(b.unbordered(3, last, 19), QString());
        QVERIFY(!b.style(Book::ref(3, 20)).border);
        for (int r = 4; r <= last; ++r) {
            QCOMPARE(b.text(Book::ref(r, 2)), w->query()->valueAt(r - 4, QStringLiteral("WuZhiBianHao")).toString());
            // A shared string keeps leading zeros; as a number 007 would turn into 7.
            if (!b.text(Book::ref(r, 1)).isEmpty())
                QCOMPARE(b.cell(Book::ref(r, 1))->type, QStringLiteral("s"));
            if (b.text(Book::ref(r, 2)) == QLatin1String("GJ-001"))
                QCOMPARE(b.text(Book::ref(r, 1)), QStringLiteral("007"));
        }
        if (fixtures) {
            QCOMPARE(b.text("A4"), QStringLiteral("0042"));   // no apostrophe in the cell
            QCOMPARE(b.cell("A4")->type, QStringLiteral("s"));
            QCOMPARE(b.text("E4"), QStringLiteral("在用"));
            QCOMPARE(b.cell("I4")->type, QStringLiteral("n"));
            QCOMPARE(b.cell("I4")->number, 1234.5);
        }
        // For tools the sheet says 设备数量统计, not the 工具数量统计 of the window's label; for fixtures the
        // two agree.
        const QString countLine = (fixtures ? QStringLiteral("夹具数量统计:") : QStringLiteral("设备数量统计:"))
                                  + QString::number(n) + QStringLiteral("台");
        QCOMPARE(b.text(Book::ref(last + 1, 1)), countLine);
        QCOMPARE(b.text(Book::ref(last + 2, 1)), QStringLiteral("制单员：Admin"));
        // This format writes no leading zeros: 5 March 2025 becomes 2025-3-5.
        QCOMPARE(b.text(Book::ref(last + 2, 7)),
                 QStringLiteral("打印时间：") + QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyy-M-d")));
        QCOMPARE(b.maxRow, last + 2);
    }
};

// Creates the QApplication that the widgets need. The .moc include below is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestToolQuery)
#include "tst_toolquery.moc"
