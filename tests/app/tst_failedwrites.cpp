/*
 * Checks that a write refused by the database loses nothing the user typed and succeeds when it is
 * repeated. One test serves four ways of writing: each branch sets up its window and defines act,
 * kept and stored, and a common tail runs them around an Outage. The order there matters: act
 * fails during the outage, kept is checked while it lasts, stored is checked after it, and then
 * the same act must succeed.
 */
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "basicdata/JianDingDanWei_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include <QFileInfo>
#include <QLineEdit>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {
// The database fails under the user: on SQLite another connection holds the write lock, on
// PostgreSQL the server ends the session. end() gives the database back: the lock is released, or
// the same connection opens a new session, so every window's handle on it works again.
class Outage {
public:
    // Holds only a reference, so the TestDb has to outlive the Outage.
    explicit Outage(TestDb &db) : m_db(db) {}
    void begin()
    {
        if (m_db.backend() == TestDb::Sqlite) {
            m_other = m_db.openSecond(QStringLiteral("writer"));
            // IMMEDIATE takes the write lock at once instead of at the first write, so the main
            // connection cannot write from here until the rollback in end().
            Sql::execute(QStringLiteral("BEGIN IMMEDIATE"), {}, m_other);
            // Set on the main connection, unlike the statement above, because that is the one that
            // has to wait for the lock. The setting stays after end().
            Sql::execute(QStringLiteral("PRAGMA busy_timeout = 50"));   // fail fast
            return;
        }
        // Only this test's own session: the server is shared with tests running beside it.
        const QVariant pid = Sql::scalar(QStringLiteral("SELECT pg_backend_pid()"));
        // The session that does the ending must be a different one, as it still has to watch the
        // first disappear. The pid was therefore read on the main connection beforehand.
        m_other = m_db.openSecond(QStringLiteral("killer"));
        Sql::scalar(QStringLiteral("SELECT pg_terminate_backend(:pid)"), {{QStringLiteral(":pid"), pid}}, m_other);
        // pg_terminate_backend() only sends a signal. The loop waits until the session is gone
        // from pg_stat_activity, for at most 100 rounds of 20 ms or about two seconds, since a
        // write sent too early might still succeed.
        for (int i = 0; i < 100 && Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :pid"),
                                               {{QStringLiteral(":pid"), pid}}, m_other).toInt() > 0; ++i)
            QThread::msleep(20);
    }
    void end()
    {
        if (m_db.backend() == TestDb::Sqlite) {
            Sql::execute(QStringLiteral("ROLLBACK"), {}, m_other);
            return;
        }
        // The copy is a handle to the same named connection, so closing and opening it renews the
        // session for every other handle as well.
        QSqlDatabase main = Db::main();
        main.close();
        QVERIFY(main.open());
    }

private:
    TestDb &m_db;
    QSqlDatabase m_other;
};

// A file that does not exist has size 0, so the first entry of the day also counts as growth.
qint64 logSize()
{
    return QFileInfo(AppDirs::sub(QStringLiteral("log")) + QStringLiteral("TessalyLog")
                     + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"))
        .size();
}

// An error can appear in two shapes: a critical message box, or a form of kind 1. Other recorded
// calls, such as the question before a delete, do not count.
bool shownError(const ScriptedPrompt &p)
{
    for (const ScriptedPrompt::Call &c : p.calls)
        if ((c.kind == QLatin1String("message") && c.icon == Prompt::Icon::Critical)
            || (c.kind == QLatin1String("form") && c.formKind == 1))
            return true;
    return false;
}
}

