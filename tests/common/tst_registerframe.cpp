/*
 * Builds two small registers on RegisterFrame and drives them as a user would, through header
 * clicks, row clicks, a splitter drag and the Tab key. Each register fills a Description in its
 * constructor, passes it to build() and then calls start(). In the first, the category tree hands
 * its ids to a callback that opens the list, and the list's current row supplies the key for the
 * history. Rights are changed in the table and take effect through a new SetCurrentZhangHao, after
 * which the tests read the button states directly.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/RegisterFrame.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/ListRecordLink.h"
#include "data/Sql.h"
#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// The frame's parts that the registers ported so far do not use, over the standards' own
// tables the way that register will want them: a category tree with a right per item, a list
// without a record page whose names are coloured from columns of its SELECT, a standard number
// sorted by a pair of keys, a history tab following the row, buttons enabled by rights and by the
// list, the splitter kept where the user left it, and boxes highlighted while they have the focus.
namespace {

// Deletes before it inserts, so granting a right twice still leaves one row, and on = false simply
// leaves it deleted.
void setRight(int id, bool on)
{
    const SqlParams p{{":p", id}};
    Sql::execute(QStringLiteral("DELETE FROM Staff_Privilege WHERE PARTY_ROLE_ID = 1 AND PRIVILEGE_ID = :p"), p);
    if (on)
        Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (1, :p)"), p);
    SetCurrentZhangHao(QStringLiteral("Admin"));   // a re-login
}

// Stands in for a register with a tree, a list and one history tab. It sets no record page in its
// description, which is what the first test relies on.
class StandardsLike : public RegisterFrame {
public:
    DataSet history;
    DataGrid *historyGrid = new DataGrid;
    // Counts the runs of 修改's handler, so a test can tell a click that got through from one that
    // did not.
    int edits = 0;

    StandardsLike()
    {
        // The grid is bound to its data set here, before build() receives it through d.details.
        // The query has no key yet; loadDetails supplies :id.
        history.setSql(QStringLiteral("SELECT * FROM C_BiaoZhun_JiLu WHERE BiaoZhunID = :id"));
        historyGrid->setObjectName(QStringLiteral("DBG_BiaoZhun_JiLu"));
        historyGrid->setDataSet(&history, {QStringLiteral("BeiAnHao")});
        Description d;
        d.className = QStringLiteral("TTaiZhang_BiaoZhunManage_Form");
        d.caption = QStringLiteral("标准管理");
        // Asks isOpen() first, as the list has no rows to ask about until the tree's callback has
        // opened it.
        const auto hasRows = [this] { return list()->isOpen() && !list()->isEmpty(); };
        // 修改 needs both the right 60102 and hasRows to be enabled; the test takes away one and
        // then the other.
        d.strip = {{"RzBt_Modify", "修改", Action::Own, [this] { ++edits; }, 60102, Lacking::Disable, hasRows},
                   {"RzBt_Exit", "退出", Action::Exit}};
        Tree t;
        t.setup.fields.IdField = QStringLiteral("ID");
        t.setup.fields.ParentField = QStringLiteral("ParentID");
        t.setup.fields.NameField = QStringLiteral("Name");
        t.setup.fields.RootCaption = QStringLiteral("标准类别目录");
        t.setup.child = TChildTablePack{QStringLiteral("D_BiaoZhunInfo"), QStringLiteral("CatalogID")};
        t.setup.table = QStringLiteral("J_BiaoZhunType");
        // The third right guards the delete item and the fourth the rename item. 60102 is also
        // 修改's right, so losing it disables the button and the rename item together.
        t.rights = {60101, 60101, 60103, 60102};
        t.deleteOnlyEmpty = false;
        // Receives the chosen category with those below it: for 国标 the ids 1 and 2 give "IN
        // (1,2)". A list of varying length does not fit one placeholder, and being ints the ids
        // can be joined as text.
        t.show = [this](const QList<int> &ids) {
            QStringList in;
            for (int id : ids)
                in << QString::number(id);
            // Whether a standard has files is a column of the list, not a query per painted cell.
            list()->setSql(QStringLiteral("SELECT D_BiaoZhunInfo.*, CASE WHEN EXISTS (SELECT 1 FROM C_BiaoZhun_File f "
                                          "WHERE f.CatalogID = D_BiaoZhunInfo.BiaoZhunID) THEN 1 ELSE 0 END AS HasFiles "
                                          "FROM D_BiaoZhunInfo WHERE CatalogID IN (")
                           + in.join(QLatin1Char(',')) + QLatin1Char(')'));
            list()->open();
        };
        d.tree = t;
        // The id is the second sort key, so standards that share a number still have a definite
        // order.
        d.list.columns = {{"BiaoZhunBianHao", "标准号", 150, {QStringLiteral("BiaoZhunBianHao"), QStringLiteral("BiaoZhunID")}},
                          {"BiaoZhunName", "标准名称", 500, {},
                           [](const DataSet &ds, int row) {
                               // Tested before the files, so a withdrawn standard is red even when
                               // it has some. A NULL state reads as an empty string and falls
                               // through to the next test.
                               if (ds.valueAt(row, QStringLiteral("TechnicStandardState")).toString().contains(QStringLiteral("作废")))
                                   return QColor(Qt::red);
                               // An invalid QColor means that the row gets no colour of its own.
                               return ds.valueAt(row, QStringLiteral("HasFiles")).toInt() ? QColor(Qt::blue) : QColor();
                           }}};
        // The SELECT is left empty here because the tree's callback sets it for the chosen
        // categories.
        d.link.list = {QStringLiteral("DSet_BiaoZhunInfo"), {}, {}, QStringLiteral("D_BiaoZhunInfo"), QStringLiteral("BiaoZhunID"), false};
        d.link.key = QStringLiteral("BiaoZhunID");
        d.details = {{QStringLiteral("历史备案记录"), historyGrid}};
        d.detailsUnder = DetailsUnder::Pages;
        d.detailHeight = [](int, int) { return 150; };
        build(d);
        start();
    }

protected:
    // Without a current row the key is null. It is replaced by -1, which matches no record here,
    // so the history empties instead of keeping the last row's entries.
    void loadDetails(const QVariant &key) override { history.requery({{QStringLiteral(":id"), key.isNull() ? QVariant(-1) : key}}); }
};

QStringList numbers(const DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QStringLiteral("BiaoZhunBianHao")).toString();
    return out;
}

}

class TestRegisterFrame : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and data row, so an account set by one does not
    // carry over.
    void init() { SetCurrentZhangHao(QStringLiteral("Admin")); }

    void treeListWithoutRecordPage_data() { TestDb::addBackends(); }
    void treeListWithoutRecordPage()
    {
        TESSALY_OPEN_DB(db);
        Sql::execute(QStringLiteral("INSERT INTO J_BiaoZhunType (ID, ParentID, Name) VALUES (1, 0, '国标'), (2, 1, '计量'), (3, 0, '行标')"));
        // Standards 2 and 3 share a number, so only the id can order them. 2 is withdrawn and has
        // a file, 3 just has a file, and 1 has neither, which covers the three colours. 4 sits
        // alone in category 3.
        Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunInfo (BiaoZhunID, CatalogID, BiaoZhunBianHao, BiaoZhunName, TechnicStandardState) "
                                    "VALUES (1, 1, 'GB 2-2001', '甲', '现行'), (2, 2, 'GB 1-2001', '乙', '已作废'), "
                                    "(3, 2, 'GB 1-2001', '丙', '现行'), (4, 3, 'HB 1-2001', '丁', NULL)"));
        // CatalogID holds the standard's id in this table, so the files belong to standards 2 and
        // 3.
        Sql::execute(QStringLiteral("INSERT INTO C_BiaoZhun_File (FileID, CatalogID, FileType, FileName) VALUES (1, 2, 2, 'a'), (2, 3, 3, 'b')"));
        Sql::execute(QStringLiteral("INSERT INTO C_BiaoZhun_JiLu (BiaoZhunJiLuID, BiaoZhunID, BeiAnHao) VALUES (1, 3, 'BA-3')"));
        ScriptedPrompt prompt;
        auto w = std::make_unique<StandardsLike>();
        w->resize(1000, 700);
        w->show();
        QVERIFY(!w->findChild<QTabWidget *>(QStringLiteral("RzPageControl")));
        // The first category and the one below it, in the order of the pair of keys.
        QCOMPARE(NodeData(w->categoryPane()->currentNode()).Id, 1);
        QCOMPARE(numbers(w->list()), QStringList({"GB 2-2001", "GB 1-2001", "GB 1-2001"}));
        DataGrid *grid = w->grid();
        QHeaderView *h = grid->view()->horizontalHeader();
        // The first click sorts ascending by number, then id: standards 2, 3, 1. The second
        // reverses both keys and gives 1, 3, 2; with the number alone reversed, 2 would still come
        // before 3.
        emit h->sectionClicked(0);
        QCOMPARE(numbers(w->list()), QStringList({"GB 1-2001", "GB 1-2001", "GB 2-2001"}));
        QCOMPARE(w->list()->valueAt(0, QStringLiteral("BiaoZhunID")).toInt(), 2);
        emit h->sectionClicked(0);
        QCOMPARE(w->list()->valueAt(0, QStringLiteral("BiaoZhunID")).toInt(), 1);   // GB 2 first
        QCOMPARE(w->list()->valueAt(1, QStringLiteral("BiaoZhunID")).toInt(), 3);   // both keys descend
        // Red wins over blue; no colour without files.
        auto colour = [grid](int row) {
            // Column 1 is the name, the one with a colour function. The rows are now standards 1,
            // 3 and 2.
            return grid->model()->data(grid->model()->index(row, 1), Qt::ForegroundRole).value<QColor>();
        };
        QVERIFY(!colour(0).isValid());
        QCOMPARE(colour(1), QColor(Qt::blue));
        QCOMPARE(colour(2), QColor(Qt::red));
        // The history follows the row clicked.
        auto clickRow = [grid](int row) {
            // Table cells receive the mouse through the viewport, and visualRect() is in its
            // coordinates.
            QTableView *v = grid->view();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(grid->model()->index(row, 0)).center());
        };
        // Row 1 is standard 3, which owns the single history record; row 0 is standard 1, which
        // has none. The count going back to 0 shows that the history is read again for each row.
        clickRow(1);
        QCOMPARE(w->history.recordCount(), 1);
        clickRow(0);
        QCOMPARE(w->history.recordCount(), 0);

        // 修改 follows its right and the list; the tree's items their own rights.
        QPushButton *modify = button(w.get(), "RzBt_Modify");
        QVERIFY(modify->isEnabled());
        CategoryPane *pane = w->categoryPane();
        QVERIFY(pane->action(QStringLiteral("N_DeleteCatalog"))->isEnabled());
        setRight(60103, false);
        QVERIFY(!pane->action(QStringLiteral("N_DeleteCatalog"))->isEnabled());
        QVERIFY(pane->action(QStringLiteral("N_AddCatalog"))->isEnabled());
        setRight(60102, false);
        QVERIFY(!modify->isEnabled());
        QVERIFY(!pane->action(QStringLiteral("N_RenameCatalog"))->isEnabled());
        // click() on a disabled button does nothing, so the handler must not have run.
        modify->click();
        QCOMPARE(w->edits, 0);
        setRight(60102, true);
        setRight(60103, true);
        modify->click();
        QCOMPARE(w->edits, 1);
        TTreeUtils::SelectNodeById(pane->tree(), 3);
        QCOMPARE(numbers(w->list()), QStringList{"HB 1-2001"});
        Sql::execute(QStringLiteral("DELETE FROM D_BiaoZhunInfo WHERE CatalogID = 3"));
        // Selecting the node that is already current would be no change, so the test goes to
        // another category and back to have the list read again.
        TTreeUtils::SelectNodeById(pane->tree(), 1);
        TTreeUtils::SelectNodeById(pane->tree(), 3);
        QVERIFY(w->list()->isEmpty());
        QVERIFY(!modify->isEnabled());
        QVERIFY(prompt.calls.isEmpty());
    }

    // The detail tabs keep the height the user dragged them to, for the next window too; until
    // then they take the description's.
    void splitterMemory()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        int dragged = 0;
        {
            // This window is destroyed before the next one is built, so the height must be kept
            // somewhere outside the window.
            StandardsLike w;
            w.resize(1000, 700);
            w.show();
            auto *split = w.findChild<QSplitter *>(QStringLiteral("Splitter_Detail"));
            QVERIFY(split);
            QCOMPARE(split->sizes().value(1), 150);
            // Handle 1 lies between the first two panes; Qt keeps handle 0 hidden.
            QSplitterHandle *handle = split->handle(1);
            const QPoint from = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, from);
            // A splitter handle ignores a move without the left button held, so the event is built
            // by hand with that button set. Moving up by 100 enlarges the lower pane from 150 to
            // roughly 250.
            QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(0, 100)), handle->mapToGlobal(QPointF(from - QPoint(0, 100))),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(0, 100));
            dragged = split->sizes().value(1);
            // Proves that the drag took effect. Had the height stayed at 150, the comparison with
            // the second window would pass without showing anything.
            QVERIFY2(dragged > 200, qPrintable(QString::number(dragged)));
        }
        StandardsLike again;
        // Same size as the first window, so that the pane heights can be compared.
        again.resize(1000, 700);
        again.show();
        QCOMPARE(again.findChild<QSplitter *>(QStringLiteral("Splitter_Detail"))->sizes().value(1), dragged);
    }

    // Boxes named in the description are drawn yellow while they have the focus.
    void focusHighlight()
    {
        TestDb db;
        QVERIFY(db.ok());
        // Unlike StandardsLike, this register has a record page and no tree, and its list has a
        // fixed SELECT. The page's fields are found below as line edits named "DBE_" plus the
        // field.
        struct OneSet : RegisterFrame {
            OneSet()
            {
                Description d;
                d.className = QStringLiteral("TTaiZhang_BaoXiuJiLu_Form");
                d.page = {QStringLiteral("内容"), {{"GroupBox_Left", {{{"报修部门", "BaoXiuBuMen"}, {"报修人员", "BaoXiuRenYuan"}}}}}};
                d.list.caption = QStringLiteral("列表");
                d.list.columns = {{"BaoXiuBuMen", "报修部门"}};
                d.link.list = {QStringLiteral("MT_BaoXiuJiLu"), QStringLiteral("SELECT * FROM T_BaoXiuJiLu"), {},
                               QStringLiteral("T_BaoXiuJiLu"), QStringLiteral("BianHao"), false};
                d.link.key = QStringLiteral("BianHao");
                // 报修人员 is left out of the highlighted boxes on purpose of comparison: it must keep
                // its colour even with the focus.
                d.focus = {QStringLiteral("BaoXiuBuMen"), {QStringLiteral("BaoXiuBuMen")}};
                build(d);
                start();
            }
        } w;
        ScriptedPrompt prompt;
        // A widget gets the keyboard focus only in an active window, so this has to come before
        // the focus checks.
        QVERIFY(activate(&w));
        auto *dept = child<QLineEdit>(&w, "DBE_BaoXiuBuMen");
        auto *person = child<QLineEdit>(&w, "DBE_BaoXiuRenYuan");
        // The normal colour is read from the box that is not highlighted, so the test does not
        // depend on the style's palette.
        const QColor plain = person->palette().color(QPalette::Base);
        w.showField(QStringLiteral("BaoXiuBuMen"));
        QCOMPARE(focusedName(), QStringLiteral("DBE_BaoXiuBuMen"));
        QCOMPARE(dept->palette().color(QPalette::Base), QColor(255, 255, 0));
        // Tab moves the focus the way a user would, so both halves are checked: the box left loses
        // its yellow and the box entered gains none.
        pressKey(Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("DBE_BaoXiuRenYuan"));
        QCOMPARE(dept->palette().color(QPalette::Base), plain);
        QCOMPARE(person->palette().color(QPalette::Base), plain);   // not named: never highlighted
    }
};

QTEST_MAIN(TestRegisterFrame)
#include "tst_registerframe.moc"
