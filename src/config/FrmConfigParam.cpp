#include "config/FrmConfigParam.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "config/FrmNet.h"
#include "config/SetupSupport.h"
#include "config/WholeNumberEdit.h"
#include "core/AppDirs.h"
#include "core/Des.h"
#include "core/IniFile.h"
#include "data/ConnectionConfig.h"
#include "data/Db.h"
#include "platform/Prompt.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Connect = QStringLiteral("DataBaseConnect");
const QString System = QStringLiteral("system");

QLabel *labelFor(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

QToolButton *browseButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}
}

TConfigParam_Form::TConfigParam_Form(QWidget *parent, std::function<bool()> closeWindows)
    : TBase_Form(parent), m_closeWindows(std::move(closeWindows))
{
    setObjectName(QStringLiteral("TConfigParam_Form"));
    setWindowTitle(QStringLiteral("配置参数"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);

    auto *connection = new QGroupBox(QStringLiteral("数据库连接"), this);
    connection->setObjectName(QStringLiteral("RzGroupBox1"));
    m_type = new QComboBox(connection);
    m_type->setObjectName(QStringLiteral("DatabaseType"));
    m_type->addItems({QStringLiteral("SQLite数据库"), QStringLiteral("PostgreSQL数据库")});
    m_path = new QLineEdit(connection);
    m_path->setObjectName(QStringLiteral("DatabasePath"));
    m_pathButton = browseButton(connection, "DatabasePathButton");
    m_server = new QLineEdit(connection);
    m_server->setObjectName(QStringLiteral("ServerName"));
    m_serverButton = browseButton(connection, "ServerNameButton");
    m_database = new QComboBox(connection);
    m_database->setObjectName(QStringLiteral("DatabaseName"));
    m_database->setEditable(true);
    m_database->setInsertPolicy(QComboBox::NoInsert);
    m_user = new QLineEdit(connection);
    m_user->setObjectName(QStringLiteral("UserName"));
    m_password = new QLineEdit(connection);
    m_password->setObjectName(QStringLiteral("PassWord"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout(connection);
    grid->addWidget(labelFor(connection, QStringLiteral("数据库类型:"), m_type), 0, 0);
    grid->addWidget(m_type, 0, 1, 1, 2);
    grid->addWidget(labelFor(connection, QStringLiteral("数据库路径:"), m_path), 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(m_pathButton, 1, 2);
    grid->addWidget(labelFor(connection, QStringLiteral("服务器名:"), m_server), 2, 0);
    grid->addWidget(m_server, 2, 1);
    grid->addWidget(m_serverButton, 2, 2);
    grid->addWidget(labelFor(connection, QStringLiteral("数据库名:"), m_database), 3, 0);
    grid->addWidget(m_database, 3, 1, 1, 2);
    grid->addWidget(labelFor(connection, QStringLiteral("数据库帐号:"), m_user), 4, 0);
    grid->addWidget(m_user, 4, 1, 1, 2);
    grid->addWidget(labelFor(connection, QStringLiteral("数据库密码:"), m_password), 5, 0);
    grid->addWidget(m_password, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *other = new QGroupBox(QStringLiteral("其它选项"), this);
    other->setObjectName(QStringLiteral("RzGroupBox2"));
    m_wakeDays = new WholeNumberEdit(other);
    m_wakeDays->setObjectName(QStringLiteral("WakeDays"));
    m_wakeNums = new WholeNumberEdit(other);
    m_wakeNums->setObjectName(QStringLiteral("WakeNums"));
    m_autoStart = new QCheckBox(QStringLiteral("自动启动服务"), other);
    m_autoStart->setObjectName(QStringLiteral("RzCB_AutoStartService"));
    auto *otherGrid = new QGridLayout(other);
    otherGrid->addWidget(labelFor(other, QStringLiteral("提醒周期:"), m_wakeDays), 0, 0);
    otherGrid->addWidget(m_wakeDays, 0, 1);
    otherGrid->addWidget(new QLabel(QStringLiteral("天"), other), 0, 2);
    otherGrid->addWidget(labelFor(other, QStringLiteral("提醒频率:"), m_wakeNums), 1, 0);
    otherGrid->addWidget(m_wakeNums, 1, 1);
    otherGrid->addWidget(new QLabel(QStringLiteral("分"), other), 1, 2);
    otherGrid->addWidget(m_autoStart, 2, 0, 1, 3);
    otherGrid->setColumnStretch(3, 1);

    auto *ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("RzBt_Ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("RzBt_Cancel"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(connection);
    top->addWidget(other);
    top->addLayout(buttons);
    setFixedSize(QSize(420, 0).expandedTo(sizeHint()));

    LoadConfigParam();

    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { typeChosen(index); });
    connect(m_pathButton, &QToolButton::clicked, this, [this] { guard(this, [this] { browsePath(); }); });
    connect(m_serverButton, &QToolButton::clicked, this, [this] { guard(this, [this] { browseServer(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { guard(this, [this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TConfigParam_Form::LoadConfigParam()
{
    const QString file = ConnectionConfig::configFilePath();
    const IniFile f(file);
    const QString type = f.value(Connect, QStringLiteral("DatabaseType")).trimmed();
    if (QFileInfo::exists(file) && !type.isEmpty()) {
        m_type->setCurrentIndex(type == QLatin1String("1") ? 1 : 0);
        m_path->setText(f.value(Connect, QStringLiteral("DatabasePath")));
        m_server->setText(f.value(Connect, QStringLiteral("ServerName")));
        m_database->setEditText(f.value(Connect, QStringLiteral("DatabaseName")));
        m_user->setText(f.value(Connect, QStringLiteral("UserName")));
        m_password->setText(DecryptHexStr(f.value(Connect, QStringLiteral("PassWord")), DesKeyString()));
        m_autoStart->setChecked(f.value(System, QStringLiteral("AutoStartService")) == QLatin1String("ON"));
        bool ok = false;
        const int days = f.value(System, QStringLiteral("WakeDays")).toInt(&ok);
        if (ok)
            m_wakeDays->setValue(days);
        const int nums = f.value(System, QStringLiteral("WakeNums")).toInt(&ok);
        if (ok)
            m_wakeNums->setValue(nums);
    } else {
        m_type->setCurrentIndex(0);
    }
    enableForType();
}

void TConfigParam_Form::enableForType()
{
    const bool sqlite = m_type->currentIndex() == 0;
    m_path->setEnabled(sqlite);
    m_pathButton->setEnabled(sqlite);
    m_server->setEnabled(!sqlite);
    m_serverButton->setEnabled(!sqlite);
    m_database->setEnabled(!sqlite);
    m_user->setEnabled(!sqlite);
}

void TConfigParam_Form::typeChosen(int index)
{
    enableForType();
    if (index == 0) {
        m_user->setText(QStringLiteral("Admin"));
    } else {
        m_database->setEditText(QStringLiteral("Quendal"));
        m_user->setText(QStringLiteral("postgres"));
    }
}

void TConfigParam_Form::browsePath()
{
    const QString data = AppDirs::file(QStringLiteral("Data"));
    const QString chosen = Prompt::current()->openFileName(QStringLiteral("打开"), QFileInfo(data).isDir() ? data : QString(),
                                                           QStringLiteral("*.db (*.db)"));
    if (!chosen.isEmpty())
        m_path->setText(QFileInfo(chosen).absoluteFilePath());
}

void TConfigParam_Form::browseServer()
{
    const QString host = BrowseNetServer(this);
    if (!host.isEmpty())
        m_server->setText(host);
}

bool TConfigParam_Form::connectionKeysChanged() const
{
    const IniFile f(ConnectionConfig::configFilePath());
    auto differs = [&f](const char *key, const QString &typed) {
        return f.value(Connect, QString::fromLatin1(key)) != typed;
    };
    return differs("DatabaseType", QString::number(m_type->currentIndex())) || differs("DatabasePath", m_path->text().trimmed())
           || differs("ServerName", m_server->text().trimmed()) || differs("DatabaseName", m_database->currentText().trimmed())
           || differs("UserName", m_user->text().trimmed())
           || DecryptHexStr(f.value(Connect, QStringLiteral("PassWord")), DesKeyString()) != m_password->text();
}

bool TConfigParam_Form::SaveConfigParam()
{
    IniFile f(ConnectionConfig::configFilePath());
    bool ok = f.setValue(Connect, QStringLiteral("DatabaseType"), QString::number(m_type->currentIndex()));
    ok = ok && f.setValue(Connect, QStringLiteral("DatabasePath"), m_path->text().trimmed());
    ok = ok && f.setValue(Connect, QStringLiteral("ServerName"), m_server->text().trimmed());
    ok = ok && f.setValue(Connect, QStringLiteral("DatabaseName"), m_database->currentText().trimmed());
    ok = ok && f.setValue(Connect, QStringLiteral("UserName"), m_user->text().trimmed());
    // The stored text is the encrypted form: a typed password differs from it unless both are empty.
    const QString password = m_password->text();
    if (ok && password != f.value(Connect, QStringLiteral("PassWord")))
        ok = f.setValue(Connect, QStringLiteral("PassWord"), EncryptString(password, DesKeyString()));
    ok = ok && f.setValue(System, QStringLiteral("AutoStartService"), m_autoStart->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    ok = ok && f.setValue(System, QStringLiteral("WakeDays"), QString::number(m_wakeDays->value()));
    ok = ok && f.setValue(System, QStringLiteral("WakeNums"), QString::number(m_wakeNums->value()));
    return ok && f.save();
}

void TConfigParam_Form::confirm()
{
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowInfo(text);
        focus->setFocus();
    };
    if (m_type->currentIndex() == 0) {
        if (m_path->text().trimmed().isEmpty())
            return refuse(QStringLiteral("数据库路径不能为空，请重新选择！"), m_path);
    } else {
        if (m_server->text().trimmed().isEmpty())
            return refuse(QStringLiteral("服务器名不能为空，请重新选择！"), m_server);
        if (m_database->currentText().trimmed().isEmpty())
            return refuse(QStringLiteral("数据库名不能为空，请重新输入！"), m_database);
        if (m_user->text().trimmed().isEmpty())
            return refuse(QStringLiteral("用户帐号不能为空，请重新输入！"), m_user);
    }
    // Windows still open on the database in use would go on writing into the new one.
    if (connectionKeysChanged() && m_closeWindows && !m_closeWindows())
        return;
    if (!SaveConfigParam()) {
        const QString text = QStringLiteral("系统异常：写入数据库登录参数失败！");
        SetupSupport::log(text);
        ShowInfo(text);
        return;
    }
    QString reason, error;
    bool connected = false;
    {
        SetupSupport::WaitCursor wait;
        connected = ConnectMain(&reason, &error);
    }
    // ConnectMain took the other globals from the file just written and the reminder days back
    // to their default.
    YiQiWakeDays = m_wakeDays->value();
    WakeNumsValue = m_wakeNums->value();
    if (connected) {
        ShowInfo(QStringLiteral("成功配置参数！"));
        accept();
        return;
    }
    // Nothing goes on working on the old database while the settings name another.
    Db::close();
    const QString text = QStringLiteral("连接新配置的数据库失败，请退出重试！");
    if (!error.isEmpty())
        SetupSupport::log(error);
    SetupSupport::log(text);
    ShowInfo(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason);
    done(QDialog::Rejected);
}

bool ShowConfigParam(QWidget *parent, std::function<bool()> closeWindows)
{
    TConfigParam_Form dlg(parent, std::move(closeWindows));
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
