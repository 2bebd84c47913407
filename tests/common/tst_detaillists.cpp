#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "common/DetailGrids.h"
#include "common/DetailListSet.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "widgets/NullableDateEdit.h"
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

int rows(const QString &sql, const SqlParams &p = {}) { return Sql::scalar(sql, p).toInt(); }

// A record the lists hang under: its key (0 while not stored) and whether it holds input.
struct Record {
    int key = 0;
    bool editing = false;
    int posts = 0;
    QStringList shown;

    DetailListSet::Host host()
    {
        DetailListSet::Host h;
        h.recordKey = [this] { return key > 0 ? QVariant(key) : QVariant(); };
        h.recordEditing = [this] { return editing; };
        h.postRecord = [this] {
            ++posts;
            editing = false;
            if (key == 0)
                key = 5;   // stored: it has its key now
        };
        h.showField = [this](const QString &f) { shown << f; };
        return h;
    }
};

// The lists of the test: an instrument's delivered documents (numbered per instrument), a tool's
// stop-use records (a yes/no default) and a certificate's renewal history (its own key, newest first).
enum Table { Documents, Scrapping, History };

DetailList describe(Table t)
{
    DetailList d;
    switch (t) {
    case Documents:
        d.name = QStringLiteral("SuiJiZiLiao");
        d.caption = QStringLiteral("随机资料");
        d.table = QStringLiteral("C_SuiJiZiLiao");
        d.select = QStringLiteral("SELECT * FROM C_SuiJiZiLiao WHERE SBBH = :SBBH");
        d.ownerColumn = QStringLiteral("SBBH");
        d.order = QStringLiteral("XuHao");
        d.numbered = QStringLiteral("XuHao");
        d.defaults = {{QStringLiteral("IsNoGuiDang"), false}};
        d.deleteQuestion = QStringLiteral("确定要删除当前随机资料吗?");
        d.saveQuestion = QStringLiteral("随机资料数据已更改，是/否保存？");
        break;
    case Scrapping:
        d.name = QStringLiteral("BaoFei");
        d.caption = QStringLiteral("报废/停用记录");
        d.table = QStringLiteral("C_B_BaoFeiJiLv");
        d.select = QStringLiteral("SELECT * FROM C_B_BaoFeiJiLv WHERE SBBH = :SBBH");
        d.ownerColumn = QStringLiteral("SBBH");
        d.types = {{QStringLiteral("IsNoPiFu"), FieldType::Bool}};
        d.defaults = {{QStringLiteral("IsNoPiFu"), false}};
        d.deleteQuestion = QStringLiteral("确定要删除当前报废/停用记录吗?");
        d.saveQuestion = QStringLiteral("报废/停用记录数据已更改，是/否保存？");
        break;
    case History:
        d.name = QStringLiteral("ZhengShu_JiLu");
        d.caption = QStringLiteral("历史记录");
        d.table = QStringLiteral("C_ZhengShu_JiLu");
        d.key = QStringLiteral("ZhengShuJiLuID");
        d.select = QStringLiteral("SELECT * FROM C_ZhengShu_JiLu WHERE ZhengShuID = :ZhengShuID");
        d.ownerColumn = QStringLiteral("ZhengShuID");
        d.order = QStringLiteral("-ZhengShuJiLuID");
        d.deleteQuestion = QStringLiteral("确定要删除当前选择的历史记录吗？");
        d.saveQuestion = QStringLiteral("历史记录数据已更改，是/否保存？");
        break;
    }
    return d;
}

// The grid as a register shows it: export, a separator, add and delete in its menu.
DetailGrid gridOf(const DetailList &d, const QList<QPair<QString, QString>> &columns)
{
    DetailGrid g;
    g.grid = QStringLiteral("DBG_") + d.name;
    g.columns = columns;
    g.menu = QStringLiteral("PopupMenu_") + d.name;
    g.items = {{DetailGrid::Item::Export, QStringLiteral("N_Export_") + d.name, QStringLiteral("导出") + d.caption},
               {DetailGrid::Item::Separator, {}, {}},
               {DetailGrid::Item::Add, QStringLiteral("N_Add_") + d.name, QStringLiteral("新增") + d.caption},
               {DetailGrid::Item::Delete, QStringLiteral("N_Delete_") + d.name, QStringLiteral("删除") + d.caption}};
    g.itemsFollowRows = true;
    return g;
}

