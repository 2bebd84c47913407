/*
 * Drives the real main window, its login dialog and its start-up against temporary folders and
 * test databases, then checks widgets, message texts, files and table rows. Dialogs and boxes that
 * would block are answered by a ScriptedPrompt, which has to be given its answers before the call
 * that opens them and which records what was shown for the comparison afterwards. The base folder,
 * the open database, the current account and the registered openers are shared by the whole
 * process, so tests set or reset what they depend on. Tests of the start-up choose the base
 * folder, write a settings file if the case needs one and then call startUp; the others mostly
 * open a TestDb and call ShowLogin directly.
 */
#include "ScriptedPrompt.h"
#include "core/Gbk.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "admin/ABOUT_Frm.h"
#include "admin/Login_Frm.h"
#include "admin/Sys_UIConfigure_Frm.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/Des.h"
#include "core/IniFile.h"
#include "core/PasswordHash.h"
#include "core/Scramble.h"
#include "data/ConnectionConfig.h"
#include "data/Sql.h"
#include "core/AppDirs.h"
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolBar>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Attempt = std::pair<QString, QString>;

// Drives the real login dialog: types each account/password pair and presses 登 录 while the
// dialog stays open.
ScriptedPrompt::DialogHandler login(QList<Attempt> attempts)
{
    // The list is captured by value because the handler runs later, when the dialog opens, and the
    // braced list at the call is gone by then.
    return [attempts](QDialog *d) {
        for (const Attempt &a : attempts) {
            // A good login closes the dialog, so the pairs after it are never typed; the same
            // holds once the dialog has closed itself after too many wrong attempts.
            if (!d->isVisible())
                break;
            // The account is typed as text and not picked from the list, so names that no row
            // holds, or that differ from a listed one in case, can be tried too.
            d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(a.first);
            d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(a.second);
            d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
        }
        return d->result();
    };
}

// Writes the password exactly as given, without hashing it, so a caller can store an old-style
// value (ScramblePassword output or an empty string) and watch what the login does with it. The
// account doubles as the user name. Ids start at 2 in the callers, because a new database already
// holds Admin as user 1.
void addUser(int id, const QString &account, const QString &pass, int state, const QList<int> &privileges)
{
    Sql::execute(QStringLiteral("INSERT INTO Sys_Users (UserID, UserZhangHao, UserName, UserPass, UserState, ChangPass) "
                                "VALUES (:id, :a, :a2, :p, :s, :c)"),
                 {{":id", id}, {":a", account}, {":a2", account}, {":p", pass}, {":s", state}, {":c", false}});
    // Each privilege is one row that ties its id to the user id; an empty list leaves the account
    // without any.
    for (int p : privileges)
        Sql::execute(QStringLiteral("INSERT INTO Staff_Privilege (PARTY_ROLE_ID, PRIVILEGE_ID) VALUES (:u, :p)"),
                     {{":u", id}, {":p", p}});
}

// Looks for the name first among the menus, then among the menu items, then among all child
// actions, which is how the toolbar buttons with BarBt_ names are found. For a menu the answer is
// the state of its menuAction, which is what greys out the entry in the menu bar.
bool enabled(TForm_Main &w, const QString &name)
{
    if (QMenu *m = w.menu(name))
        return m->menuAction()->isEnabled();
    QAction *a = w.action(name);
    if (!a)
        a = w.findChild<QAction *>(name);
    // Ends the run at once. Returning false instead would let a misspelt name pass every check
    // that an item is disabled.
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a->isEnabled();
}

