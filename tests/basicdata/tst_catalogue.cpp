#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "basicdata/JiChu_SheBeiMingCheng_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/TreeUtils.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "office/XlsxBook.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// ---- fixture

// 电学 (1) with 电压 (3) below it, 力学 (2) with 扭矩 (4) below it. 电学 holds 乙表 then 甲表,
// 电压 holds 电压源, 扭矩 holds 扭矩扳手; 力学 has no names of its own.
void seed()
{
    const QList<std::tuple<int, int, const char *>> cats = {{1, 0, "电学"}, {2, 0, "力学"}, {3, 1, "电压"}, {4, 2, "扭矩"}};
    for (const auto &[id, parent, name] : cats)
        Sql::execute("INSERT INTO J_SheBeiLieBie (ID, ParentID, Name, YeZi) VALUES (:i, :p, :n, 0)",
                     {{":i", id}, {":p", parent}, {":n", QString::fromUtf8(name)}});
    const QList<std::pair<const char *, int>> names = {{"乙表", 1}, {"甲表", 1}, {"电压源", 3}, {"扭矩扳手", 4}};
    for (const auto &[name, cat] : names)
        Sql::execute("INSERT INTO J_SheBeiMingCheng (SheBeiMingCheng, CatalogID) VALUES (:n, :c)",
                     {{":n", QString::fromUtf8(name)}, {":c", cat}});
}

int rows(const QString &table, const QString &where = QString(), const SqlParams &p = {})
{
    return Sql::scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), p).toInt();
}

QStringList listed(DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, "SheBeiMingCheng").toString();
    return out;
}

QTreeWidgetItem *node(QTreeWidget *tree, int id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeData(*it).Id == id && (*it)->parent())
            return *it;
    return nullptr;
}

