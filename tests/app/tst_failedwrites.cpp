/*
 * Drives the real editors and dialogs into saves and deletes that cannot succeed, and checks that
 * the user is told, that the input survives and that nothing reaches the tables. The failures come
 * from outside the connection under test: a second connection holds the SQLite lock, ends the
 * PostgreSQL session, withdraws a role's login or deletes the record being edited. Input is
 * entered before the failure is set up, since opening and filling a window needs a working
 * database. ScriptedPrompt answers the boxes and records them, and the tests compare that record
 * with the dataset's state, the window's text and a row count. Where the failure can pass, the
 * same action is repeated and has to store.
 */
#include "EquipmentFixture.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "app/Openers.h"
#include "basicdata/Add_Choose_JianDingDanWei_Frm.h"
#include "basicdata/JianDingDanWei_Frm.h"
#include "common/Sys_Functions.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include "widgets/DataGrid.h"
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {
// The server ends the main connection's session (only this test's own: the server is shared
// with tests running beside it).
void endSession(TestDb &db)
{
    // Asked on the main connection, as no other is passed, so the pid is that of the session to be
    // ended. It has to be read first: afterwards this connection can no longer answer for the old
    // session.
    const QVariant pid = Sql::scalar(QStringLiteral("SELECT pg_backend_pid()"));
    QSqlDatabase killer = db.openSecond(QStringLiteral("killer"));
    Sql::scalar(QStringLiteral("SELECT pg_terminate_backend(:pid)"), {{QStringLiteral(":pid"), pid}}, killer);
    // pg_terminate_backend only signals the process, so the loop waits until the pid has left
    // pg_stat_activity. It polls up to 100 times with 20 ms between, about 2 seconds, and then
    // returns even if the session is still listed.
    for (int i = 0; i < 100 && Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :pid"),
                                           {{QStringLiteral(":pid"), pid}}, killer).toInt() > 0; ++i)
        QThread::msleep(20);
}

