/*
 * Runs a two-page wizard that takes a server and login, then a database, and makes them the
 * program's connection settings. nextPage() proves the login by listing the server's databases
 * before the second page opens. confirm() checks the input, has other windows closed, creates the
 * database if it is absent, saves the settings and opens the database once as a test. Server
 * connections here share one connection name, so each must be closed before the next is opened
 * under it.
 */
#include "config/Sys_Config_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "config/ServerSetup.h"
#include "config/SetupSupport.h"
#include "core/Des.h"
#include "core/IniFile.h"
#include "data/ConnectionConfig.h"
#include "data/Db.h"
#include "platform/HostInfo.h"
#include "platform/NetBrowser.h"
#include "platform/Prompt.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using SetupSupport::WaitCursor;
using SetupSupport::log;

// These are the tab indexes, so they must match the order of the addTab() calls in the
// constructor.
constexpr int ServerPage = 0;
constexpr int DatabasePage = 1;
// PostgreSQL keeps names of at most 63 bytes and cuts longer ones: the settings would then name
// a database that is not there.
constexpr int MaxNameBytes = 63;

QString connectionName() { return QString::fromLatin1(ServerSetup::ConnectionName); }

QPushButton *makeButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}

// closeWindows may be empty; confirm() then goes on without asking.
TSys_Config_Form::TSys_Config_Form(QWidget *parent, std::function<bool()> closeWindows)
    : TBase_Form(parent), m_closeWindows(std::move(closeWindows))
{
    setObjectName(QStringLiteral("TSys_Config_Form"));
    setWindowTitle(QStringLiteral("配置参数"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("RzPageControl1"));

    // 请选择服务器
    auto *serverPage = new QWidget;
    serverPage->setObjectName(QStringLiteral("TabSheet_Server"));
    auto *group = new QGroupBox(QStringLiteral("PostgreSQL数据库连接"), serverPage);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    m_server = new QComboBox(group);
    m_server->setObjectName(QStringLiteral("RzCB_Server"));
    // Editable, so a server that announces nothing can still be typed. NoInsert keeps Enter from
    // adding the typed text to the list.
    m_server->setEditable(true);
    m_server->setInsertPolicy(QComboBox::NoInsert);
    m_refresh = makeButton(group, QStringLiteral("刷新"), "RzBt_Refresh");
    m_user = new QLineEdit(group);
    m_user->setObjectName(QStringLiteral("RzEd_UserName"));
    m_user->setMaxLength(50);
    m_password = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("RzEdi_PassWord"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(50);
    auto *grid = new QGridLayout(group);
    auto *serverLabel = new QLabel(QStringLiteral("服务器:"), group);
    serverLabel->setBuddy(m_server);
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(m_refresh, 0, 2);
    auto *userLabel = new QLabel(QStringLiteral("用户名:"), group);
    userLabel->setBuddy(m_user);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(m_user, 1, 1, 1, 2);
    auto *passLabel = new QLabel(QStringLiteral("密　码:"), group);
    passLabel->setBuddy(m_password);
    grid->addWidget(passLabel, 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    m_next = makeButton(serverPage, QStringLiteral("下一步"), "RzBt_Next");
    QPushButton *cancel1 = makeButton(serverPage, QStringLiteral("取　消"), "RzBt_Cancel1");
    auto *serverButtons = new QHBoxLayout;
    serverButtons->addStretch();
    serverButtons->addWidget(m_next);
    serverButtons->addWidget(cancel1);
    auto *serverLayout = new QVBoxLayout(serverPage);
    serverLayout->addWidget(group);
    serverLayout->addStretch();
    serverLayout->addLayout(serverButtons);

    // 请选择数据库
    auto *databasePage = new QWidget;
    databasePage->setObjectName(QStringLiteral("TabSheet_Database"));
    m_database = new QComboBox(databasePage);
    m_database->setObjectName(QStringLiteral("RzCB_Database"));
    m_database->setEditable(true);
    m_database->setInsertPolicy(QComboBox::NoInsert);
    auto *dbLabel = new QLabel(QStringLiteral("数据库:"), databasePage);
    dbLabel->setBuddy(m_database);
    auto *dbRow = new QHBoxLayout;
    dbRow->addWidget(dbLabel);
    dbRow->addWidget(m_database, 1);
    QPushButton *previous = makeButton(databasePage, QStringLiteral("上一步"), "RzBt_Prev");
    m_ok = makeButton(databasePage, QStringLiteral("确　定"), "RzBt_Ok");
    QPushButton *cancel2 = makeButton(databasePage, QStringLiteral("取　消"), "RzBt_Cancel2");
    auto *dbButtons = new QHBoxLayout;
    dbButtons->addStretch();
    dbButtons->addWidget(previous);
    dbButtons->addWidget(m_ok);
    dbButtons->addWidget(cancel2);
    auto *dbLayout = new QVBoxLayout(databasePage);
    dbLayout->addSpacing(20);
    dbLayout->addLayout(dbRow);
    dbLayout->addStretch();
    dbLayout->addLayout(dbButtons);

    m_pages->addTab(serverPage, QStringLiteral("请选择服务器"));
    m_pages->addTab(databasePage, QStringLiteral("请选择数据库"));
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_pages);
    // The larger of the two in each direction: a hint of 450 x 240 gives a fixed size of 450 x
    // 260, so larger fonts do not cut the pages.
    setFixedSize(QSize(420, 260).expandedTo(sizeHint()));

    // With autoDefault off, Enter goes to the button showPage() makes the default and not to
    // whichever button has the focus.
    for (QPushButton *b : {m_refresh, m_next, cancel1, previous, m_ok, cancel2})
        b->setAutoDefault(false);
    connect(m_refresh, &QPushButton::clicked, this, [this] { guard(this, [this] { refreshServers(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { guard(this, [this] { nextPage(); }); });
    connect(previous, &QPushButton::clicked, this, [this] { guard(this, [this] { previousPage(); }); });
    connect(m_ok, &QPushButton::clicked, this, [this] { guard(this, [this] { confirm(); }); });
    connect(cancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel2, &QPushButton::clicked, this, &QDialog::reject);

    // The settings in use, else a server here when one answers, else this computer.
    if (BuildConnectionString()) {
        m_server->setEditText(DBServerName);
        m_database->setEditText(DBDatabaseName);
        m_user->setText(DBUserName);
        m_password->setText(DBPassWord);
    } else {
        m_server->setEditText(ServerSetup::localAnswers() ? QString::fromLatin1(ServerSetup::LocalServer)
                                                          : GetComputerNameStr());
        m_database->setEditText(QStringLiteral("Tessaly"));
        m_user->setText(QStringLiteral("postgres"));
        m_password->clear();
    }
    showPage(ServerPage);
}

// Drops the wizard's connection however the dialog ended, so none outlives it under that name.
TSys_Config_Form::~TSys_Config_Form() { Db::close(connectionName()); }

// Blanks around the server, database and user are dropped. The password has no such helper: it is
// used exactly as typed.
QString TSys_Config_Form::typedServer() const { return m_server->currentText().trimmed(); }
QString TSys_Config_Form::typedDatabase() const { return m_database->currentText().trimmed(); }
QString TSys_Config_Form::typedUser() const { return m_user->text().trimmed(); }

void TSys_Config_Form::showPage(int page)
{
    // Only the page in use shows its tab.
    m_pages->setTabVisible(page, true);
    // The target tab is shown before it is selected and the other hidden last, so the tab widget
    // never has to pick a current page itself.
    m_pages->setCurrentIndex(page);
    m_pages->setTabVisible(page == ServerPage ? DatabasePage : ServerPage, false);
    m_next->setDefault(page == ServerPage);
    m_ok->setDefault(page == DatabasePage);
    (page == ServerPage ? static_cast<QWidget *>(m_server) : m_database)->setFocus();
}

void TSys_Config_Form::refreshServers()
{
    m_server->setEnabled(false);
    m_refresh->setEnabled(false);
    // Kept aside because clear() also empties the edit field, and filling an empty box selects its
    // first entry. The user's own text is put back at the end, whatever was found.
    const QString typed = m_server->currentText();
    QStringList found;
    {
        WaitCursor wait;
        try {
            const bool local = ServerSetup::localAnswers();
            found = ServerSetup::serverList(local, GetComputerNameStr(),
                                            NetBrowser::current()->services(QString::fromLatin1(ServerSetup::ServiceType)));
        } catch (...) {
            // Nothing found is no error: the list stays as it was.
        }
    }
    if (!found.isEmpty()) {
        m_server->clear();
        m_server->addItems(found);
    }
    m_server->setEditText(typed);
    m_server->setEnabled(true);
    m_refresh->setEnabled(true);
    // The box must be enabled again before this, since a disabled widget cannot take the focus.
    m_server->setFocus();
}

void TSys_Config_Form::nextPage()
{
    if (typedServer().isEmpty()) {
        ShowInfo(QStringLiteral("服务器不能为空！"));
        m_server->setFocus();
        return;
    }
    if (typedUser().isEmpty()) {
        ShowInfo(QStringLiteral("用户名不能为空！"));
        m_user->setFocus();
        return;
    }
    // The user's database is not known yet, so the login is tried on the administrative database.
    const ConnectionSpec spec = ConnectionConfig::postgresSpec(typedServer(), QString::fromLatin1(ServerSetup::AdminDatabase),
                                                               typedUser(), m_password->text());
    QStringList names;
    QString failure, error;
    {
        WaitCursor wait;
        try {
            const QSqlDatabase db = Db::open(spec, connectionName(), false);
            // The inner try tells a failed listing from a failed login, so that each gets its own
            // message.
            try {
                names = ServerSetup::databaseNames(db);
            } catch (const std::exception &e) {
                failure = QStringLiteral("添加数据库列表失败！");
                error = QString::fromUtf8(e.what());
            }
        } catch (const std::exception &e) {
            failure = QStringLiteral("PostgreSQL用户 ") + typedUser() + QStringLiteral(" 登录数据库失败！");
            error = QString::fromUtf8(e.what());
        }
        // Reached after success and after either failure. db has left its scope by now; Qt wants
        // no QSqlDatabase copy alive when a connection is removed.
        Db::close(connectionName());
    }
    if (!failure.isEmpty()) {
        // The log gets the server's own error and the message; the user sees only the message. The
        // wizard stays on this page so the login can be corrected.
        log(error);
        log(failure);
        ShowInfo(failure);
        return;
    }
    // The list holds system databases too, which confirm() refuses. Text already in the box
    // survives the refill, so a new database name is not lost by going back and forth.
    const QString typed = m_database->currentText();
    m_database->clear();
    m_database->addItems(names);
    m_database->setEditText(typed);
    showPage(DatabasePage);
}

void TSys_Config_Form::previousPage() { showPage(ServerPage); }

// The checks run from cheap to costly and nothing is changed until they have passed. A wrong entry
// returns to the box concerned, while a failure to create or open the database ends the dialog
// with Rejected.
void TSys_Config_Form::confirm()
{
    const QString server = typedServer();
    const QString database = typedDatabase();
    const QString user = typedUser();
    if (server.isEmpty()) {
        ShowInfo(QStringLiteral("服务器不能为空！"));
        showPage(ServerPage);
        return;
    }
    if (database.isEmpty()) {
        ShowInfo(QStringLiteral("数据库不能为空！"));
        m_database->setFocus();
        return;
    }
    if (user.isEmpty()) {
        ShowInfo(QStringLiteral("用户名不能为空！"));
        showPage(ServerPage);
        // Must follow showPage(), which puts the focus on the server box.
        m_user->setFocus();
        return;
    }
    if (ServerSetup::isSystemDatabase(database)) {
        ShowInfo(database + QStringLiteral("是系统数据库,请重新输入！"));
        m_database->setFocus();
        return;
    }
    // The limit counts UTF-8 bytes, not characters: 21 Chinese characters of 3 bytes each make 63
    // and pass, 22 make 66 and are refused.
    if (database.toUtf8().size() > MaxNameBytes) {
        ShowInfo(QStringLiteral("数据库名不能超过63个字节，请重新输入！"));
        m_database->setFocus();
        return;
    }
    // Windows still open on the database in use would go on writing into the new one.
    if (m_closeWindows && !m_closeWindows())
        return;

    const QString name = connectionName();
    bool exists = false;
    try {
        WaitCursor wait;
        // A database can only be looked up or created from a connection to another one, here the
        // administrative database. db ends with the try block, before the connection is closed,
        // but the connection itself stays open for a possible CREATE DATABASE.
        QSqlDatabase db = Db::open(ConnectionConfig::postgresSpec(server, QString::fromLatin1(ServerSetup::AdminDatabase),
                                                                  user, m_password->text()),
                                   name, false);
        exists = ServerSetup::databaseExists(db, database);
    } catch (const std::exception &e) {
        Db::close(name);
        const QString text = QStringLiteral("连接服务器失败，请检查指定的服务器实例及用户名和口令！");
        log(QString::fromUtf8(e.what()));
        log(text);
        ShowInfo(text);
        return;
    }
    if (!exists) {
        // Answering no leaves the wizard open with the name still in its box, so a mistyped name
        // can be put right.
        if (!AskYesNo(QStringLiteral("指定的数据库不存在，是否创建一个新的数据库？"))) {
            Db::close(name);
            m_database->setFocus();
            return;
        }
        try {
            WaitCursor wait;
            // Fetches the connection opened above by its name; false keeps Qt from opening it
            // again by itself.
            ServerSetup::createDatabase(QSqlDatabase::database(name, false), database);
        } catch (const std::exception &e) {
            Db::close(name);
            const QString text = QStringLiteral("系统初始化失败，请与软件提供商联系！");
            log(QString::fromUtf8(e.what()));
            log(text);
            ShowInfo(text);
            done(QDialog::Rejected);
            return;
        }
    }
    // The same name is used below for the chosen database, so the administrative connection has to
    // go first.
    Db::close(name);

    // The settings are written only once the database is known to exist. If that fails the wizard
    // stays open for another try.
    if (!SaveWizardConfig()) {
        const QString text = QStringLiteral("系统异常：写入数据库登录参数失败！");
        log(text);
        ShowInfo(text);
        return;
    }
    // The database must open (and a new one get its schema) before success is announced.
    try {
        WaitCursor wait;
        Db::open(ConnectionConfig::postgresSpec(server, database, user, m_password->text()), name, true);
        Db::close(name);
    } catch (const std::exception &e) {
        Db::close(name);
        const QString text = QStringLiteral("连接新配置的数据库失败，请退出重试！");
        log(QString::fromUtf8(e.what()));
        log(text);
        ShowInfo(text);
        // The settings are already in the file at this point, so Rejected does not mean that
        // nothing was written.
        done(QDialog::Rejected);
        return;
    }
    DBDatabaseName = database;
    const QString text = QStringLiteral("成功配置数据库登录参数！");
    ShowInfo(text);
    log(text);
    // The only way to Accepted: the database exists, the settings are saved and a connection to it
    // has worked.
    done(QDialog::Accepted);
}

// Writes the entries to the configuration file, then reloads the globals from it. Returns false
// for any failure, exceptions included, so confirm() has a single case to handle.
bool TSys_Config_Form::SaveWizardConfig()
{
    try {
        IniFile f(ConnectionConfig::configFilePath());
        const QString section = QStringLiteral("DataBaseConnect");
        bool ok = f.setValue(section, QStringLiteral("DatabaseType"), QStringLiteral("1"));
        // After the first failed write the remaining ones are skipped, and save() is reached only
        // when all have succeeded.
        ok = ok && f.setValue(section, QStringLiteral("ServerName"), typedServer());
        ok = ok && f.setValue(section, QStringLiteral("DatabaseName"), typedDatabase());
        ok = ok && f.setValue(section, QStringLiteral("UserName"), typedUser());
        const QString password = m_password->text();
        // The password is compared with the text the file holds and, when it differs, written in
        // encrypted form.
        if (ok && password != f.value(section, QStringLiteral("PassWord")))
            ok = f.setValue(section, QStringLiteral("PassWord"), EncryptString(password, DesKeyString()));
        if (!ok || !f.save())
            return false;
        // The globals as the file now gives them.
        return BuildConnectionString();
    } catch (...) {
        return false;
    }
}

// True only when confirm() ran to its end; closing or cancelling the dialog gives false.
bool ShowSQLServerWizard(QWidget *parent, std::function<bool()> closeWindows)
{
    TSys_Config_Form dlg(parent, std::move(closeWindows));
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
