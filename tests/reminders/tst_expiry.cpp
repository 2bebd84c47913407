/*
 * Runs the expiry reminder windows for standards and for certificates through the same three
 * tests, with the Kinds table holding what differs between them. A test opens a database, stores a
 * day count and rows dated relative to today, opens the window by its menu target, and then reads
 * lists, captions and footers back. Answers to dialogs are queued on the ScriptedPrompt before the
 * click that needs them, because the dialog runs its course inside that click. The window also
 * writes the day count it last used to a global, which Kind::days points at.
 */
#include "MdiFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "certificates/Sys_ZhengShuWakenCheck_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "common/WindowOpeners.h"
#include "data/ConnectionConfig.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "office/XlsxBook.h"
#include "standards/Sys_BiaoZhunWakenCheck_Frm.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using xlsxbook::Book;
using xlsxbook::readBook;

namespace {

// Taken once at program start, so seeded dates and the lists expected from them count from the
// same day.
const QDate Today = QDate::currentDate();

// One reminder window's names. The target serves twice, as the menu target to run and as the
// objectName by which the opened widget is found. Only word and expired hold Chinese text and need
// fromUtf8.
struct Kind {
    const char *target, *table, *key, *name, *code, *setting, *dialog, *word, *expired, *opener;
    int *days;
};
// The order is tied to addKinds(): value 0 picks standards and 1 certificates.
const Kind Kinds[] = {
    {"TSys_BiaoZhunWakenCheck_Form", "D_BiaoZhunInfo", "BiaoZhunID", "BiaoZhunName", "BiaoZhunBianHao",
     "S_BiaoZhunWakenConfig", "TSys_BiaoZhunWakenConfig_Form", "标准", "过期标准", "OpenStandardRegister", &BiaoZhunWakeDays},
    {"TSys_ZhengShuWakenCheck_Form", "D_ZhengShuInfo", "ZhengShuID", "ZhengShuName", "ZhengShuBianHao",
     "S_ZhengShuWakenConfig", "TSys_ZhengShuWakenConfig_Form", "证书", "过期证书", "OpenCertificateRegister", &ZhengShuWakeDays},
};

void addRow(const Kind &k, int id, const QString &name, const QDateTime &expires)
{
    // Table and column names can't be bound as SQL parameters, so they are put into the text and
    // only the values are bound. Category 5 and the code made from the id are fixed here;
    // openAndExport() expects them back, N-12 for id 12.
    Sql::execute(QStringLiteral("INSERT INTO %1 (%2, CatalogID, %3, %4, YouXiaoRiQi) VALUES (:id, 5, :code, :name, :d)")
                     .arg(QString::fromLatin1(k.table), QString::fromLatin1(k.key), QString::fromLatin1(k.code),
                          QString::fromLatin1(k.name)),
                 {{":id", id}, {":code", QStringLiteral("N-%1").arg(id)}, {":name", name}, {":d", expires}});
}

void setWakeDays(const Kind &k, std::optional<int> days)
{
    // Clearing first leaves one row at most. No value leaves the table empty, which the window
    // shows differently from a stored 0: its caption then has no number.
    Sql::execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(k.setting)));
    if (days)
        Sql::execute(QStringLiteral("INSERT INTO %1 (WakeDays) VALUES (:d)").arg(QString::fromLatin1(k.setting)), {{":d", *days}});
}

Reminders::ExpiryWindow *openFromMenu(const Kind &k)
{
    if (!Openers::run(QString::fromLatin1(k.target), nullptr))
        return nullptr;
    // Searching by objectName also finds a window that was already open, which is how
    // openAndExport() checks that a second request gives the same one. Null comes back if the
    // target does not run or no window of that name is an ExpiryWindow.
    for (QMdiSubWindow *s : MdiArea()->subWindowList())
        if (s->widget()->objectName() == QLatin1String(k.target))
            return qobject_cast<Reminders::ExpiryWindow *>(s->widget());
    return nullptr;
}

QStringList names(const Reminders::ExpiryWindow *w, const Kind &k)
{
    QStringList out;
    // Rows come in data set order, so comparing the result checks the sorting as well as the
    // filter.
    const DataSet *ds = w->dataSet();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, QString::fromLatin1(k.name)).toString();
    return out;
}

// 提醒配置 with the days typed into its box, then 保存.
ScriptedPrompt::DialogHandler typeDays(const QString &days, bool *stayedOpen = nullptr)
{
    // The days are copied because the handler runs later, when the dialog opens; stayedOpen is
    // only a pointer and must still be valid then.
    return [days, stayedOpen](QDialog *d) {
        auto *e = d->findChild<QLineEdit *>("RzDBEdit_WakeDays");
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, days);
        button(d, "RzBt_Save")->click();
        // Read straight after the save click: a refused number leaves the dialog visible and not
        // accepted.
        if (stayedOpen)
            *stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        return d->result() == QDialog::Accepted ? d->result() : int(QDialog::Rejected);
    };
}