// A window holding the grids of one set.
struct Window {
    QWidget widget;
    DetailListSet *set;
    DetailGrids *grids;
    Window(DetailListSet::Description d, DetailListSet::Host host, const QList<DetailGrid> &gridDescriptions)
    {
        auto *layout = new QVBoxLayout(&widget);
        set = new DetailListSet(std::move(d), std::move(host), &widget);
        grids = new DetailGrids(set, &widget, &widget);
        for (int l = 0; l < gridDescriptions.size(); ++l)
            layout->addWidget(grids->build(l, gridDescriptions[l], &widget));
        widget.resize(700, 500);
    }
};

// The cell's editor, opened as F2 opens it on the row; types over it and leaves it with Enter.
void typeCell(DataGrid *g, int row, const char *field, const QString &typed)
{
    const QModelIndex idx = g->model()->index(row, g->model()->columnOf(QString::fromLatin1(field)));
    g->view()->setCurrentIndex(idx);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F2);
    QWidget *editor = g->view()->indexWidget(idx);
    auto *e = qobject_cast<QLineEdit *>(editor);
    if (auto *d = qobject_cast<NullableDateEdit *>(editor))
        e = d->dateEdit();
    QVERIFY2(e, field);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, typed);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
}

}

class TestDetailLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetCurrentZhangHao(QStringLiteral("Admin")); }

    // The user's way over two tables: a row needs a stored record (typed input of the record is
    // stored first), the grid's Insert and the menu add rows with their owner, defaults and
    // numbers, the close question stores or drops them, and the lists follow the record.
    void rowsOfTheRecord_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("table");
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const char *be = b ? "postgres" : "sqlite";
            QTest::addRow("%s: instrument documents", be) << b << int(Documents);
            QTest::addRow("%s: tool scrapping", be) << b << int(Scrapping);
        }
    }
    void rowsOfTheRecord()
    {
        QFETCH(int, table);
        TESSALY_OPEN_DB(db);
        const DetailList list = describe(Table(table));
        const QString tbl = list.table;
        const bool documents = table == Documents;
        // Another owner's row: never shown, never counted in the numbers.
        Sql::execute(documents ? QStringLiteral("INSERT INTO C_SuiJiZiLiao (SBBH, XuHao, sName) VALUES (9, 7, 'other')")
                               : QStringLiteral("INSERT INTO C_B_BaoFeiJiLv (SBBH, ShenQingRen) VALUES (9, 'other')"));
        ScriptedPrompt prompt;
        Record record;
        DetailListSet::Description d;
        d.lists = {list};
        d.codeField = QStringLiteral("SheBeiBianHao");
        const QList<QPair<QString, QString>> columns =
            documents ? QList<QPair<QString, QString>>{{"XuHao", "序号"}, {"sName", "名称"}}
                      : QList<QPair<QString, QString>>{{"ShenQingRen", "申请人"}, {"TingYongRiQi", "停用日期"}};
        Window w(d, record.host(), {gridOf(list, columns)});
        QVERIFY(activate(&w.widget));
        DataGrid *g = child<DataGrid>(&w.widget, QStringLiteral("DBG_") + list.name);
        DataSet *ds = w.set->dataSet(0);
        QCOMPARE(ds->objectName(), QStringLiteral("DSet_") + list.name);
        w.set->refresh(QVariant());
        QCOMPARE(ds->recordCount(), 0);

        // No stored record: refused with the message, the record's code box shown.
        prompt.form(true);
        QTest::keyClick(g->view(), Qt::Key_Insert);
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("请先输入台帐数据！")}));
        QCOMPARE(record.shown, QStringList({QStringLiteral("SheBeiBianHao")}));
        QVERIFY(!ds->isEditing());

        // A record being typed is stored first; the row goes in for its key.
        record.editing = true;
        g->view()->setFocus();
        QTest::keyClick(g->view(), Qt::Key_Insert);
        QCOMPARE(record.posts, 1);
        QCOMPARE(ds->state(), DataSet::Insert);
        QCOMPARE(focusedName(), g->objectName());
        QCOMPARE(g->view()->currentIndex().row(), ds->recNo());
        if (documents) {
            QCOMPARE(ds->value(QStringLiteral("XuHao")).toInt(), 1);
            typeCell(g, ds->recNo(), "sName", QStringLiteral("manual"));
        } else {
            typeCell(g, ds->recNo(), "ShenQingRen", QStringLiteral("Li Si"));
            typeCell(g, ds->recNo(), "TingYongRiQi", QStringLiteral("2025-03-15"));
        }
        QVERIFY(ds->isModified());

        // Closing: OK stores the row with its owner and defaults.
        prompt.clear();
        prompt.form(true);
        QVERIFY(w.set->askSave());
        QCOMPARE(prompt.texts(), QStringList({list.saveQuestion}));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SBBH = 5").arg(tbl)), 1);
        if (documents) {
            QCOMPARE(Sql::scalar(QStringLiteral("SELECT XuHao FROM C_SuiJiZiLiao WHERE SBBH = 5")).toInt(), 1);
            QCOMPARE(Sql::scalar(QStringLiteral("SELECT sName FROM C_SuiJiZiLiao WHERE SBBH = 5")).toString(),
                     QStringLiteral("manual"));
            QVERIFY(!sqlBool(Sql::scalar(QStringLiteral("SELECT IsNoGuiDang FROM C_SuiJiZiLiao WHERE SBBH = 5"))));
        } else {
            QCOMPARE(sqlDateTime(Sql::scalar(QStringLiteral("SELECT TingYongRiQi FROM C_B_BaoFeiJiLv WHERE SBBH = 5"))),
                     QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
            const QVariant approved = Sql::scalar(QStringLiteral("SELECT IsNoPiFu FROM C_B_BaoFeiJiLv WHERE SBBH = 5"));
            QVERIFY(!approved.isNull() && !sqlBool(approved));
        }

        // A second row through the menu takes the next number; Cancel to the question drops it.
        prompt.clear();
        child<QAction>(&w.widget, QStringLiteral("N_Add_") + list.name)->trigger();
        QCOMPARE(ds->state(), DataSet::Insert);
        if (documents)
            QCOMPARE(ds->value(QStringLiteral("XuHao")).toInt(), 2);
        prompt.form(false);
        QVERIFY(w.set->askSave());
        QVERIFY(!ds->isEditing());
        QCOMPARE(ds->recordCount(), 1);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tbl)), 2);

        // Another record's lists, and back.
        w.set->refresh(9);
        QCOMPARE(ds->recordCount(), 1);
        QCOMPARE(w.set->recordKey().toInt(), 9);
        w.set->refresh(5);
        QCOMPARE(ds->recordCount(), 1);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A history of another table and key: newest first; the menu follows the rows and the right;
    // a delete asks and takes the row, a failed one rolls back whole and keeps it; unsaved input
    // of the record shown survives reading the lists again; without the right the grid is read only.
    void historyDeleteAndRights_data() { TestDb::addBackends(); }
    void historyDeleteAndRights()
    {
        TESSALY_OPEN_DB(db);
        for (int id : {1, 2, 3})
            Sql::execute(QStringLiteral("INSERT INTO C_ZhengShu_JiLu (ZhengShuJiLuID, ZhengShuID, ZhengShuBianHao) "
                                        "VALUES (:i, 3, :n)"),
                         {{":i", id}, {":n", QStringLiteral("ZS-%1").arg(id)}});
        Sql::execute(QStringLiteral("INSERT INTO C_ZhengShu_File (FileID, CatalogID, FileType, FileName) VALUES (1, 2, 2, 'a')"));
        ScriptedPrompt prompt;
        Record record;
        record.key = 3;
        bool mayEdit = true;
        DetailListSet::Host host = record.host();
        host.mayEdit = [&mayEdit] { return mayEdit; };
        DetailList history = describe(History);
        // The renewal's files go with it (the file table's owner column holds the history key here).
        history.dependents = {{QStringLiteral("C_ZhengShu_File"), QStringLiteral("CatalogID"), {{QStringLiteral("FileType"), 2}}}};
        DetailListSet::Description d;
        d.lists = {history};
        // Its rows come from the certificate's dialogs: the grid exports and deletes them.
        DetailGrid grid = gridOf(history, {{"ZhengShuBianHao", "证书编号"}, {"FaZhengDanWei", "发证单位"}});
        grid.items = {grid.items[0], grid.items[3]};
        Window w(d, host, {grid});
        QVERIFY(activate(&w.widget));
        DataGrid *g = child<DataGrid>(&w.widget, "DBG_ZhengShu_JiLu");
        DataSet *ds = w.set->dataSet(0);
        w.set->refresh(3);
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(g->model()->index(0, 0).data().toString(), QStringLiteral("ZS-3"));
        QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("发证单位"));

        QMenu *menu = child<QMenu>(&w.widget, "PopupMenu_ZhengShu_JiLu");
        QStringList items;
        for (QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items.join(' '), QStringLiteral("导出历史记录 删除历史记录"));

        // 删除 on the second row: No keeps it, OK deletes it and its files.
        selectRow(g, 1);
        QCOMPARE(ds->value(QStringLiteral("ZhengShuJiLuID")).toInt(), 2);
        prompt.form(false);
        child<QAction>(&w.widget, "N_Delete_ZhengShu_JiLu")->trigger();
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM C_ZhengShu_JiLu")), 3);
        prompt.form(true);
        child<QAction>(&w.widget, "N_Delete_ZhengShu_JiLu")->trigger();
        QCOMPARE(prompt.texts(), QStringList(2, QStringLiteral("确定要删除当前选择的历史记录吗？")));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM C_ZhengShu_JiLu WHERE ZhengShuJiLuID = 2")), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM C_ZhengShu_File")), 0);
        QCOMPARE(ds->recordCount(), 2);

        // A delete that fails part-way: "删除出错!", nothing deleted, the row still listed.
        DetailList broken = history;
        broken.dependents = {{QStringLiteral("C_ZhengShu_File"), QStringLiteral("CatalogID"), {}},
                             {QStringLiteral("NoSuchTable"), QStringLiteral("CatalogID"), {}}};
        Sql::execute(QStringLiteral("INSERT INTO C_ZhengShu_File (FileID, CatalogID, FileType, FileName) VALUES (2, 3, 3, 'b')"));
        DetailListSet::Description d2;
        d2.lists = {broken};
        d2.logDeleteFailures = false;
        DetailListSet failing(d2, host);
        failing.refresh(3);
        QCOMPARE(failing.dataSet(0)->value(QStringLiteral("ZhengShuJiLuID")).toInt(), 3);
        prompt.clear();
        prompt.form(true).form(true);
        QVERIFY(!failing.remove(0));
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("确定要删除当前选择的历史记录吗？"), QStringLiteral("删除出错!")}));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM C_ZhengShu_JiLu")), 2);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM C_ZhengShu_File")), 1);
        QCOMPARE(failing.dataSet(0)->recordCount(), 2);

        // Unsaved input of the record shown stays when the lists are read again for it.
        selectRow(g, 0);
        typeCell(g, 0, "FaZhengDanWei", QStringLiteral("Bureau"));
        QCOMPARE(ds->state(), DataSet::Edit);
        w.set->refresh(3);
        QCOMPARE(ds->value(QStringLiteral("FaZhengDanWei")).toString(), QStringLiteral("Bureau"));
        w.set->postAll();
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT FaZhengDanWei FROM C_ZhengShu_JiLu WHERE ZhengShuJiLuID = 3")).toString(),
                 QStringLiteral("Bureau"));

        // Without the right: read only, no add or delete, the menu says so.
        mayEdit = false;
        w.grids->applyPrivileges(false);
        QCOMPARE(g->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        emit menu->aboutToShow();
        QVERIFY(!child<QAction>(&w.widget, "N_Delete_ZhengShu_JiLu")->isEnabled());
        QVERIFY(child<QAction>(&w.widget, "N_Export_ZhengShu_JiLu")->isEnabled());
        QTest::keyClick(g->view(), Qt::Key_Insert);
        QVERIFY(!ds->isEditing());
        QVERIFY(!w.set->remove(0));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM C_ZhengShu_JiLu")), 2);

        // An empty list: export and delete are off whatever the right.
        mayEdit = true;
        w.grids->applyPrivileges(true);
        w.set->refresh(8);
        emit menu->aboutToShow();
        QVERIFY(!child<QAction>(&w.widget, "N_Export_ZhengShu_JiLu")->isEnabled());
        QVERIFY(!child<QAction>(&w.widget, "N_Delete_ZhengShu_JiLu")->isEnabled());
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }
};

QTEST_MAIN(TestDetailLists)
#include "tst_detaillists.moc"