// Every menu target gets a stand-in opener, so that only privileges decide the states.
void registerStandIns()
{
    // Targets that have an opener keep it. The added ones do nothing when called and stay
    // registered for the tests that follow, so a test about missing openers has to run before
    // this.
    for (const auto &item : TForm_Main::itemTable())
        if (!Openers::has(item.target))
            Openers::add(item.target, [](TForm_Main *) {});
}
}

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row and reads its columns by name
// with QFETCH. QVERIFY and QCOMPARE return from the running function when they fail, so the lines
// below them, clean-up included, are skipped then.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the main windows made below find the real
    // openers registered.
    void initTestCase() { Openers::registerAll(); }

    // The real start-up on a fresh base folder: the database is made, the login dialog opens by
    // itself, Admin logs in with the empty password and the window shows who is working.
    void startUpAndLogin()
    {
        // Declared before the window so that it is destroyed after it: the folder with the
        // database and the log must outlast everything that uses them.
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        ScriptedPrompt prompt;
        // The answer is loaded before show(), since the login dialog opens without a further call
        // from the test.
        prompt.dialog(login({{QStringLiteral("Admin"), QString()}}));
        {
            // The inner scope destroys the window before Db::close(), so no widget is left that
            // could still use the connection.
            TForm_Main w;
            QVERIFY(w.startUp());
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Data/tessaly.db"))));
            QSignalSpy done(&w, &TForm_Main::firstLoginDone);
            w.show();
            // wait() counts only a signal that arrives while it runs the event loop. The login
            // therefore has to start from the event loop after show() has returned, not inside
            // show().
            QVERIFY(done.wait(5000));
            QCOMPARE(done.first().first().toBool(), true);
            QCOMPARE(prompt.calls.first().text, QStringLiteral("TLogin_Form"));
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel_Operator"))->text(), QStringLiteral("操作员：Admin"));
            QCOMPARE(CurrentZhangHao(), QStringLiteral("Admin"));
            QCOMPARE(CurCaoZuoYuan.UserID, 1);
            QVERIFY(enabled(w, QStringLiteral("N_XiTongGuanLi")));
            QVERIFY(enabled(w, QStringLiteral("N_UIConfigure")));
            // From a good login on, closing asks first; the close checks at the end of this scope
            // rely on it.
            QVERIFY(w.confirmExit());
            QVERIFY(AllowEdit);
            // An item whose window is not built yet stays disabled, whatever the account holds.
            for (const auto &item : TForm_Main::itemTable()) {
                // These three targets are exempt from the rule that an item without an opener is
                // disabled; the check for N_ChangeBackground below confirms it for one of them.
                const bool ownAction = item.target == QLatin1String("ReLogin") || item.target == QLatin1String("Exit")
                                       || item.target == QLatin1String("ChangeBackground");
                if (!ownAction && !Openers::has(item.target))
                    QVERIFY2(!enabled(w, item.name), qPrintable(item.name));
            }
            QVERIFY(enabled(w, QStringLiteral("N_ChangeBackground")));
            QVERIFY(w.findChild<QLabel *>(QStringLiteral("ImageMain")));
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabSoftName"))->text(), QStringLiteral("Tessaly V6.5"));
            // isHidden() looks at the label's own state, so a parent that happens to be invisible
            // cannot satisfy this check the way a test of isVisible() could.
            QVERIFY(w.findChild<QLabel *>(QStringLiteral("LabCompanyName"))->isHidden());
            // Month and day have no leading zero while the time always has two digits: "2025年3月5日
            // 08:05:09" matches, "2025年3月5日 8:05:09" does not.
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}年\\d{1,2}月\\d{1,2}日 \\d\\d:\\d\\d:\\d\\d$"))
                        .match(w.findChild<QLabel *>(QStringLiteral("StatusPanel_Clock"))->text()).hasMatch());
            // The empty legacy password was replaced by a hash at this first good login.
            QVERIFY(PasswordHash::isHash(Sql::scalar(QStringLiteral("SELECT UserPass FROM Sys_Users WHERE UserID = 1")).toString()));

            // Closing asks once a user is logged in; Cancel keeps the window.
            prompt.form(false);
            QVERIFY(!w.close());
            QCOMPARE(prompt.lastText(), QStringLiteral("确认退出系统？"));
            prompt.form(true);
            QVERIFY(w.close());
        }
        Db::close();
    }

    // A window that keeps itself open (a save the user asked for failed) keeps the application
    // open too, question or not; once it lets go the main window closes.
    void closeWaitsForChildren_data()
    {
        QTest::addColumn<bool>("confirmExit");
        QTest::newRow("no question") << false;
        QTest::newRow("question answered OK") << true;
    }
    void closeWaitsForChildren()
    {
        QFETCH(bool, confirmExit);
        TestDb db;
        QVERIFY(db.ok());
        // A child window whose close can be refused or allowed from outside. Ignoring the close
        // event makes close() return false and leaves the window where it is.
        struct Holder : QWidget {
            bool hold = true;
            void closeEvent(QCloseEvent *e) override { hold ? e->ignore() : e->accept(); }
        };
        ScriptedPrompt prompt;
        TForm_Main w;
        // Nobody logs in here, so the question is switched on or off by hand instead of by a
        // login.
        w.setConfirmExit(confirmExit);
        auto *child = new Holder;
        // The subwindow takes over the child and deletes itself when it closes, and the child goes
        // with it. The pointer is therefore valid only until the second close below.
        w.mdiArea()->addSubWindow(child)->setAttribute(Qt::WA_DeleteOnClose);
        if (confirmExit)
            prompt.form(true);
        // With the question on, its answer is OK and the close still fails, so the refusal can
        // only come from the child.
        QVERIFY(!w.close());
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // The pointer is still good: the failed close left one subwindow in the area, as just
        // checked.
        child->hold = false;
        if (confirmExit)
            prompt.form(true);
        QVERIFY(w.close());
        // Each attempt to close asks again, so two attempts with the question on give the same
        // text twice; with it off nothing is shown.
        QCOMPARE(prompt.texts(), confirmExit ? QStringList(2, QStringLiteral("确认退出系统？")) : QStringList());
        QCOMPARE(prompt.unexpected, QStringList());
    }

    void abandonedFirstLoginEndsWithoutQuestion()
    {
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        ScriptedPrompt prompt;
        // Presses the dialog's own cancel button instead of rejecting the dialog directly, so the
        // code behind the button runs as well.
        prompt.dialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("GBtn_Cancel"))->click(); return d->result(); });
        TForm_Main w;
        QVERIFY(w.startUp());
        QSignalSpy done(&w, &TForm_Main::firstLoginDone);
        w.show();
        QVERIFY(done.wait(5000));
        // The signal arrives for an abandoned login too; its argument tells the two outcomes
        // apart.
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!w.isVisible());
        // texts() leaves out the login dialog itself, so an empty list means that no message box
        // and no exit question appeared on the way out.
        QCOMPARE(prompt.texts(), QStringList());
        Db::close();
    }

    // A failed connection says only "无法连接数据库！" in the box and the daily log: no path, server,
    // database, account or password.
    void connectionFailureEnds_data()
    {
        QTest::addColumn<int>("backend");
        // The backend travels as a plain int, a type that the test table knows without further
        // registration.
        QTest::newRow("sqlite: configured file missing") << int(TestDb::Sqlite);
        QTest::newRow("postgres: no such database") << int(TestDb::Postgres);
    }
    void connectionFailureEnds()
    {
        QFETCH(int, backend);
        if (backend == TestDb::Postgres && !TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        QByteArray ini = "[DataBaseConnect]\r\n";
        // Collects every piece of the settings that must appear neither in a box nor in the log;
        // it is searched piece by piece at the end.
        QStringList secrets;
        if (backend == TestDb::Sqlite) {
            // The folder does not exist, so the database cannot be opened. Its name alone is
            // enough to notice the whole path if it were printed.
            ini += "DatabaseType=0\r\nDatabasePath=/nonexistent/hidden_folder/x.db\r\n";
            secrets << QStringLiteral("hidden_folder");
        } else {
            // Host, port and user are those of the test server, so the attempt reaches a real
            // server and fails there on the made-up database name or password.
            const ConnectionSpec pg = TestDb::pgSpec();
            // The settings file holds the password encrypted and written as hex. Both the clear
            // text and the hex go into the list, since either would give the password away.
            const QString hex = EncryptStrToHex(QStringLiteral("Pa55word!"), DesKeyString());
            // Host and port share one entry, divided by a colon: localhost and 5432 become
            // "ServerName=localhost:5432".
            ini += "DatabaseType=1\r\nServerName=" + pg.host.toUtf8() + ":" + QByteArray::number(pg.port)
                   + "\r\nDatabaseName=no_such_register\r\nUserName=" + pg.userName.toUtf8() + "\r\nPassWord="
                   + hex.toLatin1() + "\r\n";
            secrets << pg.host << QString::number(pg.port) << QStringLiteral("no_such_register") << pg.userName
                    << QStringLiteral("Pa55word!") << hex;
        }
        // The settings have to be on disk before startUp(), which reads them from the base folder.
        QFile f(dir.filePath(QStringLiteral("ConfigParam.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        ScriptedPrompt prompt;
        TForm_Main w;
        QVERIFY(!w.startUp());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("无法连接数据库！")});
        // There is one log file per day, with the date in its name: on 15 March 2025 it is
        // TessalyLog20250315.txt.
        QFile log(dir.filePath(QStringLiteral("log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is written in GBK. Without decoding, the search for the Chinese message would
        // compare different encodings and find nothing.
        const QString logged = fromGbk(log.readAll());
        QVERIFY(logged.contains(QStringLiteral("无法连接数据库！")));
        for (const QString &secret : secrets) {
            // The message was found above, so the log is known to hold this failure and the
            // absence of a secret means something.
            QVERIFY2(!logged.contains(secret), qPrintable(secret));
            for (const auto &c : prompt.calls)
                QVERIFY2(!c.text.contains(secret) && !c.title.contains(secret), qPrintable(secret));
        }
    }

    // A daily log that cannot be written shows its own box; the start-up still ends cleanly.
    void connectionFailureWithBrokenLog()
    {
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        QFile f(dir.filePath(QStringLiteral("ConfigParam.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[DataBaseConnect]\r\nDatabaseType=0\r\nDatabasePath=/nonexistent/x.db\r\n");
        f.close();
        // A folder where today's log file would go.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                           + QStringLiteral(".txt"))));
        ScriptedPrompt prompt;
        TForm_Main w;
        QVERIFY(!w.startUp());
        // The order matters: the failure is offered to the log before it is shown, so the log's
        // own box comes first. The second box still has to appear, or the user would not learn why
        // the program ends.
        QCOMPARE(prompt.texts(), (QStringList{QStringLiteral("写日志文件出错！"), QStringLiteral("无法连接数据库！")}));
    }

    // The settings file and the log are for their owner alone: new ones are made so, open ones of
    // this user are narrowed at start-up (the owner's own rights kept), another user's are left
    // as they are with one line in the log. Start-up goes on in every case, without a box.
    void privateFiles_data()
    {
        QTest::addColumn<QString>("what");   // "log", "log file" or "settings"
        QTest::addColumn<int>("before");     // mode before start-up; -1: none yet
        QTest::addColumn<bool>("others");    // owned by another user
        QTest::addColumn<int>("after");
        QTest::newRow("new log folder") << "log" << -1 << false << 0700;
        QTest::newRow("new log file") << "log file" << -1 << false << 0600;
        QTest::newRow("new settings file") << "settings" << -1 << false << 0600;
        QTest::newRow("open log folder") << "log" << 0755 << false << 0700;
        QTest::newRow("open log file") << "log file" << 0644 << false << 0600;
        QTest::newRow("open settings file") << "settings" << 0644 << false << 0600;
        // Narrowing clears the bits of group and others and leaves the owner's: 0660 & 0700 is
        // 0600.
        QTest::newRow("settings for the group") << "settings" << 0660 << false << 0600;
        // No right is added either: 0444 & 0700 is 0400, so a file its owner had made read-only
        // stays read-only.
        QTest::newRow("read-only settings") << "settings" << 0444 << false << 0400;
        QTest::newRow("private settings") << "settings" << 0600 << false << 0600;
        // For the rows with another owner the mode before and after is the same, which shows that
        // the start-up does not touch them.
        QTest::newRow("another user's log folder") << "log" << 0755 << true << 0755;
        QTest::newRow("another user's log file") << "log file" << 0644 << true << 0644;
        QTest::newRow("another user's settings") << "settings" << 0644 << true << 0644;
    }
    void privateFiles()
    {
        QFETCH(QString, what);
        QFETCH(int, before);
        QFETCH(bool, others);
        QFETCH(int, after);
        if (others && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        const QString log = dir.filePath(QStringLiteral("log"));
        const QString today = log + QStringLiteral("/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                              + QStringLiteral(".txt");
        const QString ini = dir.filePath(QStringLiteral("ConfigParam.ini"));
        // The one path whose mode and owner are compared at the end. The log of today is read back
        // in every row, whichever path is under test.
        const QString path = what == QLatin1String("log") ? log : what == QLatin1String("log file") ? today : ini;
        // A mode of -1 skips the preparation, so the program itself has to create the folder or
        // file.
        if (before >= 0) {
            if (what != QLatin1String("settings"))
                QVERIFY(QDir().mkdir(log));
            if (what != QLatin1String("log")) {
                // The block closes and flushes the file before its mode and owner are changed.
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(what == QLatin1String("settings") ? "[DataBaseConnect]\r\nDatabaseType=0\r\n"
                                                          : "2025-03-15 08:30:00\tearlier\n");
            }
            // The mode is set explicitly because the one given at creation depends on the umask of
            // whoever runs the tests.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
            // The new owner only has to differ from the user running the test. That user is root
            // here and can still write to the file or folder, so the start-up is able to add its
            // line to the log.
            if (others)
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }

        ScriptedPrompt prompt;
        {
            TForm_Main w;
            QVERIFY(w.startUp());
            // Written last on purpose: the final check looks for it at the end of the log, which
            // proves that logging still works after the modes were changed.
            WriteDailyLog(QStringLiteral("after start-up"));   // as any later entry is written
            if (what == QLatin1String("settings") && before < 0) {   // as the settings editor writes it
                IniFile settings(ini);
                QVERIFY(settings.setValue(QStringLiteral("DataBaseConnect"), QStringLiteral("DatabaseType"), QStringLiteral("0")));
                QVERIFY(settings.save());
            }
        }
        Db::close();
        QCOMPARE(prompt.texts(), QStringList());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masking with 07777 drops the file type and keeps the permission bits: a regular file
        // with st_mode 0100600 gives 0600, a folder with 040700 gives 0700.
        QCOMPARE(int(st.st_mode & 07777), after);
        // Compares two truth values: the file belongs to this user exactly when it was not given
        // away. Replacing another user's file with a new one would change the owner and fail here.
        QCOMPARE(st.st_uid == ::geteuid(), !others);

        QFile f(today);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = fromGbk(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList notes = lines.filter(QStringLiteral("权限"));
        // Narrowing the user's own files is silent; only a file or folder left as it was earns a
        // line, and just one.
        QCOMPARE(notes.size(), others ? 1 : 0);
        if (others)
            QVERIFY2(notes.first().contains(QDir::toNativeSeparators(path)), qPrintable(notes.first()));
        QVERIFY(lines.last().endsWith(QStringLiteral("\tafter start-up")));
    }

    // DatabasePath naming another program's file (or no database at all): the box says so, the
    // file stays byte for byte as it was and gets no companions.
    void foreignDatabaseFileRefused_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("another program's tables") << QByteArray("tables");
        // A version number alone must not make a file pass as the program's own, so this row adds
        // one to the foreign tables.
        QTest::newRow("tables and a version") << QByteArray("versioned");
        QTest::newRow("a text file") << QByteArray("text");
    }
    void foreignDatabaseFileRefused()
    {
        QFETCH(QByteArray, kind);
        QTemporaryDir dir;
        AppDirs::setBase(dir.path());
        const QString path = dir.filePath(QStringLiteral("other.db"));
        if (kind == "text") {
            QFile t(path);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("name,amount\n");
        } else {
            // A named connection keeps this foreign file apart from the default connection, which
            // the program itself may use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE ledger (id INTEGER PRIMARY KEY, amount REAL)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO ledger VALUES (1, 2.5)")));
            if (kind == "versioned")
                QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 3")));
            // The order of these steps counts: the query lets go of its statement, the connection
            // closes the file, and the empty handle gives up the last reference. Qt warns about
            // removing a connection that is still in use.
            q.finish();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        // Read only after the other connection has closed, so these are the final bytes and later
        // differences come from the start-up.
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        QFile f(dir.filePath(QStringLiteral("ConfigParam.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[DataBaseConnect]\r\nDatabaseType=0\r\nDatabasePath=" + path.toUtf8() + "\r\n");
        f.close();

        ScriptedPrompt prompt;
        TForm_Main w;
        QVERIFY(!w.startUp());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("无法连接数据库！\n设置的数据库文件不是Tessaly的数据库，"
                                                            "程序没有使用也没有改动它。")});
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == bytes);
        // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
        // under these endings. Finding none of them shows that the attempt left nothing behind
        // next to the file.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    // A read-only program folder that holds the settings or the data is still the one used, and
    // a box says which and why before the start-up goes on with it.
    void readOnlyProgramFolder_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("holds");   // what the program folder holds
        QTest::addColumn<bool>("programUsed");
        QTest::addColumn<bool>("told");
        QTest::newRow("writable, empty") << true << QString() << true << false;
        QTest::newRow("read-only, empty") << false << QString() << false << false;
        QTest::newRow("read-only with settings") << false << QStringLiteral("ConfigParam.ini") << true << true;
        QTest::newRow("read-only with data") << false << QStringLiteral("Data") << true << true;
    }
    void readOnlyProgramFolder()
    {
        QFETCH(bool, writable);
        QFETCH(QString, holds);
        QFETCH(bool, programUsed);
        QFETCH(bool, told);
        // Neither folder is really made read-only: choose() is told by its argument whether the
        // program folder is writable. The test thus also works for root, and the start-up can
        // create its database in either folder.
        QTemporaryDir program, elsewhere;
        if (holds == QLatin1String("Data")) {
            QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Data")));
        } else if (!holds.isEmpty()) {
            QFile f(program.filePath(holds));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[DataBaseConnect]\r\nDatabaseType=0\r\n");
        }
        // Only the path is prepared; the folder itself does not exist yet when it is handed over.
        const QString fallback = elsewhere.filePath(QStringLiteral("tessaly"));
        const QString notice = AppDirs::choose(program.path(), writable, fallback);
        // The base folder is shared by the process, and both temporary folders vanish at the end
        // of this function. The guard also runs when a check returns early, so later tests never
        // inherit a path to a deleted folder.
        const auto reset = qScopeGuard([] { AppDirs::setBase(QDir::tempPath()); });
        // An empty read-only folder is the one row that falls back to the other place. Both sides
        // are cleaned, as a different spelling of the same path would fail the comparison.
        QCOMPARE(AppDirs::base(), programUsed ? QDir::cleanPath(program.path()) : QDir::cleanPath(fallback));
        QCOMPARE(AppDirs::notice(), notice);
        // The notice is empty exactly when there is nothing to tell. Falling back from an empty
        // folder is silent; staying in one that cannot be written is not.
        QCOMPARE(notice.isEmpty(), !told);

        ScriptedPrompt prompt;
        TForm_Main w;
        QVERIFY(w.startUp());
        if (told) {
            // The box appears during startUp(), which still returns true: it informs the user and
            // does not stop the program.
            QCOMPARE(prompt.texts().size(), 1);
            QCOMPARE(prompt.texts().first(), notice);
            QVERIFY(notice.contains(QDir::toNativeSeparators(QDir::cleanPath(program.path()))));
            QVERIFY(notice.contains(QStringLiteral("不能写入")));
        } else {
            QCOMPARE(prompt.texts(), QStringList());
        }
        // The register opened is the one in the folder used.
        QVERIFY(QFile::exists(AppDirs::file(QStringLiteral("Data/tessaly.db"))));
        Db::close();
    }

    // The one-time re-hash of an old password fails and the log cannot take the reason either:
    // the log's box is shown and the login still goes through.
    void loginWhenRehashAndLogFail_data() { TestDb::addBackends(); }
    void loginWhenRehashAndLogFail()
    {
        TESSALY_OPEN_DB(db);
        // The password is stored in the old scrambled form, which makes a good login try to
        // replace it with a hash.
        addUser(2, QStringLiteral("zhang"), ScramblePassword(QStringLiteral("pw"), QString()), 0, {});
        // The trigger refuses every UPDATE on Sys_Users, while reading the row for the login still
        // works. PostgreSQL needs a function for the trigger to call; SQLite raises the error
        // inside the trigger itself.
        if (db.backend() == TestDb::Postgres) {
            Sql::execute(QStringLiteral("CREATE FUNCTION refuse_update() RETURNS trigger AS $$ BEGIN "
                                        "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            Sql::execute(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON Sys_Users "
                                        "FOR EACH ROW EXECUTE FUNCTION refuse_update()"));
        } else {
            Sql::execute(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON Sys_Users "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        // A folder where today's log file would go.
        QVERIFY(QDir().mkpath(db.baseDir() + QStringLiteral("/log/TessalyLog")
                              + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt")));
        ScriptedPrompt prompt;
        prompt.dialog(login({{QStringLiteral("zhang"), QStringLiteral("pw")}}));
        TForm_Main w;
        QVERIFY(w.ShowLogin());
        QCOMPARE(w.CurrentZhangHao(), QStringLiteral("zhang"));
        // The failed re-hash has no box of its own. The single box comes from the log, which could
        // not take the reason.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("写日志文件出错！")});
        // The old value is still in place, so the next login can check the password against it and
        // try the re-hash again.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT UserPass FROM Sys_Users WHERE UserID = 2")).toString(),
                 ScramblePassword(QStringLiteral("pw"), QString()));
    }

    void attempts_data()
    {
        QTest::addColumn<QStringList>("passwords");   // "~x": press on the suspended account
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QStringList>("texts");
        const QString wrong = QStringLiteral("密码错误！");
        const QString susp = QStringLiteral("该用户暂停使用,请与管理员联系！");
        // Three wrong passwords leave the dialog open and the fourth press may still succeed.
        QTest::newRow("three wrong, then right") << QStringList{"a", "b", "c", "pw"} << true << false
                                                 << QStringList{wrong, wrong, wrong};
        // The fourth wrong password closes the dialog, so the right one after it is never typed
        // and the list holds four messages.
        QTest::newRow("four wrong closes") << QStringList{"a", "b", "c", "d", "pw"} << false << false
                                           << QStringList{wrong, wrong, wrong, wrong};
        // Five presses, but the two on the suspended account are not counted. The three wrong
        // passwords stay below the limit of four and the dialog is still open.
        QTest::newRow("suspended presses do not count") << QStringList{"~", "~", "a", "b", "c"} << false << true
                                                        << QStringList{susp, susp, wrong, wrong, wrong};
        // An account that does not exist uses up attempts just as a wrong password does: four
        // presses close the dialog.
        QTest::newRow("unknown account counts") << QStringList{"?", "?", "?", "?"} << false << false
                                                << QStringList(4, QStringLiteral("用户名错误！"));
    }
    void attempts()
    {
        QFETCH(QStringList, passwords);
        QFETCH(bool, loggedIn);
        QFETCH(bool, stillOpen);
        QFETCH(QStringList, texts);
        TestDb db;
        QVERIFY(db.ok());
        addUser(2, QStringLiteral("zhang"), ScramblePassword(QStringLiteral("pw"), QString()), 0, {});
        // The suspended account has an empty password, yet the test types "~" into it and expects
        // the message about the suspension, so a wrong password does not hide that message.
        addUser(3, QStringLiteral("li"), QString(), 2, {});
        ScriptedPrompt prompt;
        bool open = false;
        // The captures by reference are valid because the handler runs inside ShowLogin() below,
        // while these locals still exist.
        prompt.dialog([&](QDialog *d) {
            for (const QString &p : passwords) {
                if (!d->isVisible())
                    break;
                const QString account = p == QLatin1String("~") ? QStringLiteral("li")
                                        : p == QLatin1String("?") ? QStringLiteral("nobody") : QStringLiteral("zhang");
                d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(account);
                d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(p);
                d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
            }
            open = d->isVisible();
            // A dialog that is still open has no result yet, so the handler reports it as rejected
            // and ShowLogin() returns false.
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        TForm_Main w;
        QCOMPARE(w.ShowLogin(), loggedIn);
        QCOMPARE(open, stillOpen);
        QCOMPARE(prompt.texts(), texts);
        for (const auto &c : prompt.calls)
            if (c.kind == QLatin1String("form"))
                QCOMPARE(c.formKind, 1);
    }

    // The account stays as typed: leaving the account box does not swap in a listed account that
    // differs only in case.
    void typedAccountKeepsItsCase()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedPrompt prompt;
        QString typed;
        prompt.dialog([&](QDialog *d) {
            d->activateWindow();
            // Keyboard focus exists only in an active window; without it the key presses below
            // would not move from box to box.
            if (!QTest::qWaitForWindowActive(d))
                return int(QDialog::Rejected);
            auto *user = d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"));
            auto *password = d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"));
            user->setFocus();
            // Lower case on purpose: the new database lists the account as Admin.
            QTest::keyClicks(user, QStringLiteral("admin"));
            QTest::keyClick(user, Qt::Key_Tab);
            typed = user->currentText();
            // Enter is pressed only if Tab really led to the password box. Otherwise nobody is
            // logged in and the check on ShowLogin() fails.
            if (QApplication::focusWidget() == password)
                QTest::keyClick(password, Qt::Key_Return);
            return d->result();
        });
        TForm_Main w;
        // The login finds Admin's row although the case differs, and the empty password fits it.
        QVERIFY(w.ShowLogin());
        QCOMPARE(typed, QStringLiteral("admin"));
        QCOMPARE(w.CurrentZhangHao(), QStringLiteral("admin"));
        // Keeping the typed spelling has an effect: 系统管理 opens only for the exact name "Admin".
        QVERIFY(!enabled(w, QStringLiteral("N_XiTongGuanLi")));
    }

    // The login dialog opens in the account box; Enter in the password box logs in, Enter in the
    // account box does nothing, Esc abandons.
    void loginKeys_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("stillOpen");
        // Every key is tried on both databases. The prefix takes zero as SQLite and keeps the row
        // names distinct.
        for (int b : {int(TestDb::Sqlite), int(TestDb::Postgres)}) {
            const QString be = QString::fromLatin1(b ? "postgres: " : "sqlite: ");
            QTest::newRow(qPrintable(be + "Enter in the password")) << b << "cxMaskEdit_Password" << int(Qt::Key_Return) << true << false;
            QTest::newRow(qPrintable(be + "keypad Enter in the password")) << b << "cxMaskEdit_Password" << int(Qt::Key_Enter) << true << false;
            QTest::newRow(qPrintable(be + "Enter in the account")) << b << "cxLCB_UserName" << int(Qt::Key_Return) << false << true;
            QTest::newRow(qPrintable(be + "Esc in the account")) << b << "cxLCB_UserName" << int(Qt::Key_Escape) << false << false;
        }
    }
    void loginKeys()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(bool, loggedIn);
        QFETCH(bool, stillOpen);
        TESSALY_OPEN_DB(db);
        // The current account is shared by the process. It is cleared so that the rows without a
        // login can expect it to be still empty afterwards.
        SetCurrentZhangHao(QString());
        ScriptedPrompt prompt;
        QString first;
        bool open = false;
        prompt.dialog([&](QDialog *d) {
            // If the dialog does not become active, the variable for the first box stays empty and
            // the comparison below reports it.
            if (!activate(d))
                return -1;
            first = focusedName();
            // The keys go to whatever has the focus, not to a box found by name, so the text lands
            // where a user's typing would right after the dialog opens.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Admin"));
            // One Tab leads from the account to the password, which stays empty as Admin's is.
            if (box == QLatin1String("cxMaskEdit_Password"))
                pressKey(Qt::Key_Tab);
            if (focusedName() != box)
                return -1;
            pressKey(Qt::Key(key));
            // Taken before the handler returns, since this is what tells the rows without a login
            // apart: Enter in the account leaves the dialog open, Esc closes it.
            open = d->isVisible();
            return open ? int(QDialog::Rejected) : d->result();
        });
        TForm_Main w;
        QCOMPARE(w.ShowLogin(), loggedIn);
        QCOMPARE(first, QStringLiteral("cxLCB_UserName"));
        QCOMPARE(open, stillOpen);
        // An account typed but not logged in must not become the current one.
        QCOMPARE(w.CurrentZhangHao(), loggedIn ? QStringLiteral("Admin") : QString());
        QVERIFY2(prompt.calls.size() == 1, qPrintable(prompt.texts().join('|')));   // the dialog alone
    }

    void menuStates_data()
    {
        TestDb::addBackends();
    }
    void menuStates()
    {
        TESSALY_OPEN_DB(db);
        registerStandIns();
        // The set mixes menu and item privileges: 1 with 101 and 2 with 201 switch on a menu and
        // one item each. 403 belongs to N_UIConfigure, but 系统管理 is closed to every account except
        // Admin, so that item must stay off in spite of it.
        addUser(2, QStringLiteral("Meter"), QString(), 0, {1, 101, 2, 201, 4, 403});
        TForm_Main w;
        QVERIFY(!enabled(w, QStringLiteral("N_JiChuXinXi")));   // nothing before a login
        QVERIFY(enabled(w, QStringLiteral("N_ReLogin")));

        // One login with the names that must be enabled after it and those that must not.
        struct Case { QString account; QStringList on; QStringList off; };
        const QList<Case> cases = {
            {QStringLiteral("Meter"),
             {"N_JiChuXinXi", "N_SheBeiMingCheng", "N_BaoYangFangShi", "N_YeWuTaiZhang", "N_YiQiSheBeiTaiZhang",
              "BarBt_YiQiSheBeiTaiZhang", "N_ZhengShu", "N_About", "N_ChangePass"},
             {"N_SheBeiZhuangTai", "N_ChuRuKuDengJi", "BarBt_ChuRuKuDengJi", "N_ZongHeChaXun", "N_ShiYongFeiYong",
              "BarBt_YiQiSheBeiChaXun", "N_XiTongGuanLi", "N_UserManager", "N_UIConfigure"}},
            // The account compares without case for privileges, but 系统管理 wants exactly "Admin".
            {QStringLiteral("admin"), {"N_JiChuXinXi", "N_ZongHeChaXun", "N_YiQiSheBeiChaXun"},
             {"N_XiTongGuanLi", "N_UserManager", "N_Backup"}},
            {QStringLiteral("Admin"), {"N_XiTongGuanLi", "N_UserManager", "N_Backup", "N_UIConfigure", "N_WakenConfig"}, {}},
        };
        // All logins use the same window, from few rights to many. Each has to replace the states
        // left by the one before, not merely add to them.
        for (const Case &c : cases) {
            ScriptedPrompt prompt;
            prompt.dialog(login({{c.account, QString()}}));
            QVERIFY2(w.ShowLogin(), qPrintable(c.account));
            QCOMPARE(w.CurrentZhangHao(), c.account);
            for (const QString &n : c.on)
                QVERIFY2(enabled(w, n), qPrintable(c.account + QStringLiteral(": ") + n));
            for (const QString &n : c.off)
                QVERIFY2(!enabled(w, n), qPrintable(c.account + QStringLiteral(": ") + n));
        }
        // An abandoned re-login changes nothing.
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) { d->reject(); return d->result(); });
        QVERIFY(!w.ShowLogin());
        QCOMPARE(w.CurrentZhangHao(), QStringLiteral("Admin"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("StatusPanel_Operator"))->text(), QStringLiteral("操作员：Admin"));
        QVERIFY(enabled(w, QStringLiteral("N_XiTongGuanLi")));
    }

    void menuTableComplete()
    {
        const auto &items = TForm_Main::itemTable();
        QCOMPARE(items.size(), 56);
        QSet<QString> names;
        for (const auto &i : items)
            names.insert(i.name);
        // Menus and items are looked up by name, so a name used twice would make one of the two
        // entries unreachable.
        QCOMPARE(names.size(), items.size());
        TestDb db;
        TForm_Main w;
        QStringList toolbar;
        // Separators become "|", so one string checks the order, the texts and the grouping of the
        // buttons together.
        for (QAction *a : w.findChild<QToolBar *>(QStringLiteral("Bar_Tool"))->actions())
            toolbar << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(toolbar.join(QLatin1Char(' ')),
                 QStringLiteral("仪器台帐 仪器查询 | 出入库登记 扫描条码入库 | 文件管理 | 仪器提醒 核查提醒 保养提醒 报修记录"));
        // Every privilege the menu tests exists in a new database.
        for (const auto &i : items)
            if (i.privilege > 0)
                QVERIFY2(Sql::scalar(QStringLiteral("SELECT Privilege_Id FROM Privilege WHERE Privilege_Id = :p"),
                                     {{":p", i.privilege}}).isValid(), qPrintable(QString::number(i.privilege)));
    }

    // Every menu and item of the menu bar: its place, its separator and what switches it off.
    // An empty item is the menu itself; its rule also switches off all its items.
    void menuItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("rule");   // a privilege id, "none", "Admin" or "ChangPass"
        QTest::addColumn<bool>("groupStart");
        QTest::addColumn<QString>("toolbar");
        // The texts are plain UTF-8 literals and are converted with fromUtf8 when the rows are
        // added.
        struct R { const char *menu, *item, *rule; bool group; const char *toolbar; };
        // As an example, the row for 仪器设备台帐 says: it stands in 业务台帐 with no separator right before
        // it, goes off when privilege 201 is taken away, and has a toolbar button labelled 仪器台帐
        // that goes off with it. Changing a menu entry in the program means changing its row here.
        const R rows[] = {
            {"登录", "", "none", false, ""},
            {"登录", "重新登录", "none", false, ""},
            {"登录", "更改密码", "ChangPass", false, ""},
            {"登录", "退出系统", "none", true, ""},
            {"基础信息", "", "1", false, ""},
            {"基础信息", "仪器名称", "101", false, ""},
            {"基础信息", "仪器状态", "102", false, ""},
            {"基础信息", "仪器等级", "103", false, ""},
            {"基础信息", "仪器品牌", "104", false, ""},
            {"基础信息", "仪器精度", "105", false, ""},
            {"基础信息", "保养类型", "none", false, ""},
            {"基础信息", "检定要求", "none", false, ""},
            {"基础信息", "管理部门", "106", true, ""},
            {"基础信息", "使用部门", "107", false, ""},
            {"基础信息", "检定单位", "108", false, ""},
            {"基础信息", "生产厂家", "109", false, ""},
            {"基础信息", "人员管理", "110", true, ""},
            {"基础信息", "仪器类别", "none", false, ""},
            {"基础信息", "存放位置", "none", false, ""},
            {"基础信息", "销售单位", "none", false, ""},
            {"基础信息", "使用位置", "none", false, ""},
            {"基础信息", "工具状态", "none", false, ""},
            {"基础信息", "工具名称", "none", false, ""},
            {"业务台帐", "", "2", false, ""},
            {"业务台帐", "仪器设备台帐", "201", false, "仪器台帐"},
            {"业务台帐", "出入库登记表", "204", false, "出入库登记"},
            {"业务台帐", "扫描条码入库", "210", false, "扫描条码入库"},
            {"业务台帐", "文件管理", "205", false, "文件管理"},
            {"业务台帐", "仪器提醒", "206", true, "仪器提醒"},
            {"业务台帐", "核查提醒", "207", false, "核查提醒"},
            {"业务台帐", "保养提醒", "208", false, "保养提醒"},
            {"业务台帐", "仪器设备报修记录", "209", false, "报修记录"},
            {"业务台帐", "仪器借用", "none", false, ""},
            {"业务台帐", "工具台帐", "none", false, ""},
            {"业务台帐", "夹具台帐", "none", false, ""},
            {"综合查询", "", "3", false, ""},
            {"综合查询", "仪器设备查询", "301", false, "仪器查询"},
            {"综合查询", "检定费用汇总表", "302", false, ""},
            {"综合查询", "维修费用汇总表", "303", false, ""},
            {"综合查询", "检定记录汇总台账", "304", true, ""},
            {"综合查询", "使用记录汇总台帐", "305", false, ""},
            {"综合查询", "维修记录汇总台帐", "306", false, ""},
            {"综合查询", "保养记录汇总台帐", "307", false, ""},
            {"综合查询", "固定资产折旧台帐", "308", true, ""},
            {"综合查询", "使用费用汇总表", "none", false, ""},
            {"综合查询", "工具查询", "none", false, ""},
            {"综合查询", "夹具查询", "none", false, ""},
            {"证书管理", "", "none", false, ""},
            {"证书管理", "证书管理", "none", false, ""},
            {"证书管理", "证书提醒", "none", false, ""},
            {"标准管理", "", "none", false, ""},
            {"标准管理", "标准管理", "none", false, ""},
            {"标准管理", "标准提醒", "none", false, ""},
            {"系统管理", "", "Admin", false, ""},
            {"系统管理", "用户管理", "Admin", false, ""},
            {"系统管理", "备份数据", "404", true, ""},
            {"系统管理", "还原数据", "405", false, ""},
            {"系统管理", "界面配置", "403", true, ""},
            {"系统管理", "更换背景", "none", false, ""},
            {"系统管理", "提醒配置", "402", false, ""},
            {"系统管理", "操作日志", "none", false, ""},
            {"系统管理", "配置参数", "none", false, ""},
            {"帮助", "", "none", false, ""},
            {"帮助", "版本信息", "none", false, ""},
        };
        // Menu and item together name the row, as 证书管理 and 标准管理 are each both a menu and an item
        // in it. A row for the menu itself ends in the slash.
        for (const R &r : rows)
            QTest::newRow(qPrintable(QString::fromUtf8(r.menu) + QLatin1Char('/') + QString::fromUtf8(r.item)))
                << QString::fromUtf8(r.menu) << QString::fromUtf8(r.item) << QString::fromUtf8(r.rule) << r.group
                << QString::fromUtf8(r.toolbar);
    }
    void menuItems()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, rule);
        QFETCH(bool, groupStart);
        QFETCH(QString, toolbar);
        // Each row gets its own database, because the steps below delete privileges or change the
        // user.
        TestDb db;
        QVERIFY(db.ok());
        // With an opener behind every item and Admin logged in, everything starts enabled; the
        // test then takes away one thing and sees what goes off.
        registerStandIns();
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(login({{QStringLiteral("Admin"), QString()}}));
        QVERIFY(w.ShowLogin());

        QMenu *m = nullptr;
        for (QAction *a : w.menuBar()->actions())
            if (a->text() == menu)
                m = a->menu();
        QVERIFY(m);
        const QList<QAction *> items = m->actions();
        // Without an item text the menu's own action is the one under test.
        QAction *target = m->menuAction();
        if (!item.isEmpty()) {
            target = nullptr;
            // Stops at the first item with this text and looks at the action right before it. The
            // test for i > 0 keeps the first item from reading in front of the list; it can never
            // start a group.
            for (int i = 0; i < items.size() && !target; ++i)
                if (items[i]->text() == item) {
                    target = items[i];
                    QCOMPARE(i > 0 && items[i - 1]->isSeparator(), groupStart);
                }
            QVERIFY(target);
        }
        QAction *button = nullptr;
        if (!toolbar.isEmpty()) {
            for (QAction *a : w.findChild<QToolBar *>(QStringLiteral("Bar_Tool"))->actions())
                if (a->text() == toolbar)
                    button = a;
            QVERIFY(button);
        }
        // Being enabled beforehand is what gives the later check its meaning: an item that was
        // never on would pass it for any rule.
        QVERIFY(target->isEnabled());
        if (button)
            QVERIFY(button->isEnabled());

        bool numeric = false;
        // toInt() sets the flag to false for words such as "none", so only real ids take the
        // branch that deletes a privilege.
        const int id = rule.toInt(&numeric);
        // Everything but the three menu privileges is deleted, 4 included. Items of 系统管理 marked
        // "none" therefore have to stay on through the account name alone.
        if (rule == QLatin1String("none")) {
            // Only the menus' own privileges are left: the item needs none.
            Sql::execute(QStringLiteral("DELETE FROM Staff_Privilege WHERE PRIVILEGE_ID NOT IN (1, 2, 3)"));
            // Works out the states again from the database for the user who is logged in, without
            // a new login.
            w.updateMenuStates();
            QVERIFY(target->isEnabled());
            return;
        }
        if (numeric) {
            Sql::execute(QStringLiteral("DELETE FROM Staff_Privilege WHERE PRIVILEGE_ID = :p"), {{":p", id}});
            w.updateMenuStates();
        } else {
            // These two rules are tested through a second login, either with the flag now set on
            // Admin's row or under the other spelling of the name.
            if (rule == QLatin1String("ChangPass"))
                Sql::execute(QStringLiteral("UPDATE Sys_Users SET ChangPass = :c WHERE UserID = 1"), {{":c", true}});
            // "admin" holds every privilege of Admin, but 系统管理 wants the exact name.
            prompt.dialog(login({{rule == QLatin1String("Admin") ? QStringLiteral("admin") : QStringLiteral("Admin"), QString()}}));
            QVERIFY(w.ShowLogin());
        }
        QVERIFY(!target->isEnabled());
        if (button)
            QVERIFY(!button->isEnabled());
        // A menu row also covers every item of that menu; separators are left out, as they are no
        // commands.
        if (item.isEmpty())
            for (QAction *a : items)
                QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->text()));
    }

    void hasPrivilegeBeforeLogin()
    {
        TestDb db;
        // An empty account stands for nobody being logged in and must hold no privilege, even one
        // that Admin has.
        SetCurrentZhangHao(QString());
        QVERIFY(!HasPrivilege(1));
        SetCurrentZhangHao(QStringLiteral("Admin"));
        QVERIFY(HasPrivilege(1));
        // Leaves no account behind for the tests that follow.
        SetCurrentZhangHao(QString());
    }

    // Accounts that differ only in case are separate users: each has its own privileges, and the
    // login and the privilege test take the same row.
    void hasPrivilegeOfTheLoginRow_data() { TestDb::addBackends(); }
    void hasPrivilegeOfTheLoginRow()
    {
        TESSALY_OPEN_DB(db);
        // A second row that differs from Admin only in case and holds just privilege 2, so
        // privilege 1 shows which of the two rows was taken.
        addUser(2, QStringLiteral("admin"), QString(), 0, {2});
        // An exact match wins: "admin" gets its own row and lacks privilege 1. "ADMIN" has no row
        // of its own and is expected to get Admin's rights; "nobody" matches nothing and has none.
        const struct { const char *account; bool has1, has2; } cases[] = {
            {"Admin", true, true}, {"admin", false, true}, {"ADMIN", true, true}, {"nobody", false, false}};
        for (const auto &c : cases) {
            SetCurrentZhangHao(QString::fromLatin1(c.account));
            QVERIFY2(HasPrivilege(1) == c.has1, c.account);
            QVERIFY2(HasPrivilege(2) == c.has2, c.account);
        }
        SetCurrentZhangHao(QString());
    }

    void backgroundPicture_data() { TestDb::addBackends(); }
    void backgroundPicture()
    {
        TESSALY_OPEN_DB(db);
        // The unusual size is how the picture is recognised later on the main window's label.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString src = db.baseDir() + QStringLiteral("/source/bild.bmp");
        QDir().mkpath(db.baseDir() + QStringLiteral("/source"));
        QVERIFY(img.save(src));
        QFile f(src);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();

        ScriptedPrompt prompt;
        // Answers the file dialog that ChangeBackground() opens with this path.
        prompt.file(src);
        TForm_Main w;
        w.ChangeBackground();   // an empty S_UIConfigure gets its first row
        Sql q;
        q.exec(QStringLiteral("SELECT BackgroundPicture, FileName FROM S_UIConfigure ORDER BY ID"));
        QVERIFY(q.next());
        // The picture is stored as the bytes of the file, not as a picture encoded anew, so it can
        // be compared exactly.
        QCOMPARE(q.value(0).toByteArray(), bytes);
        QCOMPARE(q.value(1).toString(), QStringLiteral("bild.bmp"));
        // Besides the row in the database, a copy under the same name goes to the temppic folder.
        QFile written(db.baseDir() + QStringLiteral("/temppic/bild.bmp"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ImageMain"))->pixmap().size(), QSize(40, 30));

        // An empty path is what a cancelled file dialog gives back.
        prompt.file(QString());   // cancelled: nothing changes
        w.ChangeBackground();
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT COUNT(*) FROM S_UIConfigure")).toInt(), 1);

        // With a second row the picture still goes to the first by ID.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, FileName) VALUES ('second', 'keep.bmp')"));
        const QString other = db.baseDir() + QStringLiteral("/source/zweites.bmp");
        // The same picture under another name: only FileName can show which row was changed.
        QVERIFY(QFile::copy(src, other));
        prompt.file(other);
        w.ChangeBackground();
        // Both rows are in the result and scalar() takes the first, so ORDER BY ID decides which
        // one is read.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT FileName FROM S_UIConfigure ORDER BY ID")).toString(), QStringLiteral("zweites.bmp"));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT FileName FROM S_UIConfigure WHERE CompanyName = 'second'")).toString(),
                 QStringLiteral("keep.bmp"));
    }

    void uiConfigure_data() { TestDb::addBackends(); }
    void uiConfigure()
    {
        TESSALY_OPEN_DB(db);
        // Two rows: the first by ID holds the settings.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, SoftName) VALUES ('first', 'a')"));
        // The SoftName values 'a' and 'b' serve as marks: they still tell the rows apart after the
        // company name of one has changed.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, SoftName) VALUES ('second', 'b')"));
        ScriptedPrompt prompt;
        prompt.dialog([](QDialog *d) {
            auto *c = d->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_CompanyName"));
            // QCOMPARE contains a bare return, which a lambda that returns an int cannot hold, so
            // it sits in a small one without a result. A mismatch is recorded and the handler goes
            // on to press the button.
            [&] { QCOMPARE(c->toPlainText(), QStringLiteral("first")); }();
            c->setPlainText(QString(250, QChar(0x8BA1)));   // longer than the column
            d->findChild<QPushButton *>(QStringLiteral("RzBt_Save"))->click();
            return d->result();
        });
        QVERIFY(ShowUIConfigure(nullptr));
        // Of the 250 characters typed, 200 are kept. The limit counts characters, not bytes, as
        // each of these takes three bytes in UTF-8.
        QCOMPARE(ConfiguredCompanyName(), QString(200, QChar(0x8BA1)));
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT CompanyName FROM S_UIConfigure WHERE SoftName = 'b'")).toString(),
                 QStringLiteral("second"));

        // Changes the other field and cancels: the typed text must not reach the database.
        prompt.dialog([](QDialog *d) {
            d->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_SoftName"))->setPlainText(QStringLiteral("typed"));
            d->findChild<QPushButton *>(QStringLiteral("RzBt_Cancel"))->click();
            return d->result();
        });
        QVERIFY(!ShowUIConfigure(nullptr));
        // The first row still has the value it was inserted with, so neither the earlier save nor
        // the cancelled edit changed it.
        QCOMPARE(Sql::scalar(QStringLiteral("SELECT SoftName FROM S_UIConfigure ORDER BY ID")).toString(), QStringLiteral("a"));
    }

    void aboutBox()
    {
        Tfrm_about about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于 Tessaly"));
        // The figure is grouped in thousands: "1,234,567 KB" matches, "1234567 KB" does not,
        // because a group has at most three digits.
        QVERIFY(QRegularExpression(QStringLiteral("^可用内存：\\d{1,3}(,\\d{3})* KB$"))
                    .match(about.findChild<QLabel *>(QStringLiteral("Lab_Memory"))->text()).hasMatch());
        // The line break belongs to the check: the system's name stands alone on the first line
        // and more may follow below it.
        QVERIFY(about.findChild<QLabel *>(QStringLiteral("Lab_OS"))->text().startsWith(QStringLiteral("操作系统：Linux\n")));
    }
};

// Creates the application object and runs all slots of the class. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