void addKinds()
{
    TestDb::addBackends<int>("kind", {{"standards", 0}, {"certificates", 1}});
}

}

class TestExpiry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Openers::registerAll(); }

    // With 30 typed into 提醒配置: today's expiry on the first tab only, yesterday's on the second
    // only, one at 15:30 on the thirtieth day still in; the day after out. A re-sort on the second
    // tab keeps its condition; 提醒配置 from there re-captions the first tab and keeps the list.
    void tabs_data() { addKinds(); }
    void tabs()
    {
        QFETCH(int, kind);
        const Kind &k = Kinds[kind];
        TESSALY_OPEN_DB(db);
        setWakeDays(k, 7);
        // The leading letters make name order differ from date order: by date c前天 precedes a昨天, by
        // name it follows.
        addRow(k, 1, QStringLiteral("b今天"), QDateTime(Today, QTime(0, 0)));
        addRow(k, 2, QStringLiteral("a昨天"), QDateTime(Today.addDays(-1), QTime(0, 0)));
        // 15:30 on day 30 lies after that day's midnight, so a bound compared by moment instead of
        // by whole day would drop it.
        addRow(k, 3, QStringLiteral("第30天"), QDateTime(Today.addDays(30), QTime(15, 30)));
        addRow(k, 4, QStringLiteral("第31天"), QDateTime(Today.addDays(31), QTime(0, 0)));
        addRow(k, 5, QStringLiteral("c前天"), QDateTime(Today.addDays(-2), QTime(23, 0)));
        // No expiry date at all: this row must appear on neither tab.
        Sql::execute(QStringLiteral("INSERT INTO %1 (%2, CatalogID) VALUES (6, 5)").arg(QString::fromLatin1(k.table), QString::fromLatin1(k.key)));
        ShownMdiArea mdi;
        ScriptedPrompt prompt;
        Reminders::ExpiryWindow *w = openFromMenu(k);
        QVERIFY(w);
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("未来7天内到期") + QString::fromUtf8(k.word));
        QCOMPARE(w->tabs()->tabText(1), QString::fromUtf8(k.expired));
        QCOMPARE(names(w, k), QStringList({"b今天"}));
        QCOMPARE(*k.days, 7);

        prompt.dialog(typeDays(QStringLiteral("30")));
        button(w, "RzBitBtn_Config")->click();
        QCOMPARE(prompt.calls.last().text, QString::fromLatin1(k.dialog));
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("未来30天内到期") + QString::fromUtf8(k.word));
        QCOMPARE(names(w, k), QStringList({"b今天", "第30天"}));
        QCOMPARE(w->grid()->footerText(QString::fromLatin1(k.name)), QStringLiteral("合 计"));
        QCOMPARE(w->grid()->footerText(QString::fromLatin1(k.code)), QStringLiteral("2 条记录"));

        w->tabs()->setCurrentIndex(1);
        // Oldest expiry first, two days ago before yesterday, although the codes N-5 and N-2 run
        // the other way.
        QCOMPARE(names(w, k), QStringList({"c前天", "a昨天"}));
        // The second tab puts 0 in the global although 30 was just saved.
        QCOMPARE(*k.days, 0);
        QHeaderView *h = w->grid()->view()->horizontalHeader();
        h->sectionClicked(w->grid()->model()->columnOf(QString::fromLatin1(k.name)));
        QCOMPARE(names(w, k), QStringList({"a昨天", "c前天"}));
        // Descending by name equals the order on loading, so it is the ascending check before it
        // that proves the click sorted.
        h->sectionClicked(w->grid()->model()->columnOf(QString::fromLatin1(k.name)));
        QCOMPARE(names(w, k), QStringList({"c前天", "a昨天"}));

        prompt.dialog(typeDays(QStringLiteral("1")));
        button(w, "RzBitBtn_Config")->click();
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("未来1天内到期") + QString::fromUtf8(k.word));
        QCOMPARE(w->tabs()->currentIndex(), 1);
        QCOMPARE(names(w, k), QStringList({"c前天", "a昨天"}));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT WakeDays FROM %1").arg(QString::fromLatin1(k.setting))).toInt(), 1);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // No settings row: N is 0 and the caption has no number; 0 reads the same; the first save adds
    // the row; a number out of range is refused and the dialog stays open.
    void noSetting_data() { addKinds(); }
    void noSetting()
    {
        QFETCH(int, kind);
        const Kind &k = Kinds[kind];
        TESSALY_OPEN_DB(db);
        setWakeDays(k, std::nullopt);
        addRow(k, 1, QStringLiteral("昨天"), QDateTime(Today.addDays(-1), QTime(0, 0)));
        addRow(k, 2, QStringLiteral("今天"), QDateTime(Today, QTime(0, 0)));
        ShownMdiArea mdi;
        ScriptedPrompt prompt;
        Reminders::ExpiryWindow *w = openFromMenu(k);
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("未来天内到期") + QString::fromUtf8(k.word));
        // With N at 0 the first tab turns to what has already expired: yesterday is in and today
        // is out.
        QCOMPARE(names(w, k), QStringList({"昨天"}));

        bool stayed = false;
        // 70000 is above 32767. The handler runs first, and its save click raises the message box
        // that takes the queued Ok.
        prompt.dialog(typeDays(QStringLiteral("70000"), &stayed));
        prompt.button(QMessageBox::Ok);
        button(w, "RzBitBtn_Config")->click();
        QVERIFY(stayed);
        QVERIFY(prompt.texts().contains(QStringLiteral("“70000”不是有效的提醒周期，请输入 -32768 到 32767 之间的整数！")));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(k.setting))).toInt(), 0);

        prompt.dialog(typeDays(QStringLiteral("0")));
        button(w, "RzBitBtn_Config")->click();
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(k.setting))).toInt(), 1);
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("未来0天内到期") + QString::fromUtf8(k.word));
        QCOMPARE(names(w, k), QStringList({"昨天"}));
        // The instrument reminders keep their own setting.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM S_WakenConfig WHERE WakeDays = 0")).toInt(), 0);
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
    }

    // A double-click hands the register's opener the row's key and category; an empty list leads
    // nowhere; a second menu request fronts the open window as it was. The export writes the tab's
    // caption as its title and the rows as text.
    void openAndExport_data() { addKinds(); }
    void openAndExport()
    {
        QFETCH(int, kind);
        const Kind &k = Kinds[kind];
        TESSALY_OPEN_DB(db);
        SetCurrentZhangHao(QStringLiteral("Admin"));
        setWakeDays(k, 30);
        QList<TParaPack> packs;
        // Stands in for the register: it records the pack instead of opening a window.
        WindowOpeners::add(QString::fromLatin1(k.opener), [&packs](const TParaPack &p) { packs << p; });
        ShownMdiArea mdi;
        ScriptedPrompt prompt;
        Reminders::ExpiryWindow *w = openFromMenu(k);
        QVERIFY(w->dataSet()->isEmpty());
        QTest::mouseDClick(w->grid()->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(packs.isEmpty());

        addRow(k, 12, QStringLiteral("一号"), QDateTime(Today.addDays(3), QTime(0, 0)));
        addRow(k, 13, QStringLiteral("二号"), QDateTime(Today.addDays(4), QTime(0, 0)));
        button(w, "btnSearch")->click();
        QCOMPARE(w->dataSet()->recordCount(), 2);
        // Row index 1 is the second row, id 13, and the category is the 5 from addRow().
        doubleClickCell(w->grid(), 1, k.name);
        QCOMPARE(packs.size(), 1);
        QCOMPARE(packs.first().recordKey, 13);
        QCOMPARE(packs.first().categoryId, 5);

        w->tabs()->setCurrentIndex(1);
        QVERIFY(openFromMenu(k) == w);
        QCOMPARE(w->tabs()->currentIndex(), 1);
        w->tabs()->setCurrentIndex(0);

        prompt.openResult(true);
        button(w, "RzBitBtn_Excel")->click();
        QVERIFY2(prompt.unexpected.isEmpty(), qPrintable(prompt.unexpected.join('|')));
        QCOMPARE(prompt.calls.last().kind, QStringLiteral("openWith"));
        const Book b = readBook(prompt.calls.last().text);
        QVERIFY(b.ok);
        QCOMPARE(b.cell("C1")->text, QStringLiteral("未来30天内到期") + QString::fromUtf8(k.word));
        // Data starts in row 4; two records fill rows 4 and 5, and the footer follows two rows
        // below, in A7.
        QCOMPARE(b.cell("A4")->text, QStringLiteral("一号"));
        QCOMPARE(b.cell("B4")->text, QStringLiteral("N-12"));
        QCOMPARE(b.cell("A4")->type, QStringLiteral("s"));
        QVERIFY(b.cell("A7")->text.startsWith(QStringLiteral("制单员：Admin")));
    }
};

QTEST_MAIN(TestExpiry)
#include "tst_expiry.moc"
