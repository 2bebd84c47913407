#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/CategoryPane.h"
#include "data/Sql.h"
#include <QAction>
#include <QTreeWidget>
#include <QtTest>

namespace {
CategoryPane::Setup setup()
{
    CategoryPane::Setup s;
    s.fields.IdField = QStringLiteral("ID");
    s.fields.ParentField = QStringLiteral("ParentID");
    s.fields.NameField = QStringLiteral("Name");
    s.fields.RootCaption = QStringLiteral("仪器类别");
    s.child = TChildTablePack{QStringLiteral("D_YiQiSheBei"), QStringLiteral("CatalogID")};
    s.table = QStringLiteral("J_YiQiType");
    s.noCategoryText = QStringLiteral("请右击目录树增加仪器类别！");
    return s;
}
}

// The category pane on its own, as a register embeds it: the host hears of selections and may
// refuse them, the menu follows the rights and the host's rule for deleting.
class TestCategoryPane : public QObject {
    Q_OBJECT
private slots:
    void selectionAndRefusal_data() { TestDb::addBackends(); }
    void selectionAndRefusal()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        category(2, 1, QStringLiteral("电压"));
        category(3, 0, QStringLiteral("力学"));
        CategoryPane pane;
        QList<QList<int>> heard;
        bool refuse = false;
        pane.selected = [&](QTreeWidgetItem *node) {
            if (refuse)
                return false;
            heard << CategoryPane::collectIds(node);
            return true;
        };
        pane.fill(setup());
        // The root's first child, reported once, with the ids below it depth first.
        QCOMPARE(heard, QList<QList<int>>({{1, 2}}));
        TTreeUtils::SelectNodeById(pane.tree(), 0);
        QCOMPARE(heard.last(), QList<int>({0, 1, 2, 3}));
        // Refused: the selection goes back.
        refuse = true;
        TTreeUtils::SelectNodeById(pane.tree(), 3);
        QCOMPARE(NodeData(pane.currentNode()).Id, 0);
        QCOMPARE(heard.size(), 2);
        // A new record on the root goes to the first category.
        refuse = false;
        QVERIFY(pane.selectCategoryForNewRecord());
        QCOMPARE(NodeData(pane.currentNode()).Id, 1);
        // Asked for by id.
        CategoryPane other;
        other.fill(setup(), 3);
        QCOMPARE(NodeData(other.currentNode()).Id, 3);
    }

    void menuRules_data() { TestDb::addBackends(); }
    void menuRules()
    {
        TESSALY_OPEN_DB(db);
        category(1, 0, QStringLiteral("电学"));
        ScriptedPrompt prompt;
        CategoryPane pane;
        bool empty = false;
        int changed = 0;
        pane.mayDeleteCurrent = [&] { return empty; };
        pane.categoriesChanged = [&] { ++changed; };
        pane.fill(setup());
        QAction *del = pane.action(QStringLiteral("N_DeleteCatalog"));
        QAction *add = pane.action(QStringLiteral("N_AddCatalog"));
        QVERIFY(!add->isEnabled());   // no right yet
        pane.addCategory(false);
        QCOMPARE(changed, 0);
        pane.setMayEdit(true);
        QVERIFY(add->isEnabled());
        QVERIFY(!del->isEnabled());   // something is filed under it
        pane.deleteCategory();
        QVERIFY(prompt.calls.isEmpty());
        empty = true;
        pane.updateMenu();
        QVERIFY(del->isEnabled());
        prompt.button(QMessageBox::Ok);
        pane.deleteCategory();
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("警告：电学 目录下的所有记录将被删除！")}));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM J_YiQiType WHERE ID = 1")).toInt(), 0);
        QCOMPARE(changed, 1);
        // The root is never deleted; with no category a new record has nowhere to go.
        QVERIFY(!pane.currentNode()->parent());
        QVERIFY(!del->isEnabled());
        prompt.button(QMessageBox::Ok);
        pane.deleteCategory();
        QCOMPARE(prompt.texts().last(), QStringLiteral("不能删除根目录！"));
        prompt.form(true);
        QVERIFY(!pane.selectCategoryForNewRecord());
        QCOMPARE(prompt.texts().last(), QStringLiteral("请右击目录树增加仪器类别！"));
        QVERIFY(prompt.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestCategoryPane)
#include "tst_categorypane.moc"