// The window as the main menu opens it: in an MDI area, through its opener.
struct Opened {
    QMdiArea area;
    TJiChu_SheBeiMingCheng_Form *w = nullptr;
    QMdiSubWindow *sub = nullptr;
    Opened()
    {
        SetMdiArea(&area);
        Openers::registerAll();
        if (!Openers::run("TJiChu_SheBeiMingCheng_Form", nullptr) || area.subWindowList().isEmpty())
            return;
        sub = area.subWindowList().first();
        w = qobject_cast<TJiChu_SheBeiMingCheng_Form *>(sub->widget());
    }
    ~Opened()
    {
        area.closeAllSubWindows();
        SetMdiArea(nullptr);
    }
    QTreeWidget *tree() const { return w->findChild<QTreeWidget *>("RzTv_Catalog"); }
    DataSet *list() const { return w->findChild<DataSet *>("DSet_Content"); }
    QAction *act(const char *name) const { return w->findChild<QAction *>(QString::fromLatin1(name)); }
    QString page() const { return w->findChild<QTabWidget *>("RzPageControl_Content")->currentWidget()->objectName(); }
    void select(int id) const { tree()->setCurrentItem(id ? node(tree(), id) : tree()->topLevelItem(0)); }
    bool enabled(const char *name) const
    {
        w->UpdateActions();   // as the popup does when it opens
        return act(name)->isEnabled();
    }
};
}

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init() { SetCurrentZhangHao("Admin"); }
    void cleanup() { SetCurrentZhangHao(QString()); }

    // The window as it opens: the whole tree expanded, the first category selected and its own
    // names (not those of its subcategories) listed by BianHao; the root shows the welcome page.
    void treeAndList_data() { TestDb::addBackends(); }
    void treeAndList()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QCOMPARE(o.w->objectName(), "TJiChu_SheBeiMingCheng_Form");
        QCOMPARE(o.sub->windowTitle(), "设备名称");
        QVERIFY(o.sub->isMaximized());
        QTreeWidget *tree = o.tree();
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), "仪器分类目录");
        QCOMPARE(root->data(0, TreeRole::ImageIndex).toInt(), 2);
        QCOMPARE(node(tree, 3)->data(0, TreeRole::ImageIndex).toInt(), 5);
        QCOMPARE(node(tree, 3)->data(0, TreeRole::SelectedIndex).toInt(), 6);
        QVERIFY(node(tree, 3)->parent()->isExpanded());
        QCOMPARE(NodeData(tree->currentItem()).Id, 1);
        QCOMPARE(o.page(), "List_Content");
        QCOMPARE(listed(o.list()), QStringList({"乙表", "甲表"}));
        DataGrid *grid = o.w->findChild<DataGrid *>("cxGrid_Content");
        QCOMPARE(grid->model()->columnCount(), 1);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), "仪器名称");
        QCOMPARE(grid->view()->horizontalHeader()->sectionSize(0), 450);
        QVERIFY(o.enabled("BarBt_Add_Content") && o.enabled("BarBt_Modify_Content") && o.enabled("TreeReNameItem"));

        o.select(3);
        QCOMPARE(listed(o.list()), QStringList{"电压源"});
        o.select(2);
        QCOMPARE(listed(o.list()), QStringList());
        QCOMPARE(o.page(), "List_Content");
        QVERIFY(!o.enabled("BarBt_Modify_Content") && !o.enabled("BarBt_Del_Content"));
        o.select(0);
        QCOMPARE(o.page(), "Show_Pic");
        QCOMPARE(o.w->findChild<QLabel *>("Label_Welcome")->text(), " 欢迎使用");
        QVERIFY(!o.enabled("TreeDelItem") && !o.enabled("TreeReNameItem") && !o.enabled("BarBt_Add_Content"));
        QVERIFY(o.enabled("TreeAddItem") && o.enabled("TreeAddSubItem"));

        // A second request brings the same window to the front.
        QVERIFY(Openers::run("TJiChu_SheBeiMingCheng_Form", nullptr));
        QCOMPARE(o.area.subWindowList().size(), 1);
        QCOMPARE(prompt.calls.size(), 0);
    }

    // At the window's smallest size the toolbar shows all four tree commands, none behind its
    // extension button.
    void toolbarShowsAllCommands()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        o.area.resize(o.w->minimumSize() + QSize(4, 30));
        o.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o.area));
        auto *bar = o.w->findChild<QToolBar *>("ToolBar_Catalog");
        QVERIFY(bar);
        QCOMPARE(bar->windowTitle(), "工具条");
        QStringList shown;
        for (QAction *a : bar->actions()) {
            QWidget *b = bar->widgetForAction(a);
            if (b && b->isVisible() && bar->rect().contains(b->geometry()))
                shown << a->text();
        }
        QCOMPARE(shown, QStringList({"添加分类(&A)", "添加子分类(&S)", "删除分类(&D)", "重命名分类"}));
    }

    void emptyCatalogue_data() { TestDb::addBackends(); }
    void emptyCatalogue()
    {
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QCOMPARE(o.tree()->topLevelItemCount(), 1);
        QCOMPARE(o.tree()->topLevelItem(0)->childCount(), 0);
        QCOMPARE(o.tree()->currentItem(), o.tree()->topLevelItem(0));
        QCOMPARE(o.page(), "Show_Pic");
        QCOMPARE(o.w->currentCatalogId(), 0);

        // The first category: id 1 below the root, selected and listed (empty), label editing begun.
        o.act("TreeAddItem")->trigger();
        QCOMPARE(rows("J_SheBeiLieBie", "ID = 1 AND ParentID = 0 AND Name = '新添分类'"), 1);
        QCOMPARE(o.w->currentCatalogId(), 1);
        QCOMPARE(o.page(), "List_Content");
        QVERIFY(o.enabled("TreeDelItem"));
        QCOMPARE(prompt.calls.size(), 0);
    }

    // Adding and renaming categories from the menu; a blank label keeps the stored name.
    void addAndRenameCategory_data() { TestDb::addBackends(); }
    void addAndRenameCategory()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        o.select(3);
        o.act("TreeAddItem")->trigger();   // beside 电压: below 电学
        QCOMPARE(rows("J_SheBeiLieBie", "ID = 5 AND ParentID = 1 AND Name = '新添分类'"), 1);
        o.select(2);
        o.act("TreeAddSubItem")->trigger();   // below 力学
        QCOMPARE(rows("J_SheBeiLieBie", "ID = 6 AND ParentID = 2"), 1);
        QTreeWidgetItem *added = o.tree()->currentItem();
        QCOMPARE(NodeData(added).Id, 6);
        QCOMPARE(added->parent(), node(o.tree(), 2));

        // 重命名分类 opens the label editor; Enter stores the text, a blank one keeps the name.
        o.select(2);   // closes the editor the add opened
        o.select(6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto rename = [&](const QString &text) {
            o.act("TreeReNameItem")->trigger();
            const QList<QLineEdit *> editors = o.tree()->viewport()->findChildren<QLineEdit *>();
            QCOMPARE(editors.size(), 1);
            editors.first()->setText(text);
            QTest::keyClick(editors.first(), Qt::Key_Return);   // committed by a queued call
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        rename("扭矩'计");
        QCOMPARE(Sql::scalar("SELECT Name FROM J_SheBeiLieBie WHERE ID = 6").toString(), "扭矩'计");
        QCOMPARE(added->text(0), "扭矩'计");
        rename("  ");
        QCOMPARE(added->text(0), "扭矩'计");
        QCOMPARE(Sql::scalar("SELECT Name FROM J_SheBeiLieBie WHERE ID = 6").toString(), "扭矩'计");
        // The root's label is no category.
        QVERIFY(!(o.tree()->topLevelItem(0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(prompt.texts(), QStringList());
    }

    // Deleting a category: refused on the root and on a category with names of its own; an
    // empty one goes with its subcategories and their names after the warning.
    void deleteCategory_data() { TestDb::addBackends(); }
    void deleteCategory()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        QVERIFY(!o.enabled("TreeDelItem"));   // 电学 has names

        o.select(0);
        QVERIFY(!o.enabled("TreeDelItem"));
        o.w->TreeDelItemClick();
        QCOMPARE(prompt.texts(), QStringList{"不能删除根目录！"});
        QCOMPARE(prompt.calls.last().icon, Prompt::Icon::Warning);
        QCOMPARE(rows("J_SheBeiLieBie"), 4);

        o.select(2);   // 力学: no names of its own, 扭矩 below it has one
        QVERIFY(o.enabled("TreeDelItem"));
        prompt.clear();
        prompt.button(QMessageBox::Cancel);
        o.act("TreeDelItem")->trigger();
        QCOMPARE(prompt.texts(), QStringList{"警告：力学 目录下的所有记录将被删除！"});
        QCOMPARE(prompt.calls.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(rows("J_SheBeiLieBie"), 4);
        prompt.button(QMessageBox::Ok);
        o.act("TreeDelItem")->trigger();
        QCOMPARE(rows("J_SheBeiLieBie", "ID IN (2, 4)"), 0);
        QCOMPARE(rows("J_SheBeiMingCheng", "CatalogID = 4"), 0);
        QCOMPARE(rows("J_SheBeiMingCheng"), 3);
        QVERIFY(!node(o.tree(), 2) && !node(o.tree(), 4));

        // A name filed meanwhile by another user keeps the category, which now lists it.
        o.select(3);
        Sql::execute("DELETE FROM J_SheBeiMingCheng WHERE CatalogID = 3");
        o.select(1);
        o.select(3);
        QVERIFY(o.enabled("TreeDelItem"));
        Sql::execute("INSERT INTO J_SheBeiMingCheng (SheBeiMingCheng, CatalogID) VALUES ('新表', 3)");
        prompt.clear();
        o.act("TreeDelItem")->trigger();
        QCOMPARE(prompt.calls.size(), 0);
        QCOMPARE(rows("J_SheBeiLieBie", "ID = 3"), 1);
        QCOMPARE(listed(o.list()), QStringList{"新表"});
        QVERIFY(!o.act("TreeDelItem")->isEnabled());
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The add dialog: blanks refused with the empty-field warning, names stored trimmed with
    // account and time under the category, repeated names accepted, the close question.
    void addDialog_data() { TestDb::addBackends(); }
    void addDialog()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        o.select(3);
        QString caption, ok, cancel, label;
        bool cleared = false;
        prompt.dialog([&](QDialog *d) {
            caption = d->windowTitle();
            ok = button(d, "RzBt_Ok")->text();
            cancel = button(d, "RzBt_Cancel")->text();
            label = child<QLabel>(d, "RzLab_SheBeiMingCheng")->text();
            auto *name = child<QLineEdit>(d, "cxDBTxt_SheBeiMingCheng");
            type(name, "   ");
            button(d, "RzBt_Ok")->click();
            type(name, " 电压表 ");
            button(d, "RzBt_Ok")->click();
            cleared = name->text().isEmpty() && d->isVisible();
            type(name, "电压源");   // already there: not refused here
            button(d, "RzBt_Ok")->click();
            type(name, "电压计");
            prompt.button(QMessageBox::Yes);
            button(d, "RzBt_Cancel")->click();
            return d->isVisible() ? -1 : d->result();
        });
        o.act("BarBt_Add_Content")->trigger();
        QCOMPARE(caption, "\"添加\"仪器名称");
        QCOMPARE(ok, "添 加");
        QCOMPARE(cancel, "取 消");
        QCOMPARE(label, "仪器名称：");
        QVERIFY(cleared);
        QCOMPARE(prompt.texts(), QStringList({"仪器名称不能为空，请输入仪器名称！", "数据已更改，是否保存？"}));
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(listed(o.list()), QStringList({"电压源", "电压表", "电压源", "电压计"}));
        QCOMPARE(rows("J_SheBeiMingCheng", "CatalogID = 3 AND Operator = 'Admin' AND AddTime IS NOT NULL"), 3);
        QCOMPARE(rows("J_SheBeiMingCheng", "SheBeiMingCheng = '电压表' AND JianMa IS NULL"), 1);

        // Esc with a typed name, answered No: nothing stored.
        prompt.clear();
        prompt.dialog([&](QDialog *d) {
            type(child<QLineEdit>(d, "cxDBTxt_SheBeiMingCheng"), "电流表");
            prompt.button(QMessageBox::No);
            QTest::keyClick(d, Qt::Key_Escape);
            return d->isVisible() ? -1 : d->result();
        });
        o.act("BarBt_Add_Content")->trigger();
        QCOMPARE(prompt.texts(), QStringList{"数据已更改，是否保存？"});
        QCOMPARE(rows("J_SheBeiMingCheng", "SheBeiMingCheng = '电流表'"), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // Names edited in the grid: an empty name is refused, also when the user changes category
    // (the input stays, and so does the category); a new grid row files under the category;
    // the delete question; the close question.
    void gridRules_data() { TestDb::addBackends(); }
    void gridRules()
    {
        TESSALY_OPEN_DB(db);
        seed();
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        DataSet *ds = o.list();
        QAbstractItemModel *model = o.w->findChild<DataGrid *>("cxGrid_Content")->model();

        o.act("BarBt_Modify_Content")->trigger();
        QCOMPARE(ds->state(), DataSet::Edit);
        model->setData(model->index(0, 0), "  ");
        o.select(2);
        QCOMPARE(prompt.texts(), QStringList{"仪器名称不能为空！"});
        QTRY_COMPARE(o.w->currentCatalogId(), 1);
        QCOMPARE(ds->state(), DataSet::Edit);
        model->setData(model->index(0, 0), "丙表");
        o.select(2);
        QCOMPARE(o.w->currentCatalogId(), 2);
        QCOMPARE(rows("J_SheBeiMingCheng", "SheBeiMingCheng = '丙表' AND CatalogID = 1"), 1);

        // Insert appends in place, filed under the listed category.
        QTest::keyClick(o.w->findChild<QTableView *>("tv_Content"), Qt::Key_Insert);
        QCOMPARE(ds->state(), DataSet::Insert);
        QCOMPARE(ds->value("CatalogID").toInt(), 2);
        model->setData(model->index(0, 0), "拉力计");
        ds->post();
        QCOMPARE(rows("J_SheBeiMingCheng", "SheBeiMingCheng = '拉力计' AND CatalogID = 2 AND Operator IS NULL"), 1);

        prompt.clear();
        prompt.button(QMessageBox::No);
        o.act("BarBt_Del_Content")->trigger();
        QCOMPARE(prompt.texts(), QStringList{"真的要删除：拉力计 吗？"});
        QCOMPARE(rows("J_SheBeiMingCheng", "CatalogID = 2"), 1);
        prompt.button(QMessageBox::Yes);
        o.act("BarBt_Del_Content")->trigger();
        QCOMPARE(rows("J_SheBeiMingCheng", "CatalogID = 2"), 0);
        QVERIFY(listed(ds).isEmpty());

        // Closing with an edited name asks; No drops the edit.
        o.select(1);
        o.act("BarBt_Modify_Content")->trigger();
        model->setData(model->index(0, 0), "丁表");
        prompt.clear();
        prompt.button(QMessageBox::No);
        QVERIFY(o.sub->close());
        QCOMPARE(prompt.texts(), QStringList{"数据已更改,是/否要保存？"});
        QCOMPARE(rows("J_SheBeiMingCheng", "SheBeiMingCheng = '丁表'"), 0);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The export of a category with three names: title row, names, borders to E, print time.
    void exportList_data() { TestDb::addBackends(); }
    void exportList()
    {
        TESSALY_OPEN_DB(db);
        seed();
        Sql::execute("INSERT INTO J_SheBeiMingCheng (SheBeiMingCheng, CatalogID) VALUES ('0012', 1)");
        ScriptedPrompt prompt;
        Opened o;
        QVERIFY(o.w);
        prompt.openResult(true);
        button(o.w, "RzBitBtn_Excel")->click();
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.first().kind, "openWith");
        const QString path = prompt.calls.first().text;
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(AppDirs::base()).filePath("Excel"));
        QVERIFY(QFileInfo(path).fileName().startsWith("设备名称_"));

        const xlsxbook::Book b = xlsxbook::readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.text("A1"), "仪器名称");
        const xlsxbook::XStyle h = b.style("A1");
        QCOMPARE(h.font, "宋体");
        QCOMPARE(h.size, 12.0);
        QVERIFY(h.bold && h.wrap && h.border);
        QCOMPARE(h.halign, "center");
        QCOMPARE(h.valign, "center");
        QCOMPARE(QStringList({b.text("A2"), b.text("A3"), b.text("A4")}), QStringList({"乙表", "甲表", "0012"}));
        const xlsxbook::XStyle d = b.style("A4");
        QCOMPARE(d.numFmt, "@");
        QCOMPARE(d.size, 10.0);
        QVERIFY(!d.bold && d.wrap && d.border);
        QCOMPARE(d.valign, "center");
        for (const char *ref : {"B1", "E1", "C3", "E4"})
            QVERIFY2(b.style(ref).border, ref);
        QVERIFY(!b.style("A5").border && !b.style("E5").border);
        QCOMPARE(b.text("E5"), "打印时间：" + QLocale::c().toString(QDate::currentDate(), "yyyy-M-d"));
        QCOMPARE(b.style("E5").size, 10.0);
        QCOMPARE(b.maxRow, 5);
        // Widths as stored, with the sheet's padding.
        QVERIFY(qAbs(b.colWidths.value(2) - 15) < 1);
        QVERIFY(qAbs(b.colWidths.value(5) - 30) < 1);
        QVERIFY(b.colWidths.value(1) >= 10);
        QVERIFY(prompt.unexpected.isEmpty());
    }

    // The main menu's item 仪器名称 opens the window once.
    void openFromMainMenu()
    {
        TestDb db;
        QVERIFY(db.ok());
        Openers::registerAll();
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QAction *a = w.action("N_SheBeiMingCheng");
        QVERIFY(a && a->isEnabled());
        a->trigger();
        a->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), "TJiChu_SheBeiMingCheng_Form");
        w.mdiArea()->closeAllSubWindows();
        QCOMPARE(prompt.texts(), QStringList());
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
