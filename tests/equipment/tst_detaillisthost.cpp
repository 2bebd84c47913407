#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "common/DetailListHost.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "equipment/InstrumentDetailLists.h"
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A host with nothing of a register but the tabs: what the detail lists ask of it is recorded.
struct FakeHost : DetailListHost {
    QWidget window;
    QTabWidget *tabs = new QTabWidget(&window);
    int key = 0;
    bool editing = false;
    int posts = 0;
    QStringList shown, reloaded;
    QString code = QStringLiteral("A-7"), name = QStringLiteral("万用表");

    FakeHost()
    {
        for (int p = 0; p < InstrumentDetailLists::PageCount; ++p) {
            auto *page = new QWidget(tabs);
            new QVBoxLayout(page);
            tabs->addTab(page, QString::number(p));
        }
    }
    QWidget *hostWidget() override { return &window; }
    int currentKey() const override { return key; }
    bool recordEditing() const override { return editing; }
    void postRecord() override
    {
        ++posts;
        editing = false;
        if (key == 0)
            key = 7;   // a new record gets its key when stored
    }
    void showField(const QString &column) override { shown << column; }
    QString fieldText(const QString &column) const override { return column == QLatin1String("SheBeiBianHao") ? code : name; }
    void reloadLookup(const QString &n) override { reloaded << n; }
};

}

// The detail lists on a host that is no register: the small interface is all they need.
class TestDetailListHost : public QObject {
    Q_OBJECT
private slots:
    void insertGuards_data() { TestDb::addBackends(); }
    void insertGuards()
    {
        TESSALY_OPEN_DB(db);
        instrument(7, 0, QStringLiteral("A-7"));
        ScriptedPrompt prompt;
        FakeHost host;
        InstrumentDetailLists lists(&host, host.tabs, &host.window);
        lists.build({}, true);
        lists.refresh(host.key);
        // No record: the row is refused and the host shows its code box.
        prompt.form(true);
        lists.addRow(InstrumentDetailLists::WeiXiu);
        QCOMPARE(prompt.texts(), QStringList({QStringLiteral("请先输入台帐数据！")}));
        QCOMPARE(host.shown, QStringList({QStringLiteral("SheBeiBianHao")}));
        QVERIFY(!lists.dataSet(InstrumentDetailLists::WeiXiu)->isEditing());
        // A record with unsaved input is stored first, then the row goes in for its key.
        host.editing = true;
        lists.addRow(InstrumentDetailLists::WeiXiu);
        QCOMPARE(host.posts, 1);
        DataSet *ds = lists.dataSet(InstrumentDetailLists::WeiXiu);
        QCOMPARE(ds->state(), DataSet::Insert);
        QCOMPARE(lists.instrumentKey(), 7);
        ds->setValue(QStringLiteral("WeiXiuNeiRong"), QStringLiteral("换保险丝"));
        lists.postAll();
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SBBH FROM C_WeiXiuJiLv WHERE WeiXiuNeiRong = :n"),
                             {{QStringLiteral(":n"), QStringLiteral("换保险丝")}}).toInt(), 7);
        QCOMPARE(prompt.calls.size(), 1);
        QVERIFY(prompt.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestDetailListHost)
#include "tst_detaillisthost.moc"
