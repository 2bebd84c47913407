/*
 * Operates the connection settings editor as a user would, from the main window's menu, and checks
 * the settings file, the log, the boxes and the open connection afterwards. A test sets up a
 * TestDb, in some cases writes a settings file, logs in through a queued handler and lets fromMenu
 * queue another for the editor. Handlers have to be queued before the action that opens their
 * dialog, because that action returns only when the dialog is closed. Much of what a handler sees
 * goes into local variables that are compared after the dialog has gone. The tests share the
 * process-wide connection Db::main() and the PGHOST setting made in initTestCase.
 */
#include "FakeNetBrowser.h"
#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "config/FrmNet.h"
#include "config/Sys_Config_Frm.h"
#include "core/AppDirs.h"
#include "core/Des.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "data/ConnectionConfig.h"
#include "data/Sql.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Worked out at each call, so it follows the base folder in force at that moment.
QString configFile() { return AppDirs::file(QStringLiteral("ConfigParam.ini")); }

// Gives the raw bytes, so that line endings count in comparisons. A missing file looks the same as
// an empty one.
QByteArray readConfig()
{
    QFile f(configFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Accepts both line endings and drops blank lines, for comparisons where the keys and their order
// matter but the spacing between sections does not.
QStringList configLines()
{
    QStringList out;
    for (const QString &l : QString::fromUtf8(readConfig()).split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

// The file is flushed and closed when f goes out of scope, so the text is on disk before the
// caller opens the editor. A failed QVERIFY leaves this helper and marks the test as failed, but
// the caller goes on.
void writeConfig(const QByteArray &text)
{
    QFile f(configFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Returns the text of the log, not its path; empty when there is no log for the day.
QString todaysLog()
{
    QFile f(AppDirs::file(QStringLiteral("log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                          + QStringLiteral(".txt")));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}

// Replaces the content through mouse and key events instead of setText, so that the editor sees
// the same edits and signals as from a user. The old text is selected and deleted first, since
// keyClicks would add to it.
void typeInto(QLineEdit *e, const QString &text)
{
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

QLineEdit *edit(QDialog *d, const char *name) { return child<QLineEdit>(d, name); }
QComboBox *combo(QDialog *d, const char *name) { return child<QComboBox>(d, name); }
// The box a whole-number edit types into.
QLineEdit *numberBox(QDialog *d, const char *name) { return child<QSpinBox>(d, name)->findChild<QLineEdit *>(); }
// Gives the text as displayed, with its thousands separator, where the spin box's value would hide
// the formatting.
QString numberText(QDialog *d, const char *name) { return numberBox(d, name)->text(); }

// Enabled state of path, server, database name and account, in that order.
QList<bool> enabledBoxes(QDialog *d)
{
    return {edit(d, "DatabasePath")->isEnabled(), edit(d, "ServerName")->isEnabled(), combo(d, "DatabaseName")->isEnabled(),
            edit(d, "UserName")->isEnabled()};
}

// Queues a handler for the next dialog. The handler is copied into the queue because it runs after
// this function has returned; what it captures by reference must still exist then.
void drive(ScriptedPrompt &prompt, const std::function<void(QDialog *)> &handler)
{
    prompt.dialog([handler](QDialog *d) {
        // The handler is skipped if the dialog cannot be activated. The dialog's own result is
        // passed on, so the handler ends the dialog through its buttons.
        if (activate(d))
            handler(d);
        return d->result();
    });
}

// Opens 配置参数 from the 系统管理 menu and drives it.
void fromMenu(TForm_Main &w, ScriptedPrompt &prompt, const std::function<void(QDialog *)> &handler)
{
    // Must come before trigger(), which opens the editor and blocks until it is closed.
    drive(prompt, handler);
    QAction *a = w.action(QStringLiteral("N_ConfigParam"));
    QVERIFY(a->isEnabled());
    a->trigger();
}

// A child window that can refuse to close. hold decides the answer, and asked counts the requests
// whether they are refused or granted.
struct Holder : QWidget {
    bool hold = true;
    int asked = 0;
    void closeEvent(QCloseEvent *e) override
    {
        ++asked;
        hold ? e->ignore() : e->accept();
    }
};

// Appends a random 32-bit number as eight hex digits with leading zeros, so 255 would give
// stem_000000ff. It keeps runs on the same server from using one database name.
QString uniqueName(const QString &stem)
{
    return stem + QStringLiteral("_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}
}

class TestConfigParam : public QObject {
    Q_OBJECT
    QByteArray m_pghost;

private slots:
    void initTestCase()
    {
        Openers::registerAll();
        m_pghost = qgetenv("PGHOST");
        // The PostgreSQL client library takes a PGHOST that starts with a slash as a socket
        // folder. With one that does not exist, a connection without a host cannot reach a server
        // that happens to run on this machine.
        qputenv("PGHOST", "/nonexistent-socket-folder");
    }
    void cleanupTestCase()
    {
        // qgetenv gives a null array for a variable that was not set, which differs from one set
        // to an empty text, so the old state is restored exactly.
        if (m_pghost.isNull())
            qunsetenv("PGHOST");
        else
            qputenv("PGHOST", m_pghost);
    }

    // No settings file: the editor opens on SQLite with empty boxes; the path comes from the file
    // dialog, the check refuses a blank one; saving creates the file with the keys that changed,
    // AutoStartService and the reminder keys, and the connection is opened on the chosen file.
    void noFile()
    {
        TestDb db;
        QVERIFY(db.ok());
        const QString path = db.spec().sqlitePath;
        TForm_Main w;
        ScriptedPrompt prompt;
        // The login handler is queued first because ShowLogin opens its dialog at once.
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QStringList types;
        QList<bool> enabled;
        QStringList shown;
        fromMenu(w, prompt, [&](QDialog *d) {
            QCOMPARE(d->objectName(), S("TConfigParam_Form"));
            QCOMPARE(d->windowTitle(), S("配置参数"));
            for (int i = 0; i < combo(d, "DatabaseType")->count(); ++i)
                types << combo(d, "DatabaseType")->itemText(i);
            enabled = enabledBoxes(d);
            shown = QStringList{combo(d, "DatabaseType")->currentText(), edit(d, "DatabasePath")->text(), edit(d, "ServerName")->text(),
                                combo(d, "DatabaseName")->currentText(), edit(d, "UserName")->text(), edit(d, "PassWord")->text(),
                                numberText(d, "WakeDays"), numberText(d, "WakeNums")};
            QVERIFY(!child<QCheckBox>(d, "RzCB_AutoStartService")->isChecked());
            // The first 确定 is clicked with a blank path: it must be refused, leave the editor open
            // and put the focus on the path box.
            click(d, "RzBt_Ok");
            QCOMPARE(focusedName(), S("DatabasePath"));
            // The file dialog's answer has to be waiting before the button is clicked.
            prompt.file(path);
            child<QToolButton>(d, "DatabasePathButton")->click();
            QCOMPARE(edit(d, "DatabasePath")->text(), path);
            typeInto(numberBox(d, "WakeDays"), QStringLiteral("1200"));
            // Leaving the box ends the edit and formats the number, so the typed 1200 becomes
            // 1,200.
            QTest::keyClick(child<QSpinBox>(d, "WakeDays"), Qt::Key_Tab);
            QCOMPARE(numberText(d, "WakeDays"), S("1,200"));
            QTest::mouseClick(child<QCheckBox>(d, "RzCB_AutoStartService"), Qt::LeftButton);
            click(d, "RzBt_Ok");
        });
        QCOMPARE(types, (QStringList{S("SQLite数据库"), S("PostgreSQL数据库")}));
        QCOMPARE(enabled, (QList<bool>{true, false, false, false}));
        QCOMPARE(shown, (QStringList{S("SQLite数据库"), {}, {}, {}, {}, {}, S("1"), S("1")}));
        // The refusal of the blank path comes first, then the success message of the second
        // attempt.
        QCOMPARE(prompt.texts(), (QStringList{S("数据库路径不能为空，请重新选择！"), S("成功配置参数！")}));
        // Looks up the recorded file dialog among the other calls, to check the filter it was
        // opened with.
        const auto files = std::find_if(prompt.calls.cbegin(), prompt.calls.cend(),
                                        [](const ScriptedPrompt::Call &c) { return c.kind == QLatin1String("openFile"); });
        QVERIFY(files != prompt.calls.cend());
        QCOMPARE(files->text, S("*.db (*.db)"));
        // The order of the lines counts. The days are stored as 1200 without the separator,
        // WakeNums is written although nobody touched it, and the boxes left empty add no keys.
        QCOMPARE(configLines(), (QStringList{S("[DataBaseConnect]"), S("DatabaseType=0"), S("DatabasePath=") + path, S("[system]"),
                                             S("AutoStartService=ON"), S("WakeDays=1200"), S("WakeNums=1")}));
        // The running program takes over the new values on saving, without a restart.
        QCOMPARE(YiQiWakeDays, 1200);
        QCOMPARE(WakeNumsValue, 1);
        QVERIFY(AutoStartServiceOn);
        QVERIFY(Db::main().isOpen());
        QCOMPARE(Db::main().databaseName(), path);
    }

    // The type rule when the user switches: SQLite gets the account "Admin", PostgreSQL the
    // database "Quendal" and the account "postgres"; 取  消 writes nothing.
    void typeSwitches()
    {
        TestDb db;
        QVERIFY(db.ok());
        // The password is stored encrypted as hex, made here with the key the program uses, so the
        // editor should show it in clear as Pa55word!.
        const QByteArray ini = "[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=dbhost:5433\r\nDatabaseName=ledger\r\n"
                               "UserName=metro\r\nPassWord="
                               + EncryptStrToHex(QStringLiteral("Pa55word!"), DesKeyString()).toLatin1() + "\r\n";
        writeConfig(ini);
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QList<QStringList> seen;
        QList<QList<bool>> states;
        fromMenu(w, prompt, [&](QDialog *d) {
            // Records the box contents and enabled states. It runs three times: on opening, after
            // the change to SQLite and after the change back.
            auto look = [&] {
                seen << QStringList{combo(d, "DatabaseType")->currentText(), edit(d, "ServerName")->text(),
                                    combo(d, "DatabaseName")->currentText(), edit(d, "UserName")->text(), edit(d, "PassWord")->text()};
                states << enabledBoxes(d);
            };
            look();
            QComboBox *type = combo(d, "DatabaseType");
            // SQLite stands above PostgreSQL in the list, so Up selects it and Down returns. Keys
            // take the user's route through the combo box.
            QTest::keyClick(type, Qt::Key_Up);
            look();
            QTest::keyClick(type, Qt::Key_Down);
            look();
            click(d, "RzBt_Cancel");
        });
        QCOMPARE(seen.at(0), (QStringList{S("PostgreSQL数据库"), S("dbhost:5433"), S("ledger"), S("metro"), S("Pa55word!")}));
        // The server and database name keep their text although their boxes are now disabled; only
        // the account is replaced.
        QCOMPARE(seen.at(1), (QStringList{S("SQLite数据库"), S("dbhost:5433"), S("ledger"), S("Admin"), S("Pa55word!")}));
        // Switching back does not restore ledger and metro from the file: the two boxes get the
        // PostgreSQL defaults, while the server and password stay.
        QCOMPARE(seen.at(2), (QStringList{S("PostgreSQL数据库"), S("dbhost:5433"), S("Quendal"), S("postgres"), S("Pa55word!")}));
        QCOMPARE(states.at(0), (QList<bool>{false, true, true, true}));
        QCOMPARE(states.at(1), (QList<bool>{true, false, false, false}));
        QCOMPARE(states.at(2), (QList<bool>{false, true, true, true}));
        // Compared byte for byte, so rewriting the same values in another layout would fail too.
        QCOMPARE(readConfig(), ini);
        QCOMPARE(prompt.texts(), QStringList());
    }

    // The PostgreSQL checks in their order, each keeping the editor open on its box.
    void postgresChecks()
    {
        TestDb db;
        QVERIFY(db.ok());
        // With nothing but the type in the file, the server, database name and account start empty
        // and each check has its turn.
        writeConfig("[DataBaseConnect]\r\nDatabaseType=1\r\n");
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        QStringList focus;
        fromMenu(w, prompt, [&](QDialog *d) {
            // Each click reports the first empty box and stops there, so filling that box brings
            // up the next message: server, database name, account.
            click(d, "RzBt_Ok");
            focus << focusedName();
            typeInto(edit(d, "ServerName"), QStringLiteral("dbhost"));
            click(d, "RzBt_Ok");
            focus << focusedName();
            typeInto(combo(d, "DatabaseName")->lineEdit(), QStringLiteral("ledger"));
            click(d, "RzBt_Ok");
            focus << focusedName();
            click(d, "RzBt_Cancel");
        });
        QCOMPARE(prompt.texts(), (QStringList{S("服务器名不能为空，请重新选择！"), S("数据库名不能为空，请重新输入！"),
                                              S("用户帐号不能为空，请重新输入！")}));
        QCOMPARE(focus, (QStringList{S("ServerName"), S("DatabaseName"), S("UserName")}));
        // None of the three refused attempts may have written anything.
        QCOMPARE(readConfig(), QByteArray("[DataBaseConnect]\r\nDatabaseType=1\r\n"));
    }

    // A reconnect that fails: the file keeps what was written, the log has the error's own text
    // and then the message, the box the message; Cancel; the password is in neither.
    void failedReconnect_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite: the file is not there") << false;
        QTest::newRow("postgres: the server refuses") << true;
    }
    void failedReconnect()
    {
        QFETCH(bool, postgres);
        TestDb db;
        QVERIFY(db.ok());
        // Nothing in the test creates this folder, so the database cannot be opened there.
        const QString missing = db.baseDir() + QStringLiteral("/elsewhere/ledger.db");
        const QString password = QStringLiteral("Geheim99");
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        // Stays -1 if the handler never runs, which the check against Rejected then catches.
        int result = -1;
        prompt.dialog([&](QDialog *d) {
            activate(d);
            if (postgres) {
                // Without a settings file the editor starts on SQLite, so one step down selects
                // PostgreSQL.
                QTest::keyClick(combo(d, "DatabaseType"), Qt::Key_Down);
                typeInto(edit(d, "ServerName"), QStringLiteral("127.0.0.1:1"));   // nothing listens there
                typeInto(combo(d, "DatabaseName")->lineEdit(), QStringLiteral("ledger"));
                typeInto(edit(d, "UserName"), QStringLiteral("metro"));
            } else {
                typeInto(edit(d, "DatabasePath"), missing);
            }
            typeInto(edit(d, "PassWord"), password);
            click(d, "RzBt_Ok");
            // Read after the click to see how the editor closed by itself: a failed reconnect has
            // to end it as rejected.
            result = d->result();
            return result;
        });
        w.action(QStringLiteral("N_ConfigParam"))->trigger();
        QCOMPARE(result, int(QDialog::Rejected));
        const QString message = S("连接新配置的数据库失败，请退出重试！");
        QCOMPARE(prompt.texts(), QStringList{message});
        const QStringList logged = todaysLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Makes sure that there are two entries before the last but one is read below.
        QVERIFY(logged.size() >= 2);
        QVERIFY(logged.last().endsWith(QLatin1Char('\t') + message));
        QVERIFY(!logged.at(logged.size() - 2).endsWith(QLatin1Char('\t') + message));   // the error's own text first
        // The encrypted form is searched for as well, since it can be turned back into the
        // password with the program's key.
        const QString hex = EncryptStrToHex(password, DesKeyString());
        for (const QString &secret : {password, hex}) {
            QVERIFY(!todaysLog().contains(secret));
            for (const auto &c : prompt.calls)
                QVERIFY(!c.text.contains(secret));
        }
        // Saving comes before the reconnect, so the new values are in the file although the
        // connection failed.
        const IniFile ini(configFile());
        QCOMPARE(ini.value(S("DataBaseConnect"), S("DatabaseType")), postgres ? S("1") : S("0"));
        if (postgres)
            QCOMPARE(ini.value(S("DataBaseConnect"), S("ServerName")), S("127.0.0.1:1"));
        else
            QCOMPARE(ini.value(S("DataBaseConnect"), S("DatabasePath")), missing);
        // Decrypted before the comparison, which also shows that the file does not hold the
        // password as typed.
        QCOMPARE(DecryptHexStr(ini.value(S("DataBaseConnect"), S("PassWord")), DesKeyString()), password);
        // The former connection is not kept either: after the failure the program has no open main
        // connection.
        QVERIFY(!Db::main().isOpen());
        QVERIFY(!QFile::exists(missing));
    }

    // The windows open on the database in use are closed before a change of the connection is
    // written; one that stays open stops 确  定 with nothing written. A change of the reminder
    // days alone closes nothing.
    void childWindows_data()
    {
        QTest::addColumn<bool>("connectionChange");
        QTest::newRow("password changed") << true;
        QTest::newRow("reminder days only") << false;
    }
    void childWindows()
    {
        QFETCH(bool, connectionChange);
        TestDb db;
        QVERIFY(db.ok());
        const QByteArray ini = "[DataBaseConnect]\r\nDatabaseType=0\r\nDatabasePath=" + db.spec().sqlitePath.toUtf8() + "\r\n";
        writeConfig(ini);
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());
        auto *holder = new Holder;
        // The window is deleted once it accepts a close, which is what the QPointer below
        // observes.
        w.mdiArea()->addSubWindow(holder)->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Holder> watch(holder);
        bool stopped = false;
        fromMenu(w, prompt, [&](QDialog *d) {
            if (connectionChange)
                typeInto(edit(d, "PassWord"), QStringLiteral("x"));
            else
                typeInto(numberBox(d, "WakeDays"), QStringLiteral("7"));
            click(d, "RzBt_Ok");
            if (connectionChange) {
                // After the first 确定 three things must hold together: the editor is still open,
                // the window was asked once, and the file is unchanged. The result is kept and
                // checked after the dialog.
                stopped = d->isVisible() && holder->asked == 1 && readConfig() == ini;
                // The window now agrees to close, so the second click goes through and saves.
                holder->hold = false;
                click(d, "RzBt_Ok");
            }
        });
        QCOMPARE(prompt.texts(), QStringList{S("成功配置参数！")});
        if (connectionChange) {
            QVERIFY(stopped);
            // The deletion waits for the event loop, so the check repeats for a while instead of
            // looking once.
            QTRY_VERIFY(!watch);
        } else {
            QVERIFY(watch);
            // The window is still there in this branch, so its counter can be read: it was not
            // even asked to close.
            QCOMPARE(holder->asked, 0);
            QCOMPARE(YiQiWakeDays, 7);
        }
        QVERIFY(Db::main().isOpen());
    }

    // The settings file the wizard wrote (no section system) opens without an error with the
    // reminder boxes at 1; saved unchanged, its connection lines stay byte for byte and the
    // section system gets AutoStartService and the reminder keys.
    void wizardsFile()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        // This server is used twice: the wizard creates its database there, and the guard below
        // connects to it again to drop that database.
        const ConnectionSpec pg = TestDb::pgSpec();
        const QString name = uniqueName(QStringLiteral("tessaly_cp"));
        TestDb db;
        QVERIFY(db.ok());
        // Runs on every way out, including a failed check, so the database does not stay on the
        // server. As locals are destroyed in reverse order, the window and the prompt are gone by
        // then while db still exists.
        const auto drop = qScopeGuard([&] {
            // The main connection may be using the database that is about to be dropped, so it is
            // closed first.
            Db::close();
            QSqlDatabase admin = Db::open(pg, QStringLiteral("cp_admin"), false);
            Sql::execute(S("DROP DATABASE IF EXISTS \"") + name + S("\" WITH (FORCE)"), {}, admin);
            // Qt regards a connection as in use while a QSqlDatabase copy of it exists, so the
            // local handle is let go before the connection is closed by name.
            admin = QSqlDatabase();
            Db::close(QStringLiteral("cp_admin"));
        });
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());

        // The wizard writes the file.
        drive(prompt, [&](QDialog *d) {
            // The server box takes host and port in one text, joined by a colon.
            typeInto(d->findChild<QComboBox *>(S("RzCB_Server"))->lineEdit(), pg.host + S(":") + QString::number(pg.port));
            typeInto(edit(d, "RzEd_UserName"), pg.userName);
            typeInto(edit(d, "RzEdi_PassWord"), S("pw"));
            click(d, "RzBt_Next");
            typeInto(d->findChild<QComboBox *>(S("RzCB_Database"))->lineEdit(), name);
            prompt.button(QMessageBox::Yes);
            click(d, "RzBt_Ok");
        });
        QVERIFY(ShowSQLServerWizard(&w));
        // Keeps the wizard's exact bytes before the editor touches the file, for the comparison
        // after saving.
        const QByteArray written = readConfig();
        QVERIFY(!written.contains("[system]"));

        QStringList shown;
        // Removes the wizard's calls, so that the texts compared below are the editor's alone.
        prompt.clear();
        fromMenu(w, prompt, [&](QDialog *d) {
            shown = QStringList{combo(d, "DatabaseType")->currentText(), edit(d, "ServerName")->text(), combo(d, "DatabaseName")->currentText(),
                                edit(d, "UserName")->text(), edit(d, "PassWord")->text(), numberText(d, "WakeDays"), numberText(d, "WakeNums")};
            click(d, "RzBt_Ok");
        });
        QCOMPARE(shown, (QStringList{S("PostgreSQL数据库"), pg.host + S(":") + QString::number(pg.port), name, pg.userName, S("pw"),
                                     S("1"), S("1")}));
        QCOMPARE(prompt.texts(), QStringList{S("成功配置参数！")});
        const QByteArray after = readConfig();
        // The old content must be the unchanged beginning of the new one: nothing rewritten or
        // reordered, the new section added behind it.
        QVERIFY(after.startsWith(written));
        // Takes everything from the section header to the end, so an additional key would fail as
        // well. AutoStartService is OFF because its box was left unticked.
        QCOMPARE(configLines().mid(configLines().indexOf(S("[system]"))),
                 (QStringList{S("[system]"), S("AutoStartService=OFF"), S("WakeDays=1"), S("WakeNums=1")}));
        QCOMPARE(Db::main().databaseName(), name);
    }

    // 服务器名's button: 整个网络, the browse domains, the hosts of a domain from the network
    // browser, with the status texts while it waits; 确定 only on a host; a double click on a
    // domain does nothing, on a host it returns the name.
    void browser()
    {
        TestDb db;
        QVERIFY(db.ok());
        writeConfig("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=old-host\r\n");
        FakeNetBrowser net;
        net.otherDomains = QStringList{S("corp.example")};
        // corp.example has no entry here, so it serves as the domain without hosts.
        net.hostsByDomain.insert(S("local"), QStringList{S("alpha.local"), S("dbhost.local")});
        TForm_Main w;
        ScriptedPrompt prompt;
        prompt.dialog(loginAdmin());
        QVERIFY(w.ShowLogin());

        QStringList statusDuring;
        QStringList after;
        QString serverAfterCancel, serverAfterChoice;
        fromMenu(w, prompt, [&](QDialog *editor) {
            // Cancelled: the box keeps its text.
            drive(prompt, [&](QDialog *d) { click(d, "RzBt_Cancel"); });
            // The editor's handler is still running while the network dialog opens on top of it,
            // so that dialog's handler is queued from inside this one.
            child<QToolButton>(editor, "ServerNameButton")->click();
            serverAfterCancel = edit(editor, "ServerName")->text();

            drive(prompt, [&](QDialog *d) {
                QCOMPARE(d->objectName(), S("TNet_Form"));
                QCOMPARE(d->windowTitle(), S("选择服务器"));
                auto *tree = child<QTreeWidget>(d, "TV_Net");
                auto *status = child<QStatusBar>(d, "StatusBar1");
                QCOMPARE(focusedName(), S("TV_Net"));
                QCOMPARE(tree->topLevelItemCount(), 1);
                QTreeWidgetItem *root = tree->topLevelItem(0);
                QCOMPARE(root->text(0), S("整个网络"));
                QCOMPARE(root->data(0, TNet_Form::ImageRole).toInt(), 0);
                // Reads the status bar while the fake network call is in progress. The text is
                // empty again once the call is over, so it could not be checked later.
                net.duringCall = [&] { statusDuring << status->currentMessage(); };
                // Clicks at the item's place in the viewport, which needs the item to be visible,
                // so its parent has to be expanded by then.
                auto clickNode = [&](QTreeWidgetItem *item) {
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                };
                // Writes each child as its text and image number: domains carry 1 and hosts 2, so
                // the first domain reads local/1.
                auto nodes = [](QTreeWidgetItem *item) {
                    QStringList out;
                    for (int i = 0; i < item->childCount(); ++i)
                        out << item->child(i)->text(0) + S("/") + QString::number(item->child(i)->data(0, TNet_Form::ImageRole).toInt());
                    return out;
                };
                clickNode(root);
                after << nodes(root) << status->currentMessage();
                // Neither the root nor a domain can be chosen as the server; the button is enabled
                // further down, on a host.
                QVERIFY(!button(d, "RzBt_Ok")->isEnabled());
                clickNode(root->child(0));
                after << nodes(root->child(0)) << status->currentMessage();
                QVERIFY(!button(d, "RzBt_Ok")->isEnabled());
                // A double click is a click (listing the domain's hosts, here none) and then the
                // double click itself, which on a domain does nothing more.
                QTreeWidgetItem *corp = root->child(1);
                clickNode(corp);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(corp).center());
                QVERIFY(d->isVisible());
                // The second host of the first domain, dbhost.local, which is the name the editor
                // must receive.
                QTreeWidgetItem *host = root->child(0)->child(1);
                clickNode(host);
                QVERIFY(button(d, "RzBt_Ok")->isEnabled());
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(host).center());
                QVERIFY(!d->isVisible());
            });
            child<QToolButton>(editor, "ServerNameButton")->click();
            serverAfterChoice = edit(editor, "ServerName")->text();
            click(editor, "RzBt_Cancel");
        });
        QCOMPARE(serverAfterCancel, S("old-host"));
        QCOMPARE(serverAfterChoice, S("dbhost.local"));
        // Each list is fetched once, although corp.example is clicked and then double-clicked.
        QCOMPARE(net.calls, (QStringList{S("domains"), S("hosts local"), S("hosts corp.example")}));
        // One text per network call: the first for the domains, the other two for the hosts of the
        // two domains.
        QCOMPARE(statusDuring, (QStringList{S("正在列举域名...，请稍侯"), S("正在列举组名...，请稍侯"), S("正在列举组名...，请稍侯")}));
        // The empty strings are the status texts read after the first two listings, showing that
        // the waiting message was cleared.
        QCOMPARE(after, (QStringList{S("local/1"), S("corp.example/1"), QString(), S("alpha.local/2"), S("dbhost.local/2"), QString()}));
        QCOMPARE(prompt.texts(), QStringList());
    }
};

QTEST_MAIN(TestConfigParam)
#include "tst_configparam.moc"
