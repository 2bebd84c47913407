#include "TestDb.h"
#include "common/FileManageTreeUtils.h"
#include "data/Sql.h"
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {
// The three file trees and the rows that hang below their categories.
struct Tree {
    const char *table, *root, *child;
};
const Tree Trees[] = {{"Experience_Catalog", "文件分类目录", "Experience_File"},
                      {"J_BiaoZhunType", "标准类别目录", "D_BiaoZhunInfo"},
                      {"J_ZhengShuType", "证书类别目录", "D_ZhengShuInfo"}};

TTreeFieldPack pack(const Tree &t)
{
    TTreeFieldPack p;
    p.IdField = QStringLiteral("ID");
    p.ParentField = QStringLiteral("ParentID");
    p.NameField = QStringLiteral("Name");
    p.CodeField = QStringLiteral("Code");
    p.PositionField = QStringLiteral("Position");
    p.RootCaption = QString::fromUtf8(t.root);
    p.RootImageIndex = 2;
    p.RootSelectedIndex = 2;
    p.FolderImageIndex = 5;
    p.FolderSelectedIndex = 6;
    p.LeafImageIndex = 7;   // apart from the folder's here, to tell them apart
    p.LeafSelectedIndex = 8;
    return p;
}

QTreeWidgetItem *node(QTreeWidget &view, int id)
{
    for (QTreeWidgetItemIterator it(&view); *it; ++it)
        if ((*it)->parent() && FileNodeData(*it).Id == id)
            return *it;
    return nullptr;
}

int image(const QTreeWidgetItem *n) { return n->data(0, TreeRole::ImageIndex).toInt(); }

QVariant code(const Tree &t, int id)
{
    return Sql::scalar(QStringLiteral("SELECT Code FROM %1 WHERE ID = :i").arg(QString::fromLatin1(t.table)), {{":i", id}});
}
}

class TestFileTree : public QObject {
    Q_OBJECT
private slots:
    void trees_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("tree");
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
            for (int i = 0; i < 3; ++i)
                QTest::addRow("%s: %s", b ? "postgres" : "sqlite", Trees[i].table) << b << i;
    }

    // The file trees over their tables: filled without YeZi (the document store's table has
    // none), codes left empty on the nodes, folder images on a category with children only;
    // adds write an empty code (or the one given) with an id above every row of the table;
    // a rename empties the code; a delete takes the subtree and the rows below it at once.
    void trees()
    {
        QFETCH(int, tree);
        TESSALY_OPEN_DB(db);
        const Tree &t = Trees[tree];
        const QString table = QString::fromLatin1(t.table);
        const QString child = QString::fromLatin1(t.child);
        // 1 甲 with 3 丙 below it, 2 乙; 9 hangs below a category nobody has (not loaded).
        const QList<std::tuple<int, int, const char *>> rows = {{1, 0, "甲"}, {2, 0, "乙"}, {3, 1, "丙"}, {9, 42, "孤"}};
        for (const auto &[id, parent, name] : rows)
            Sql::execute(QStringLiteral("INSERT INTO %1 (ID, ParentID, Name, Code) VALUES (:i, :p, :n, 'C')").arg(table),
                         {{":i", id}, {":p", parent}, {":n", QString::fromUtf8(name)}});
        const QString keyCol = QString::fromLatin1(tree == 0 ? "FileID" : tree == 1 ? "BiaoZhunID" : "ZhengShuID");
        int key = 0;
        for (int cat : {1, 3, 3, 2})
            Sql::execute(QStringLiteral("INSERT INTO %1 (%2, CatalogID) VALUES (:k, :c)").arg(child, keyCol), {{":k", ++key}, {":c", cat}});

        QTreeWidget view;
        TFileManageTreeUtils utils(&view, {child, QStringLiteral("CatalogID")}, pack(t), table);
        utils.FillCatalogTree();
        QTreeWidgetItem *root = view.topLevelItem(0);
        QCOMPARE(root->text(0), QString::fromUtf8(t.root));
        QCOMPARE(FileNodeData(root).Id, 0);
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(image(root), 2);
        QCOMPARE(image(node(view, 1)), 5);   // has 丙 below it
        QCOMPARE(image(node(view, 2)), 7);
        QCOMPARE(image(node(view, 3)), 7);
        QCOMPARE(FileNodeData(node(view, 1)).Code, QString());
        QCOMPARE(FileNodeData(node(view, 3)).Name, QString::fromUtf8("丙"));
        QVERIFY(!node(view, 9));

        // A child of 乙 with a code: the id above the table's 9, 乙 becomes a folder.
        QVERIFY(utils.AddCatalogChild(QStringLiteral("新"), QStringLiteral("K1"), node(view, 2)));
        QCOMPARE(FileNodeData(view.currentItem()).Id, 10);
        QCOMPARE(code(t, 10).toString(), QStringLiteral("K1"));
        QCOMPARE(image(node(view, 2)), 5);
        QCOMPARE(image(node(view, 10)), 7);
        // The calls without a code write it empty (not NULL).
        QVERIFY(utils.AddCatalogSibling(QStringLiteral("另"), node(view, 10)));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT ParentID FROM %1 WHERE ID = 11").arg(table)).toInt(), 2);
        QCOMPARE(code(t, 11).toString(), QString());
        QVERIFY(!code(t, 11).isNull());

        // A label edit renames and empties the code; the code call stores the code given.
        node(view, 1)->setText(0, QStringLiteral("甲'改"));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT Name FROM %1 WHERE ID = 1").arg(table)).toString(), QStringLiteral("甲'改"));
        QCOMPARE(code(t, 1).toString(), QString());
        utils.RenameCatalogNode(node(view, 3), QStringLiteral("丙2"), QStringLiteral("K3"));
        QCOMPARE(code(t, 3).toString(), QStringLiteral("K3"));
        QCOMPARE(FileNodeData(node(view, 3)).Code, QStringLiteral("K3"));
        QCOMPARE(node(view, 3)->text(0), QStringLiteral("丙2"));

        // Deleting 甲 takes 丙 and the rows of both; 乙's row stays. 甲 keeps nothing else.
        QVERIFY(utils.DeleteCatalogNode(node(view, 1)));
        QVERIFY(!node(view, 3));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN (1, 3)").arg(table)).toInt(), 0);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(child)).toInt(), 1);
        // Its last child gone, 乙 keeps the folder images until the next fill.
        QVERIFY(utils.DeleteCatalogNode(node(view, 10)));
        QVERIFY(utils.DeleteCatalogNode(node(view, 11)));
        QCOMPARE(image(node(view, 2)), 5);
        utils.FillCatalogTree();
        QCOMPARE(image(node(view, 2)), 7);
    }
};

QTEST_MAIN(TestFileTree)
#include "tst_filetree.moc"
