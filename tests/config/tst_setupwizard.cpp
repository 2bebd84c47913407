/*
 * Drives the database setup wizard, and the start-up and login that offer it, through simulated
 * clicks and typing. Since the windows are modal, a test first queues handlers in a
 * ScriptedPrompt, then makes the call that opens the window, and afterwards checks the return
 * value, the messages shown, ConfigParam.ini, the day's log and the databases on the server. The
 * tests share one temporary base directory and the process environment, so init() removes the
 * settings file before each run and scope guards put changed variables back. Cases that need
 * PostgreSQL skip themselves when no test server is given, and databases made on it are dropped by
 * guards.
 */
#include "FakeNetBrowser.h"
#include "Login.h"
#include "ScriptedPrompt.h"
#include "TestDb.h"
#include "WidgetDriver.h"
#include "app/Openers.h"
#include "app/Tessaly_Main_Frm.h"
#include "common/Sys_Privilege.h"
#include "config/Sys_Config_Frm.h"
#include "core/AppDirs.h"
#include "core/Des.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "data/ConnectionConfig.h"
#include "data/Sql.h"
#include "platform/HostInfo.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

namespace {
// The helpers below open and close this one connection name within a single call, so they can also
// run while the wizard is on screen.
const char *AdminConnection = "wizard_test_admin";

QString uniqueName(const QString &stem)
{
    // Pads the random number to eight hex digits, so 0x1f gives "_0000001f". Names from different
    // tests or parallel runs are then very unlikely to meet on a shared server.
    return stem + QStringLiteral("_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString quoted(const QString &name)
{
    // Identifiers cannot be bound as SQL parameters, so the name goes into the statement text as a
    // quoted identifier. Inner quotes are doubled, a"b becoming "a""b", and the quoting keeps
    // letter case, blanks and apostrophes as they are.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Statements on the test server's own database, beside the windows' connections.
void onServer(const QString &sql, const SqlParams &params = {})
{
    {
        // The handle lives in an inner block so that it is gone before the connection is closed by
        // name. Qt warns when a connection is removed while a QSqlDatabase still refers to it.
        QSqlDatabase db = Db::open(TestDb::pgSpec(), QString::fromLatin1(AdminConnection), false);
        Sql::execute(sql, params, db);
    }
    Db::close(QString::fromLatin1(AdminConnection));
}

int databaseCount(const QString &name)
{
    // Declared outside the block so that the count outlives the database handle.
    int n = 0;
    {
        QSqlDatabase db = Db::open(TestDb::pgSpec(), QString::fromLatin1(AdminConnection), false);
        // An empty name counts them all.
        n = name.isEmpty() ? Sql::scalar(QStringLiteral("SELECT count(*) FROM pg_database"), {}, db).toInt()
                           : Sql::scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :n"), {{":n", name}}, db).toInt();
    }
    Db::close(QString::fromLatin1(AdminConnection));
    return n;
}

void dropDatabase(const QString &name)
{
    // This runs from scope guards, and an exception leaving a guard's destructor would end the
    // whole test program, so a failed drop becomes a warning. WITH (FORCE) ends sessions still
    // connected to the database, which would otherwise make the drop fail.
    try {
        onServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(name) + QStringLiteral(" WITH (FORCE)"));
    } catch (const std::exception &e) {
        qWarning("drop %s: %s", qPrintable(name), e.what());
    }
}

QString testServer()
{
    // Gives the host:port form that the server box and the ServerName setting use, as in
    // "dbhost:5433".
    const ConnectionSpec pg = TestDb::pgSpec();
    return pg.host + QLatin1Char(':') + QString::number(pg.port);
}

QString todaysLog()
{
    // The file covers the whole day and init() does not remove it, so the text can also hold lines
    // from earlier tests. A file that cannot be opened gives an empty string.
    QFile f(AppDirs::file(QStringLiteral("log/TessalyLog") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                          + QStringLiteral(".txt")));
    return f.open(QIODevice::ReadOnly) ? fromGbk(f.readAll()) : QString();
}

QString configFile() { return AppDirs::file(QStringLiteral("ConfigParam.ini")); }

void writeConfig(const QByteArray &text)
{
    // Replaces the whole file with the bytes as given, so callers write the line ends themselves.
    // A failed QVERIFY returns from this helper only, not from the calling test.
    QFile f(configFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Clicks into the box and types over what it holds.
void typeInto(QLineEdit *e, const QString &text)
{
    // Real mouse and key events make the field react as it does for a user, which setText() would
    // not. An empty text just leaves the field blank.
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

QComboBox *serverBox(QDialog *d) { return child<QComboBox>(d, "RzCB_Server"); }
QComboBox *databaseBox(QDialog *d) { return child<QComboBox>(d, "RzCB_Database"); }
QString page(QDialog *d) { return child<QTabWidget>(d, "RzPageControl1")->currentWidget()->objectName(); }

QStringList items(QComboBox *box)
{
    // Keeps the order and any duplicates, so that a comparison with the expected list catches
    // both.
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The server page typed as the user does: the test server, its account, a password.
void typeServerPage(QDialog *d, const QString &user, const QString &password = QString())
{
    // Each field is cleared before typing, so the prefilled settings do not matter, and the
    // default empty password blanks that box.
    typeInto(serverBox(d)->lineEdit(), testServer());
    typeInto(child<QLineEdit>(d, "RzEd_UserName"), user);
    typeInto(child<QLineEdit>(d, "RzEdi_PassWord"), password);
}

void restoreEnv(const char *name, const QByteArray &old)
{
    // A null value means the variable was not set before, so it is removed again instead of being
    // left defined but empty.
    if (old.isNull())
        qunsetenv(name);
    else
        qputenv(name, old);
}

// The next modal window is driven by handler (which may check as it goes).
void drive(ScriptedPrompt &prompt, const std::function<void(QDialog *)> &handler)
{
    // The handler is copied into the lambda because it runs only when the window opens, after the
    // function object passed to drive() is gone. Locals it captured by reference must still be
    // alive then. The result handed back is the one the handler's own clicks gave the dialog, so a
    // handler ends with a click that closes it.
    prompt.dialog([handler](QDialog *d) {
        handler(d);
        return d->result();
    });
}

// A child window that refuses to close while hold is set, and counts how often it was asked,
// whether it refused or not.
struct Holder : QWidget {
    bool hold = true;
    int asked = 0;
    void closeEvent(QCloseEvent *e) override
    {
        ++asked;
        hold ? e->ignore() : e->accept();
    }
};
}

class TestSetupWizard : public QObject {
    Q_OBJECT
    QTemporaryDir m_base;
    // The PGHOST value from before the run, null if it was unset.
    QByteArray m_pghost;

private slots:
    void initTestCase()
    {
        Openers::registerAll();
        // No server answers on "(local)" unless a test says so.
        m_pghost = qgetenv("PGHOST");
        // The PostgreSQL client library takes PGHOST as the default host, and a path as a socket
        // directory. This one does not exist, so a connection without a host fails even on a
        // machine that runs a server.
        qputenv("PGHOST", m_base.filePath(QStringLiteral("no-socket-here")).toUtf8());
    }
    void cleanupTestCase() { restoreEnv("PGHOST", m_pghost); }
    void init()
    {
        // Settings and log go to the temporary directory. Since this runs before each data row, a
        // settings file found after a test that wrote none itself must come from the code under
        // test.
        AppDirs::setBase(m_base.path());
        QFile::remove(configFile());
    }

    // What the boxes hold when the wizard opens: the settings in use, else a server answering
    // here, else this computer, with "Tessaly", "postgres" and no password.
    void prefill_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("localAnswers");
        QTest::addColumn<QStringList>("boxes");   // server, database, user, password
        // The settings file holds the password encrypted as hex, while the box has to show it
        // decrypted, so this row covers the way back to plain text.
        const QString pass = EncryptStrToHex(QStringLiteral("Pa55word!"), DesKeyString());
        QTest::newRow("settings in use")
            << QByteArray("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=dbhost:5433\r\nDatabaseName=ledger\r\n"
                          "UserName=metro\r\nPassWord=" + pass.toLatin1() + "\r\n")
            << false << QStringList{"dbhost:5433", "ledger", "metro", "Pa55word!"};
        // A blank DatabaseType means there are no settings in use. With no local server answering,
        // the computer's own name is expected in the server box.
        QTest::newRow("blank type, nothing here")
            << QByteArray("[DataBaseConnect]\r\nDatabaseType= \r\n") << false
            << QStringList{GetComputerNameStr(), "Tessaly", "postgres", ""};
        QTest::newRow("blank type, a server here")
            << QByteArray("[DataBaseConnect]\r\nDatabaseType=\r\n") << true << QStringList{"(local)", "Tessaly", "postgres", ""};
    }
    void prefill()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, localAnswers);
        QFETCH(QStringList, boxes);
        if (localAnswers && !TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        // These are the values set for the run, with PGHOST pointing at the missing socket. The
        // guard restores them on every way out, including a failed check.
        const QByteArray oldHost = qgetenv("PGHOST"), oldPort = qgetenv("PGPORT");
        const auto env = qScopeGuard([&] {
            restoreEnv("PGHOST", oldHost);
            restoreEnv("PGPORT", oldPort);
        });
        if (localAnswers) {
            // The driver's default place is where the test server listens.
            qputenv("PGHOST", TestDb::pgSpec().host.toUtf8());
            qputenv("PGPORT", QByteArray::number(TestDb::pgSpec().port));
        }
        writeConfig(ini);
        ScriptedPrompt prompt;
        QStringList shown;
        QString tab;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            // Copied out while the dialog exists; the comparisons follow once it has closed. A
            // check that fails inside the handler leaves only the lambda.
            shown = QStringList{serverBox(d)->currentText(), databaseBox(d)->currentText(),
                                child<QLineEdit>(d, "RzEd_UserName")->text(), child<QLineEdit>(d, "RzEdi_PassWord")->text()};
            tab = page(d);
            // The database page stays hidden until the server page has been passed.
            QCOMPARE(child<QTabWidget>(d, "RzPageControl1")->isTabVisible(1), false);
            QCOMPARE(focusedName(), S("RzCB_Server"));
            click(d, "RzBt_Cancel1");
        });
        QVERIFY(!ShowSQLServerWizard(nullptr));
        QCOMPARE(shown, boxes);
        QCOMPARE(tab, S("TabSheet_Server"));
        // The wizard itself is the first recorded call, so its caption is found there; message
        // boxes follow from index 1.
        QCOMPARE(prompt.calls.first().title, S("配置参数"));
    }

    // 刷新: "(local)" first when a server answers there, this computer second unless it is
    // announced itself, then the servers announcing _postgresql._tcp; nothing found leaves the
    // list as it was. The typed text stays.
    void refresh_data()
    {
        using Svc = NetBrowser::Service;
        const QString me = GetComputerNameStr();
        QTest::addColumn<bool>("localAnswers");
        QTest::addColumn<QList<Svc>>("announced");
        QTest::addColumn<QStringList>("listed");
        // Covers a repeated service, a trailing dot and another port. The second dbhost.local is
        // dropped, the default port 5432 is not shown, and "other.local." with 5433 becomes
        // "other.local:5433".
        const QList<Svc> two{{"dbhost.local", 5432}, {"other.local.", 5433}, {"dbhost.local", 5432}};
        QTest::newRow("a server here and two announced") << true << two
                                                        << QStringList{"(local)", me, "dbhost.local", "other.local:5433"};
        // The computer announces itself here, so its name keeps its place among the announced
        // servers and is not also put second.
        QTest::newRow("this computer announced") << true << QList<Svc>{{"dbhost.local", 5432}, {me, 5432}}
                                                 << QStringList{"(local)", "dbhost.local", me};
        // Without a local server neither "(local)" nor this computer's name is listed.
        QTest::newRow("none here") << false << two << QStringList{"dbhost.local", "other.local:5433"};
        QTest::newRow("nothing found") << false << QList<Svc>{} << QStringList{"kept.example"};
    }
    void refresh()
    {
        QFETCH(bool, localAnswers);
        QFETCH(QList<NetBrowser::Service>, announced);
        QFETCH(QStringList, listed);
        if (localAnswers && !TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        const QByteArray oldHost = qgetenv("PGHOST"), oldPort = qgetenv("PGPORT");
        const auto env = qScopeGuard([&] {
            restoreEnv("PGHOST", oldHost);
            restoreEnv("PGPORT", oldPort);
        });
        if (localAnswers) {
            qputenv("PGHOST", TestDb::pgSpec().host.toUtf8());
            qputenv("PGPORT", QByteArray::number(TestDb::pgSpec().port));
        }
        FakeNetBrowser net;
        net.servicesByType.insert(QStringLiteral("_postgresql._tcp"), announced);
        bool disabledMeanwhile = false;
        ScriptedPrompt prompt;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            // An entry to tell the outcomes apart: it disappears when the search finds something
            // and is the only one left when it finds nothing.
            serverBox(d)->addItem(QStringLiteral("kept.example"));
            typeInto(serverBox(d)->lineEdit(), QStringLiteral("typed-host"));
            // The fake browser calls this in the middle of the search, the only moment at which
            // the disabled controls can be seen. It is set here because it needs the open dialog.
            net.duringCall = [&] { disabledMeanwhile = !serverBox(d)->isEnabled() && !button(d, "RzBt_Refresh")->isEnabled(); };
            click(d, "RzBt_Refresh");
            QCOMPARE(items(serverBox(d)), listed);
            QCOMPARE(serverBox(d)->currentText(), S("typed-host"));
            QVERIFY(serverBox(d)->isEnabled());
            QVERIFY(button(d, "RzBt_Refresh")->isEnabled());
            click(d, "RzBt_Cancel1");
        });
        ShowSQLServerWizard(nullptr);
        // One click makes exactly one search, for this service type.
        QCOMPARE(net.calls, QStringList{"services _postgresql._tcp"});
        QVERIFY(disabledMeanwhile);
        // Even a search that finds nothing shows no message.
        QCOMPARE(prompt.texts(), QStringList());
    }

    // The start-up cannot connect: the wizard is offered, 下一步 lists the server's databases, an
    // existing one is taken without a question, and the start-up goes on with it.
    void existingDatabaseAtStartUp()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        const ConnectionSpec pg = TestDb::pgSpec();
        const QString name = uniqueName(QStringLiteral("tessaly_wz"));
        onServer(QStringLiteral("CREATE DATABASE ") + quoted(name));
        // The main connection ends up on this database, so it is closed before the drop.
        const auto drop = qScopeGuard([&] {
            Db::close();
            dropDatabase(name);
        });
        // Server and account are right but the database name gets "_gone" added and does not
        // exist. The start-up therefore fails to connect, while the prefilled server page can be
        // passed without typing.
        writeConfig("[DataBaseConnect]\r\nDatabaseType=1\r\nServerName=" + testServer().toUtf8() + "\r\nDatabaseName="
                    + name.toUtf8() + "_gone\r\nUserName=" + pg.userName.toUtf8() + "\r\n");
        ScriptedPrompt prompt;
        QStringList listed;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            QCOMPARE(serverBox(d)->currentText(), testServer());
            click(d, "RzBt_Next");
            listed = items(databaseBox(d));
            QCOMPARE(page(d), S("TabSheet_Database"));
            QCOMPARE(focusedName(), S("RzCB_Database"));
            typeInto(databaseBox(d)->lineEdit(), name);
            click(d, "RzBt_Ok");
        });
        TForm_Main w;
        QVERIFY(w.startUp());
        QVERIFY(listed.contains(name));
        QVERIFY(listed.contains(S("postgres")));
        QCOMPARE(prompt.texts(), (QStringList{S("无法连接数据库！"), S("成功配置数据库登录参数！")}));
        QVERIFY(todaysLog().contains(S("成功配置数据库登录参数！")));
        const IniFile ini(configFile());
        QCOMPARE(ini.value(S("DataBaseConnect"), S("DatabaseType")), S("1"));
        QCOMPARE(ini.value(S("DataBaseConnect"), S("DatabaseName")), name);
        QCOMPARE(ini.value(S("DataBaseConnect"), S("UserName")), pg.userName);
        QCOMPARE(DecryptHexStr(ini.value(S("DataBaseConnect"), S("PassWord")), DesKeyString()), QString());
        // The main connection is on it, and the empty database got the schema.
        QCOMPARE(Db::main().databaseName(), name);
        QCOMPARE(Sql::scalar(S("SELECT UserZhangHao FROM Sys_Users WHERE UserID = 1")).toString(), S("Admin"));
        QCOMPARE(DBDatabaseName, name);
    }

    // A missing database, an apostrophe and a blank in its name: No leaves everything as it was,
    // Yes creates it under exactly that name and it gets the schema.
    void missingDatabaseCreated()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        const ConnectionSpec pg = TestDb::pgSpec();
        // The apostrophe would break a name pasted into an SQL string and the blank would break an
        // unquoted identifier.
        const QString name = uniqueName(QStringLiteral("o'brien db"));
        const auto drop = qScopeGuard([&] { dropDatabase(name); });
        ScriptedPrompt prompt;
        bool stayedAfterNo = false;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            typeServerPage(d, pg.userName, QStringLiteral("any"));
            click(d, "RzBt_Next");
            // The blanks around the name must be trimmed and the one inside kept, since the
            // database is later looked up under exactly the untouched name.
            typeInto(databaseBox(d)->lineEdit(), QStringLiteral("  ") + name + QStringLiteral(" "));
            // The answer is queued before the click because the question opens, and is answered,
            // while the click is still being handled.
            prompt.button(QMessageBox::No);
            click(d, "RzBt_Ok");
            stayedAfterNo = d->isVisible() && page(d) == S("TabSheet_Database") && focusedName() == S("RzCB_Database")
                            && !QFile::exists(configFile()) && databaseCount(name) == 0;
            prompt.button(QMessageBox::Yes);
            click(d, "RzBt_Ok");
        });
        QVERIFY(ShowSQLServerWizard(nullptr));
        QVERIFY(stayedAfterNo);
        const QString question = S("指定的数据库不存在，是否创建一个新的数据库？");
        // The question appears twice, once for No and once for Yes, so the first answer is not
        // remembered.
        QCOMPARE(prompt.texts(), (QStringList{question, question, S("成功配置数据库登录参数！")}));
        QCOMPARE(prompt.calls.at(1).icon, Prompt::Icon::Question);
        QCOMPARE(prompt.calls.at(1).title, S("Tessaly"));
        QCOMPARE(databaseCount(name), 1);
        QCOMPARE(IniFile(configFile()).value(S("DataBaseConnect"), S("DatabaseName")), name);
        ConnectionSpec made = pg;
        made.databaseName = name;
        {
            // A separate connection looks into the new database itself, to show that the schema
            // and exactly one Admin account are there. The block releases the handle before the
            // close.
            QSqlDatabase db = Db::open(made, QStringLiteral("made"), false);
            QVERIFY(Db::schemaVersion(db) > 0);
            QCOMPARE(Sql::scalar(S("SELECT count(*) FROM Sys_Users WHERE UserZhangHao = 'Admin'"), {}, db).toInt(), 1);
        }
        Db::close(QStringLiteral("made"));
    }

    // Names 确　定 refuses before it connects: nothing is asked, written or made.
    void refusedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The trailing blank is trimmed and the name is matched whatever its letter case, yet the
        // message repeats it as typed.
        QTest::newRow("Postgres ") << S("Postgres ") << S("Postgres是系统数据库,请重新输入！");
        QTest::newRow("TEMPLATE0") << S("TEMPLATE0") << S("TEMPLATE0是系统数据库,请重新输入！");
        QTest::newRow("blank") << S("  ") << S("数据库不能为空！");
        // PostgreSQL names hold at most 63 bytes. This character takes three bytes in UTF-8, so 22
        // of them make 66 bytes, and a check that counted characters would let the name through.
        QTest::newRow("64 bytes") << QString(22, QChar(0x8BA1)) << S("数据库名不能超过63个字节，请重新输入！");
    }
    void refusedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        // Only databases named like the typed text count: other tests make their own meanwhile.
        const QString stem = typed.trimmed().left(10);
        // Counts databases whose names begin with the typed text in any letter case, or consist of
        // blanks when the typed text is blank.
        auto named = [&] {
            QSqlDatabase admin = Db::open(TestDb::pgSpec(), QString::fromLatin1(AdminConnection), false);
            const int n = stem.isEmpty()
                              ? Sql::scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE btrim(datname) = ''"), {}, admin).toInt()
                              : Sql::scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE lower(datname) LIKE lower(:p) || '%'"),
                                            {{":p", stem}}, admin).toInt();
            // The count is returned from the same scope, so the handle is emptied by hand before
            // the connection is closed.
            admin = QSqlDatabase();
            Db::close(QString::fromLatin1(AdminConnection));
            return n;
        };
        // Taken as a starting value, because "postgres" and "template0" normally exist already and
        // only a change would show that one was made.
        const int databases = named();
        ScriptedPrompt prompt;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            typeServerPage(d, TestDb::pgSpec().userName);
            click(d, "RzBt_Next");
            QLineEdit *e = databaseBox(d)->lineEdit();
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Delete);
            // typeInto() sends key presses, which suit Latin text only, so the name arrives here
            // as one committed string, in all rows alike.
            QInputMethodEvent ev;   // Chinese as the input method gives it
            ev.setCommitString(typed);
            QCoreApplication::sendEvent(e, &ev);
            click(d, "RzBt_Ok");
            QVERIFY(d->isVisible());
            QCOMPARE(focusedName(), S("RzCB_Database"));
            click(d, "RzBt_Cancel2");
        });
        QVERIFY(!ShowSQLServerWizard(nullptr));
        QCOMPARE(prompt.texts(), QStringList{message});
        QVERIFY(!QFile::exists(configFile()));
        QCOMPARE(named(), databases);
    }

    // 下一步's checks and a login the server refuses: the message names the account, the log
    // holds the server's reason, and the password is in neither.
    void serverPageRefusals_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A random account name, so that the server cannot know it and has to refuse the login.
        const QString nobody = uniqueName(QStringLiteral("nobody"));
        QTest::newRow("blank server") << S(" ") << S("postgres") << S("服务器不能为空！") << S("RzCB_Server");
        QTest::newRow("blank user") << S("dbhost") << S("  ") << S("用户名不能为空！") << S("RzEd_UserName");
        // "test" stands for the test server, whose address is put in when the row runs. The empty
        // focus means that the focus is not checked after a refused login.
        QTest::newRow("login refused") << S("test") << nobody << S("PostgreSQL用户 ") + nobody + S(" 登录数据库失败！")
                                       << QString();
    }
    void serverPageRefusals()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        if (server == QLatin1String("test") && !TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        const QString password = S("Geheim'Wort99");
        ScriptedPrompt prompt;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            typeInto(serverBox(d)->lineEdit(), server == QLatin1String("test") ? testServer() : server);
            typeInto(child<QLineEdit>(d, "RzEd_UserName"), user);
            typeInto(child<QLineEdit>(d, "RzEdi_PassWord"), password);
            QTest::mouseClick(button(d, "RzBt_Next"), Qt::LeftButton);
            // A refusal keeps the wizard on the server page.
            QCOMPARE(page(d), S("TabSheet_Server"));
            if (!focus.isEmpty())
                QCOMPARE(focusedName(), focus);
            click(d, "RzBt_Cancel1");
        });
        QVERIFY(!ShowSQLServerWizard(nullptr));
        QCOMPARE(prompt.texts(), QStringList{message});
        QCOMPARE(prompt.calls.at(1).icon, Prompt::Icon::Information);
        const QString log = todaysLog();
        if (server == QLatin1String("test")) {
            QVERIFY(log.contains(message));
            QVERIFY(log.contains(user));   // the server's reason names the account
        }
        // Both the plain password and its encrypted form are searched for, as either one in a log
        // or message would give it away. The log holds the whole day, so earlier rows are covered
        // too.
        const QString hex = EncryptStrToHex(password, DesKeyString());
        for (const QString &secret : {password, hex}) {
            QVERIFY(!log.contains(secret));
            for (const auto &c : prompt.calls)
                QVERIFY(!c.text.contains(secret));
        }
        QVERIFY(!QFile::exists(configFile()));
    }

    // Offered at a login that cannot read its accounts: 确　定 first closes the windows open on
    // the old database; one that stays open stops it with nothing written. Once through, the
    // login comes back on the new database.
    void loginClosesWindowsFirst()
    {
        if (!TestDb::pgAvailable())
            QSKIP("PostgreSQL not given (TESSALY_TEST_PG unset)");
        const QString name = uniqueName(QStringLiteral("tessaly_wz"));
        onServer(QStringLiteral("CREATE DATABASE ") + quoted(name));
        const auto drop = qScopeGuard([&] {
            Db::close();
            dropDatabase(name);
        });
        TestDb old;
        QVERIFY(old.ok());
        TForm_Main w;
        auto *holder = new Holder;
        // The flag goes on the sub-window, which owns the holder. Once the close is accepted both
        // are deleted, and that is what empties the watch pointer.
        w.mdiArea()->addSubWindow(holder)->setAttribute(Qt::WA_DeleteOnClose);
        Db::close();   // the connection is gone
        QPointer<Holder> watch(holder);

        ScriptedPrompt prompt;
        bool stopped = false;
        drive(prompt, [&](QDialog *d) {
            activate(d);
            typeServerPage(d, TestDb::pgSpec().userName);
            click(d, "RzBt_Next");
            typeInto(databaseBox(d)->lineEdit(), name);
            click(d, "RzBt_Ok");
            stopped = d->isVisible() && holder->asked == 1 && !QFile::exists(configFile());
            // From here the holder accepts the close and may be deleted by the next click, so it
            // is not touched again except through watch.
            holder->hold = false;
            click(d, "RzBt_Ok");
        });
        QString loginDatabase;
        // Queued second because the login opens after the wizard. The database name is read before
        // signing in, to show that the connection had already moved by the time the login
        // appeared.
        prompt.dialog([&](QDialog *d) {
            loginDatabase = Db::main().databaseName();
            return loginAdmin()(d);
        });
        QVERIFY(w.ShowLogin());
        QVERIFY(stopped);
        // Deletion on close is deferred to the event loop, so the check waits for it.
        QTRY_VERIFY(!watch);
        QCOMPARE(loginDatabase, name);
        QCOMPARE(prompt.texts(), (QStringList{S("无法连接数据库！"), S("成功配置数据库登录参数！")}));
        QCOMPARE(CurrentZhangHao(), S("Admin"));
    }
};

// The test class is declared in this source file, so the generated moc code has to be included
// below it for Q_OBJECT to link.
QTEST_MAIN(TestSetupWizard)
#include "tst_setupwizard.moc"
