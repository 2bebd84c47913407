/*
 * Puts the reusable parts of a register together without the register itself and follows one
 * record through them. ToolLikeRegister joins a single DataSet with a built page of boxes, a
 * lookup list, a binder and the detail-list host interface. Values pass from the boxes through the
 * binder into the set, and a post goes through the link, whose validation can stop it. The test
 * then checks the stored row by SQL and moves through the set with the locate box and
 * RegisterNavigation.
 */
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/DetailListHost.h"
#include "common/RegisterNavigation.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/ListRecordLink.h"
#include "data/Sql.h"
#include "widgets/FieldBinder.h"
#include "widgets/LookupBoxes.h"
#include "widgets/RecordPage.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using RecordPage::Editor;

namespace {

// The parts composed the way a register without a category tree composes them: one record set
// for list and record, a record page of boxes (a name stored by its id, a date, a locate box), a
// lookup list, the navigation rule and a detail-list host. The tools register's own table serves.
struct ToolLikeRegister : DetailListHost {
    // Members are built in this order and destroyed in reverse. set stands above link and binder
    // because both take its address; window, being first, goes last and takes the page widget with
    // it.
    QWidget window;
    DataSet set;
    ListRecordLink link{&set, nullptr, QStringLiteral("BianHao")};
    FieldBinder binder{&set};
    RecordPage::Builder page;
    LookupBoxes lookups;
    QWidget *pageWidget = nullptr;
    // Columns the host was asked to show, kept so that the test can tell which field a refusal
    // pointed to.
    QStringList shown;

    ToolLikeRegister()
    {
        // The page comes first, since the lookups, the bindings and the locate button below all
        // fetch their widgets from it by name.
        pageWidget = page.build(QStringLiteral("Panel_Input"),
                                {{"GroupBox_Left",
                                  {{{"设备编码", "WuZhiBianHao", Editor::Line}, {"设备名称", "WuZhiMingCheng", Editor::List, 1, true}},
                                   {{"检定日期", "JianDingRiQi", Editor::Date}, {"数    量", "ShuLiang", Editor::Line}},
                                   {{"编码定位", "Edit_Locate", Editor::Locate, 1, false, "定位", "RzBt_Locate"}}}}});
        // Hands the page widget to window, which deletes it; pageWidget is just a way to reach it.
        pageWidget->setParent(&window);
        set.setSql(QStringLiteral("SELECT * FROM D_BiaoZhunWuZhi WHERE TaiZhangType = 1"));
        set.setOrderBy(QStringLiteral("WuZhiBianHao"));
        set.setUpdateTable(QStringLiteral("D_BiaoZhunWuZhi"), QStringLiteral("BianHao"), true);
        // Gives new records the kind that the query filters on; without it a stored tool would be
        // missing from this register the next time it is read.
        set.onNewRecord = [](DataSet &ds) { ds.setValue(QStringLiteral("TaiZhangType"), 1); };
        // Called on the way to a post. It names the missing field first and then throws, so the
        // record stays in Insert and the caller gets the exception.
        link.validate = [this] {
            if (set.value(QStringLiteral("WuZhiMingCheng")).isNull()) {
                showField(QStringLiteral("WuZhiMingCheng"));
                throw SilentAbort();
            }
        };
        auto *name = qobject_cast<QComboBox *>(page.editor(QStringLiteral("WuZhiMingCheng")));
        // Each row pairs the id that is stored with the name that is shown, so id 2 appears as 夹钳.
        // The query runs again on every reload and picks up names added since.
        lookups.add(QStringLiteral("ADOD_WZMC"), name, [] {
            LookupBoxes::Rows rows;
            Sql q;
            q.exec(QStringLiteral("SELECT BianHao, WuZhiMingCheng FROM J_WuZhiMingCheng ORDER BY BianHao"));
            while (q.next())
                rows.append({q.value(0), q.value(1).toString()});
            return rows;
        });
        // Fills the box before it is bound and the set is opened, so the first record's id already
        // has a name to show.
        lookups.reloadAll();
        binder.bind(qobject_cast<QLineEdit *>(page.editor(QStringLiteral("WuZhiBianHao"))), QStringLiteral("WuZhiBianHao"));
        binder.bind(name, QStringLiteral("WuZhiMingCheng"));
        binder.bind(qobject_cast<QLineEdit *>(page.editor(QStringLiteral("ShuLiang"))), QStringLiteral("ShuLiang"));
        QObject::connect(page.button(QStringLiteral("RzBt_Locate")), &QPushButton::clicked, [this] {
            set.locate(QStringLiteral("WuZhiBianHao"), page.locateBox(QStringLiteral("Edit_Locate"))->text());
        });
        // Opened last: the first record then reaches boxes that are bound and filled, and the test
        // finds G-1 in them straight after construction.
        set.open();
    }