class TestFailedWrites : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row. Both values are global and could still carry the state of the
    // window used by the row before.
    void init()
    {
        SetMdiArea(nullptr);
        YiQiTaiZhangOpen = false;
    }

    // A write the database refuses (locked file, lost server session) shows an error box, is
    // logged, stores nothing and keeps the input, so that the same action stores it once the
    // database is back.
    void inputKept_data()
    {
        TestDb::addBackends<QString>("path", {{"instrument", "instrument"}, {"calibration", "calibration"},
                                              {"delete", "delete"}, {"dictionary", "dictionary"}});
    }
    void inputKept()
    {
        QFETCH(QString, path);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        Outage outage(db);

        // Declared outside the branches because the lambdas hold these by reference and are called
        // after the branches have ended.
        std::unique_ptr<DictionaryEditor> dict;
        TForm_EquipmentCurtain *w = nullptr;
        DataSet *ds = nullptr;
        std::function<void()> act;
        std::function<bool()> kept, stored;
        if (path == QLatin1String("dictionary")) {
            dict.reset(new TJianDingDanWei_Form);
            ds = dict->DSet_Edit();
            click(dict.get(), "SpB_Insert");
            QVERIFY(setCell(dict->DBG_Edit(), ds->recNo(), "MingCheng", S("省计量院")));
            act = [&] { click(dict.get(), "SpB_Post"); };
            kept = [&] { return ds->state() == DataSet::Insert && ds->value(QStringLiteral("MingCheng")).toString() == S("省计量院"); };
            stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM J_JianDingDanWei WHERE MingCheng = :n"), {{":n", S("省计量院")}}) == 1; };
        } else {
            w = open(1, 1, TForm_EquipmentCurtain::PageJianDing);
            QVERIFY(w);
            if (path == QLatin1String("instrument")) {
                ds = w->ADOD_EquipmentRecord();
                type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~20A"));
                act = [&] { click(w, "RzBt_Save"); };
                kept = [&] { return ds->state() == DataSet::Edit && child<QLineEdit>(w, "DBE_LiangCheng")->text() == QStringLiteral("0~20A"); };
                stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE LiangCheng = '0~20A'")) == 1; };
            } else if (path == QLatin1String("calibration")) {
                DataGrid *g = child<DataGrid>(w, QStringLiteral("DBG_JianDingJiLv"));
                ds = g->dataSet();
                click(w, "RzBt_DetailAdd");
                QCOMPARE(ds->state(), DataSet::Insert);
                QVERIFY(setCell(g, ds->recNo(), "JianDingDanWei", S("省计量院")));
                QVERIFY(setCell(g, ds->recNo(), "JianDingRiQi", QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
                act = [&] { click(w, "RzBt_DetailSave"); };
                kept = [&] { return ds->state() == DataSet::Insert && ds->value(QStringLiteral("JianDingDanWei")).toString() == S("省计量院"); };
                stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM C_JianDingRiQi WHERE SBBH = 1 AND JianDingDanWei = :n"), {{":n", S("省计量院")}}) == 1; };
            } else {
                ds = w->ADOD_EquipmentCurtain();
                // The deletion asks for confirmation each time, so the answer is queued inside act
                // and is there for both attempts.
                act = [&] { prompt.form(true); click(w, "RzBt_Delete"); };
                kept = [&] { return ds->recordCount() == 1 && w->currentInstrumentKey() == 1; };
                stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")) == 0; };
            }
        }
        // The setup itself must raise no box, or shownError() could later find one that has
        // nothing to do with the outage.
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));

        const qint64 logBefore = logSize();
        outage.begin();
        act();
        QVERIFY2(shownError(prompt), qPrintable(prompt.texts().join('|')));
        QVERIFY(logSize() > logBefore);
        QVERIFY(kept());
        outage.end();
        // Asked only after end(), because on PostgreSQL the main connection has no session to
        // count with before that.
        QVERIFY(!stored());

        // Forgets the boxes of the failed attempt, so that shownError() judges the second one
        // alone.
        prompt.clear();
        act();
        QVERIFY2(!shownError(prompt), qPrintable(prompt.texts().join('|')));
        QVERIFY(stored());
    }
};

QTEST_MAIN(TestFailedWrites)
#include "tst_failedwrites.moc"