// The main connection signed in as a role of its own, whose new logins the server can refuse.
class OwnRole {
public:
    // The admin connection is opened before the main one changes its role and stays open as long
    // as this object, because allowLogin() and the destructor work through it.
    explicit OwnRole(TestDb &db) : m_admin(db.openSecond(QStringLiteral("roles")))
    {
        // Roles belong to the whole server, not to a schema, so tests running side by side need
        // different names. The prefix makes the name start with a letter and the rest is hex
        // digits, so it can stand unquoted in the SQL below.
        m_name = QStringLiteral("r_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        // Read while the main connection still has its first user, because this is the schema that
        // the new role must be let into. The grants cover the tables and sequences that exist now,
        // not ones created later.
        const QString schema = Sql::scalar(QStringLiteral("SELECT current_schema()")).toString();
        // CREATE ROLE comes first because the grants name the role. A step without %2 passes
        // through the second replace unchanged.
        for (const QString &step : {QStringLiteral("CREATE ROLE %1 LOGIN"), QStringLiteral("GRANT USAGE ON SCHEMA %2 TO %1"),
                                    QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA %2 TO %1"),
                                    QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA %2 TO %1")})
            Sql::execute(QString(step).replace(QLatin1String("%1"), m_name).replace(QLatin1String("%2"), schema), {}, m_admin);
        // The main connection is reopened under its usual name, so code that uses the default
        // connection now runs as the new role. That role was created without a password, hence the
        // cleared one.
        ConnectionSpec spec = db.spec();
        spec.userName = m_name;
        spec.password.clear();
        Db::open(spec, QString::fromLatin1(Db::MainName), false);
    }
    // The role's own session is closed first. DROP OWNED then takes back the grants, since
    // PostgreSQL refuses to drop a role that still holds privileges.
    ~OwnRole()
    {
        Db::close();
        Sql::execute(QStringLiteral("DROP OWNED BY ") + m_name, {}, m_admin);
        Sql::execute(QStringLiteral("DROP ROLE ") + m_name, {}, m_admin);
    }
    // NOLOGIN stops new logins but leaves a running session alone, so a test that wants the main
    // connection cut off must also call endSession().
    void allowLogin(bool on) { Sql::execute(QStringLiteral("ALTER ROLE ") + m_name + (on ? QStringLiteral(" LOGIN") : QStringLiteral(" NOLOGIN")), {}, m_admin); }

private:
    QSqlDatabase m_admin;
    QString m_name;
};

// A dictionary editor opened as the main menu opens it.
DictionaryEditor *openEditor(QMdiArea &area, const char *className)
{
    // The area has to be set before the opener runs, because the new window is looked for among
    // its subwindows afterwards.
    SetMdiArea(&area);
    Openers::registerAll();
    if (!Openers::run(QString::fromLatin1(className), nullptr))
        return nullptr;
    // The window is recognised by its object name, which must equal the class name given. Null
    // comes back when the opener fails, when no subwindow has that name, or when the widget is not
    // a DictionaryEditor.
    for (QMdiSubWindow *sub : area.subWindowList())
        if (sub->widget()->objectName() == QLatin1String(className))
            return qobject_cast<DictionaryEditor *>(sub->widget());
    return nullptr;
}

// The cell's editor, opened with F2 on the row.
QLineEdit *openCell(DataGrid *g, int row, const char *field)
{
    const QModelIndex idx = g->model()->index(row, g->model()->columnOf(QString::fromLatin1(field)));
    g->view()->setCurrentIndex(idx);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F2);
    // For a cell being edited, indexWidget gives the open editor, so null here means that F2
    // opened none or one that is not a QLineEdit. Callers check for it.
    auto *e = qobject_cast<QLineEdit *>(g->view()->indexWidget(idx));
    if (e)
        e->setFocus();
    return e;
}

// Types over the text of a box (Chinese through the input method); Return in a cell.
void typeOver(QLineEdit *e, const QString &text, bool enter)
{
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(e, &ev);
    if (enter)
        QTest::keyClick(e, Qt::Key_Return);
    // After Return the delegate commits the cell through a queued call, so events must run before
    // the caller looks at the dataset.
    QCoreApplication::processEvents();
}

// The database fails under the user: on SQLite another connection holds the write lock, on
// PostgreSQL the server ends the session. end() gives the database back: the lock is released;
// the connection opens a new session by itself, and every window's handle on it works again.
class Outage {
public:
    explicit Outage(TestDb &db) : m_db(db) {}
    void begin()
    {
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. The busy timeout is set on the main connection, so its refused write gives
        // up after 50 ms.
        if (m_db.backend() == TestDb::Sqlite) {
            m_other = m_db.openSecond(QStringLiteral("writer"));
            Sql::execute(QStringLiteral("BEGIN IMMEDIATE"), {}, m_other);
            Sql::execute(QStringLiteral("PRAGMA busy_timeout = 50"));   // fail fast
            return;
        }
        endSession(m_db);
    }
    void end()
    {
        // The transaction wrote nothing, so rolling it back only frees the lock. On PostgreSQL
        // there is nothing to undo here.
        if (m_db.backend() == TestDb::Sqlite)
            Sql::execute(QStringLiteral("ROLLBACK"), {}, m_other);
    }

private:
    // Held by reference, so the TestDb must be declared before the Outage and outlive it.
    TestDb &m_db;
    QSqlDatabase m_other;
};

// A missing log file gives size 0, so the first line written today also counts as growth. Each
// call builds a new QFileInfo and so reads the current size.
qint64 logSize()
{
    return QFileInfo(AppDirs::sub(QStringLiteral("log")) + QStringLiteral("TessalyLog")
                     + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"))
        .size();
}

// Counts a critical message box or a form of kind 1. The delete path of inputKept() depends on its
// confirmation being of another kind, because this must be false when the delete is repeated.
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
    // Runs before each data row. Both values are global and outlive a test, and the area set by
    // openEditor() is a local of the test that called it, so the pointer would dangle in the next
    // one.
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
    // The four paths fill the same closures: act does what the user does, kept looks at the window
    // and its dataset, stored asks the database. The part after the branches is then the same for
    // every path. The closures refer to the locals above, which therefore stand outside the
    // branches.
    void inputKept()
    {
        QFETCH(QString, path);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        Outage outage(db);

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
            w = open(1, 1, InstrumentDetailLists::PageJianDing);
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
                // The answer to the confirmation is queued inside act, before the click, because
                // act runs twice and each run asks again.
                act = [&] { prompt.form(true); click(w, "RzBt_Delete"); };
                // For a deletion, kept means that the instrument is still listed and current, and
                // stored means that the table is empty.
                kept = [&] { return ds->recordCount() == 1 && w->currentInstrumentKey() == 1; };
                stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei")) == 0; };
            }
        }
        // No box may have come up during the preparation, otherwise an error found below might not
        // stem from act.
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));

        const qint64 logBefore = logSize();
        outage.begin();
        act();
        QVERIFY2(shownError(prompt), qPrintable(prompt.texts().join('|')));
        QVERIFY(logSize() > logBefore);
        QVERIFY(kept());
        // The database is given back before stored() queries it. The answer must still be no: the
        // end of the outage alone may not carry out the refused write.
        outage.end();
        QVERIFY(!stored());

        // Clearing the recorded calls keeps the first run's error from being counted against the
        // second.
        prompt.clear();
        act();
        QVERIFY2(!shownError(prompt), qPrintable(prompt.texts().join('|')));
        QVERIFY(stored());
    }

    // The server ends the session under a window: the first save fails, is not run again, says
    // so and keeps the input; the connection is open again with its settings, so the second save
    // stores it.
    void lostSession_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("dictionary") << QStringLiteral("dictionary");
        QTest::newRow("instrument") << QStringLiteral("instrument");
    }
    void lostSession()
    {
        QFETCH(QString, path);
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        TestDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        oneInstrument(QStringLiteral("A-1"));
        ScriptedPrompt prompt;
        WindowGuard guard;
        QMdiArea area;
        std::function<void()> save;
        std::function<bool()> kept, stored;
        if (path == QLatin1String("dictionary")) {
            DictionaryEditor *e = openEditor(area, "TJianDingDanWei_Form");
            QVERIFY(e);
            DataSet *ds = e->DSet_Edit();
            click(e, "SpB_Insert");
            QLineEdit *cell = openCell(e->DBG_Edit(), ds->recNo(), "MingCheng");
            QVERIFY(cell);
            typeOver(cell, S("省计量院"), true);
            // These closures run after the branch has ended, so they copy the pointers instead of
            // referring to the branch's locals. The windows themselves live on.
            save = [e] { click(e, "SpB_Post"); };
            kept = [ds] { return ds->state() == DataSet::Insert && ds->value(QStringLiteral("MingCheng")).toString() == S("省计量院"); };
            stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM J_JianDingDanWei WHERE MingCheng = :n"), {{":n", S("省计量院")}}) == 1; };
        } else {
            TForm_EquipmentCurtain *w = open(1, 1);
            QVERIFY(w);
            type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~20A"));
            save = [w] { click(w, "RzBt_Save"); };
            kept = [w] { return w->ADOD_EquipmentRecord()->state() == DataSet::Edit && child<QLineEdit>(w, "DBE_LiangCheng")->text() == QStringLiteral("0~20A"); };
            stored = [] { return count(QStringLiteral("SELECT COUNT(*) FROM D_YiQiSheBei WHERE LiangCheng = '0~20A'")) == 1; };
        }
        QVERIFY2(prompt.calls.isEmpty(), qPrintable(prompt.texts().join('|')));

        // The session ends after the typing, so the save is the first action of the window to meet
        // the dead connection.
        endSession(db);
        const qint64 logBefore = logSize();
        save();
        QCOMPARE(prompt.texts(), QStringList{S("与数据库服务器的连接已中断，已重新连接，请检查后再保存。")});
        QVERIFY(kept());
        QVERIFY(logSize() > logBefore);
        // The count runs on the main connection, so it also needs the reopened session. Finding no
        // row shows that the failed save was not repeated behind the user's back.
        QVERIFY(!stored());
        prompt.clear();
        save();
        QCOMPARE(prompt.texts(), QStringList());
        QVERIFY(stored());
    }

    // While the server refuses the new session, every save says so and keeps the input, each
    // trying once more; once it takes it again, the save stores.
    void reopenRefused()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        TestDb db(TestDb::Postgres);
        QVERIFY(db.ok());
        // Stands before the editor is opened, since it reopens the main connection. As it is
        // declared after db and before area, the windows go first, then the role, then the
        // database.
        OwnRole role(db);
        ScriptedPrompt prompt;
        QMdiArea area;
        DictionaryEditor *e = openEditor(area, "TJianDingDanWei_Form");
        QVERIFY(e);
        DataSet *ds = e->DSet_Edit();
        click(e, "SpB_Insert");
        QLineEdit *cell = openCell(e->DBG_Edit(), ds->recNo(), "MingCheng");
        QVERIFY(cell);
        typeOver(cell, S("省计量院"), true);

        // The login is withdrawn before the session ends. In the other order the connection could
        // open a new session in between, and the save would succeed.
        role.allowLogin(false);
        endSession(db);
        // The second round shows that one failed reconnect is not final: the save tries again,
        // gives the same message and leaves the new row with its text.
        for (int i = 0; i < 2; ++i) {
            prompt.clear();
            click(e, "SpB_Post");
            QCOMPARE(prompt.texts(), QStringList{S("无法连接数据库！")});
            QCOMPARE(ds->state(), DataSet::Insert);
            QCOMPARE(ds->value(QStringLiteral("MingCheng")).toString(), S("省计量院"));
        }
        role.allowLogin(true);
        prompt.clear();
        click(e, "SpB_Post");
        QCOMPARE(prompt.texts(), QStringList());
        // Of three saves only the last may have stored, so the count must be exactly 1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_JianDingDanWei WHERE MingCheng = :n"), {{":n", S("省计量院")}}), 1);
    }

    // A save of a record another user deleted meanwhile says so in words (no SQL) and keeps the
    // input.
    void recordGone_data()
    {
        TestDb::addBackends<QString>("path", {{"dictionary", "dictionary"}, {"instrument", "instrument"}});
    }
    void recordGone()
    {
        QFETCH(QString, path);
        TESSALY_OPEN_DB(db);
        oneInstrument(QStringLiteral("A-1"));
        // Gives the dictionary grid a row 0 to edit. The test needs an existing record, because a
        // newly inserted one could not have been deleted by someone else.
        Sql::execute(QStringLiteral("INSERT INTO J_JianDingDanWei (MingCheng) VALUES (:n)"), {{":n", S("市计量所")}});
        ScriptedPrompt prompt;
        WindowGuard guard;
        QMdiArea area;
        QSqlDatabase other = db.openSecond(QStringLiteral("other"));
        std::function<bool()> kept;
        if (path == QLatin1String("dictionary")) {
            DictionaryEditor *e = openEditor(area, "TJianDingDanWei_Form");
            QVERIFY(e);
            DataSet *ds = e->DSet_Edit();
            QLineEdit *cell = openCell(e->DBG_Edit(), 0, "MingCheng");
            QVERIFY(cell);
            typeOver(cell, S("省计量院"), true);
            // Deleted between typing and saving, through the second connection, so the window
            // still shows a record that the table no longer has.
            Sql::execute(QStringLiteral("DELETE FROM J_JianDingDanWei"), {}, other);
            click(e, "SpB_Post");
            kept = [ds] { return ds->state() == DataSet::Edit && ds->value(QStringLiteral("MingCheng")).toString() == S("省计量院"); };
        } else {
            TForm_EquipmentCurtain *w = open(1, 1);
            QVERIFY(w);
            type(child<QLineEdit>(w, "DBE_LiangCheng"), QStringLiteral("0~20A"));
            Sql::execute(QStringLiteral("DELETE FROM D_YiQiSheBei"), {}, other);
            click(w, "RzBt_Save");
            kept = [w] { return w->ADOD_EquipmentRecord()->state() == DataSet::Edit && child<QLineEdit>(w, "DBE_LiangCheng")->text() == QStringLiteral("0~20A"); };
        }
        QCOMPARE(prompt.texts(), QStringList{S("要更新的记录已不存在")});
        QVERIFY(kept());
    }

    // Text a column cannot keep (a NUL, half of a UTF-16 pair) pasted into a grid cell or a
    // dialog's box is refused naming the field, and nothing is stored.
    void unstorableText_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("c");
        // U+D800 is the first half of a surrogate pair, and the "c" after it is no second half, so
        // the text has no valid UTF-8 form.
        const QString half = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("c");
        const QString nulReason = S("文字中含有空字符（NUL），不能保存，请删去后重新输入。");
        const QString halfReason = S("文字中含有无法识别的字符，不能保存，请删去后重新输入。");
        // Two backends, two boxes and two texts give eight rows, with names such as "sqlite: cell,
        // NUL". The tag takes backend 0 for SQLite and any other for PostgreSQL.
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)})
            for (const char *box : {"cell", "dialog"}) {
                const QByteArray tag = QByteArray(b ? "postgres: " : "sqlite: ") + box;
                QTest::newRow(tag + ", NUL") << b << QString::fromLatin1(box) << nul << nulReason;
                QTest::newRow(tag + ", lone surrogate") << b << QString::fromLatin1(box) << half << halfReason;
            }
    }
    void unstorableText()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        TESSALY_OPEN_DB(db);
        ScriptedPrompt prompt;
        QMdiArea area;
        // Both boxes get the text through Ctrl+V, so it must be on the clipboard before either
        // branch pastes.
        QGuiApplication::clipboard()->setText(text);
        if (box == QLatin1String("cell")) {
            DictionaryEditor *e = openEditor(area, "TJianDingDanWei_Form");
            QVERIFY(e);
            click(e, "SpB_Insert");
            QLineEdit *cell = openCell(e->DBG_Edit(), e->DSet_Edit()->recNo(), "MingCheng");
            QVERIFY(cell);
            QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(cell, Qt::Key_Return);
            QCoreApplication::processEvents();   // the view takes the cell once the key is handled
            // value(0) gives an empty string when no box appeared, so the comparison then fails
            // instead of reading past the end of the list.
            QCOMPARE(prompt.texts().value(0), S("单位名称：") + reason);
        } else {
            // The dialog works on a dataset passed by pointer, so the list is declared before it
            // and outlives it.
            DataSet list;
            list.setSql(QStringLiteral("SELECT * FROM J_JianDingDanWei"));
            list.setUpdateTable(QStringLiteral("J_JianDingDanWei"), QStringLiteral("BianHao"), true);
            list.open();
            TAdd_Choose_JianDingDanWei_Form d(&list);
            QVERIFY(activate(&d));
            QLineEdit *name = child<QLineEdit>(&d, "cxDBTxt_Name");
            QTest::keyClicks(name, QStringLiteral("x"));
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
            button(&d, "RzBt_Ok")->click();
            QCOMPARE(prompt.texts(), QStringList{S("单位名称：") + reason});
            // The refusal must leave the box as it was: the typed "x" followed by the whole pasted
            // text, unstorable character included.
            QCOMPARE(name->text(), QStringLiteral("x") + text);
        }
        // The table starts empty in this test, so 0 holds for both boxes if neither text got
        // through, not even in a shortened form.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM J_JianDingDanWei")), 0);
    }
};

// Supplies a main() with a QApplication, which the widgets and the clipboard need. The moc file is
// included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFailedWrites)
#include "tst_failedwrites.moc"