    QWidget *hostWidget() override { return &window; }
    // Uses 0 for "no record", which cannot be taken for a stored one as long as keys start above
    // zero.
    int currentKey() const override
    {
        const QVariant k = link.currentKey();
        return k.isNull() ? 0 : k.toInt();
    }
    bool recordEditing() const override { return link.isEditing(); }
    // Goes through the link and not straight to set, because the validation hangs on the link.
    void postRecord() override { link.post(); }
    void showField(const QString &column) override { shown << column; }
    // Reads the box, not the dataset. The cast fails for anything but a line edit, so asking for
    // WuZhiMingCheng, a combo box, gives an empty text.
    QString fieldText(const QString &column) const override
    {
        auto *e = qobject_cast<QLineEdit *>(page.editor(column));
        return e ? e->text() : QString();
    }
    void reloadLookup(const QString &name) override { lookups.reload(name); }
};

}

class TestRegisterParts : public QObject {
    Q_OBJECT
private slots:
    void oneRecordSetRegister_data() { TestDb::addBackends(); }
    void oneRecordSetRegister()
    {
        TESSALY_OPEN_DB(db);
        Sql::execute(QStringLiteral("INSERT INTO J_WuZhiMingCheng (BianHao, WuZhiMingCheng) VALUES (1, '扳手'), (2, '夹钳')"));
        // Two rows of kind 1 and one of kind 2; J-1 must stay out of the register, hence the count
        // of 2 below.
        Sql::execute(QStringLiteral("INSERT INTO D_BiaoZhunWuZhi (TaiZhangType, WuZhiBianHao, WuZhiMingCheng) "
                                    "VALUES (1, 'G-1', 1), (1, 'G-2', 1), (2, 'J-1', 2)"));
        ScriptedPrompt prompt;
        ToolLikeRegister r;
        r.window.show();
        QCOMPARE(r.set.recordCount(), 2);   // the kind's rows only
        auto *code = qobject_cast<QLineEdit *>(r.page.editor(QStringLiteral("WuZhiBianHao")));
        auto *name = qobject_cast<QComboBox *>(r.page.editor(QStringLiteral("WuZhiMingCheng")));
        QCOMPARE(code->text(), QStringLiteral("G-1"));
        QCOMPARE(name->currentText(), QStringLiteral("扳手"));

        // A new record without a name is refused with its input kept; with one it is stored.
        r.set.append();
        QTest::keyClicks(code, QStringLiteral("G-3"));
        // The exception has to reach the caller of postRecord, as a caller that saw a normal
        // return would go on as if the record were stored.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, r.postRecord());
        QCOMPARE(r.shown, QStringList({QStringLiteral("WuZhiMingCheng")}));
        QCOMPARE(r.set.state(), DataSet::Insert);
        QCOMPARE(r.fieldText(QStringLiteral("WuZhiBianHao")), QStringLiteral("G-3"));
        name->setFocus();
        // The bound on the index ends the loop at the last entry, so a missing name fails the
        // comparison below instead of hanging the test.
        while (name->currentText() != QStringLiteral("夹钳") && name->currentIndex() < name->count() - 1)
            QTest::keyClick(name, Qt::Key_Down);   // chosen as a user chooses, by the keys
        QCOMPARE(name->currentText(), QStringLiteral("夹钳"));
        QVERIFY(r.recordEditing());
        r.postRecord();
        QVERIFY(!r.recordEditing());
        QVERIFY(r.currentKey() > 0);
        // The column holds the id, not the text: choosing 夹钳 must store 2.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT WuZhiMingCheng FROM D_BiaoZhunWuZhi WHERE WuZhiBianHao = 'G-3'")).toInt(), 2);
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT TaiZhangType FROM D_BiaoZhunWuZhi WHERE WuZhiBianHao = 'G-3'")).toInt(), 1);

        // The locate box and the navigation rule.
        QTest::keyClicks(r.page.locateBox(QStringLiteral("Edit_Locate")), QStringLiteral("G-1"));
        r.page.button(QStringLiteral("RzBt_Locate"))->click();
        QCOMPARE(code->text(), QStringLiteral("G-1"));
        // The set stands on G-1, the first by WuZhiBianHao, so Prior has nowhere to go and tells
        // the user. Likewise Next after Last, which lands on G-3.
        prompt.form(true);
        RegisterNavigation::move(r.set, RegisterNavigation::Move::Prior);
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("已经是首记录!")}));
        RegisterNavigation::move(r.set, RegisterNavigation::Move::Last);
        QCOMPARE(code->text(), QStringLiteral("G-3"));
        prompt.form(true);
        RegisterNavigation::move(r.set, RegisterNavigation::Move::Next);
        QCOMPARE(prompt.texts().last(), QStringLiteral("已经是最后一条记录!"));
        QVERIFY(prompt.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestRegisterParts)
#include "tst_registerparts.moc"
