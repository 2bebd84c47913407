#include "admin/Login_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/PasswordHash.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLogin_Form::TLogin_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TLogin_Form"));
    setWindowTitle(QStringLiteral("登录系统"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *picture = new QLabel(QStringLiteral("Tessaly\n\nV6.5"), this);
    picture->setObjectName(QStringLiteral("Image_Login"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(160, 180);
    picture->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f5f9e, stop:1 #7fa7d8);"
                                          "color: white; font-size: 16pt; font-weight: bold;"));
    auto *version = new QLabel(QStringLiteral("V6.5"), this);
    version->setObjectName(QStringLiteral("Lab_Version"));

    auto *lUser = new QLabel(QStringLiteral("用户名:"), this);
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("cxLCB_UserName"));
    m_user->setEditable(true);
    m_user->setMaxVisibleItems(20);
    m_user->setInsertPolicy(QComboBox::NoInsert);
    // The account is taken as typed: without this, leaving the box replaces "admin" by the listed
    // "Admin" (and a case variant of another account by that account).
    m_user->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_user->setMinimumWidth(160);
    lUser->setBuddy(m_user);

    auto *lPass = new QLabel(QStringLiteral("密  码:"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("cxMaskEdit_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    lPass->setBuddy(m_password);

    auto *hint = new QLabel(QStringLiteral("初始用户:Admin \n初始密码为空 "), this);
    hint->setObjectName(QStringLiteral("Lab_Hint"));

    m_login = new QPushButton(QStringLiteral("登 录"), this);
    m_login->setObjectName(QStringLiteral("GBtn_Login"));
    m_cancel = new QPushButton(QStringLiteral("放 弃"), this);
    m_cancel->setObjectName(QStringLiteral("GBtn_Cancel"));
    // With auto-default on, a focused button would take Enter as a click itself before
    // keyPressEvent could decide on the key.
    m_login->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto *form = new QGridLayout;
    form->addWidget(lUser, 0, 0);
    form->addWidget(m_user, 0, 1);
    form->addWidget(lPass, 1, 0);
    form->addWidget(m_password, 1, 1);
    form->addWidget(hint, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);
    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto *left = new QVBoxLayout;
    left->addWidget(picture, 1);
    left->addWidget(version, 0, Qt::AlignHCenter);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);
    setFixedSize(sizeHint().expandedTo(QSize(440, 240)));

    connect(m_login, &QPushButton::clicked, this, [this] { guard(this, [this] { tryLogin(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    loadAccounts();
    m_user->setFocus();
}

// Lists the account names but sorts them by UserName, so the list need not look alphabetical. Rows
// read before a failure stay in the box.
void TLogin_Form::loadAccounts()
{
    try {
        Sql q;
        q.exec(QStringLiteral("SELECT UserZhangHao FROM Sys_Users ORDER BY UserName"));
        while (q.next())
            m_user->addItem(q.value(0).toString());
        // Adding the first item to an empty combo box selects it; this clears the selection so
        // that no account is suggested.
        m_user->setCurrentIndex(-1);
        m_user->setEditText(QString());
        m_listOpened = true;
    } catch (const std::exception &) {
        m_listOpened = false;
    }
}

void TLogin_Form::keyPressEvent(QKeyEvent *e)
{
    // click() goes through the button's connection, so this path runs inside the same guard as a
    // mouse click.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == m_password) {
        m_login->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;   // Enter elsewhere does not close the dialog
    QDialog::keyPressEvent(e);   // Esc abandons
}

void TLogin_Form::tryLogin()
{
    const QString typed = m_user->currentText();
    const QString password = m_password->text();

    // Accounts compare without regard to case; an exact match wins over a case variant.
    Sql q;
    q.exec(QStringLiteral("SELECT UserID, UserZhangHao, UserPass, UserState, ChangPass FROM Sys_Users")
               + QLatin1String(AccountRowSql),
           {{QStringLiteral(":ZhangHao"), typed}, {QStringLiteral(":Exact"), typed}});
    auto countFailure = [this] {
        if (++m_failed >= MaxFailedAttempts)
            reject();
    };
    if (!q.next()) {
        ShowMessageForm(1, QStringLiteral("用户名错误！"));
        m_user->setFocus();
        countFailure();
        return;
    }
    const int userId = q.value(0).toInt();
    const QString stored = q.value(1).toString();
    const QString storedPass = q.value(2).toString();
    const QString state = q.value(3).toString().trimmed();
    const bool changPass = sqlBool(q.value(4));
    if (state == QLatin1String("1")) {
        ShowWarning(QStringLiteral("该用户未授权,请与管理员联系！"));
        return;
    }
    if (state == QLatin1String("2")) {
        ShowWarning(QStringLiteral("该用户暂停使用,请与管理员联系！"));
        return;
    }

    if (!PasswordHash::matches(storedPass, password)) {
        ShowMessageForm(1, QStringLiteral("密码错误！"));
        m_password->clear();
        m_password->setFocus();
        countFailure();
        return;
    }
    // An old scrambled value (or weaker parameters) is replaced by a current hash.
    if (PasswordHash::needsRehash(storedPass)) {
        try {
            Sql::execute(QStringLiteral("UPDATE Sys_Users SET UserPass = :p WHERE UserID = :id"),
                         {{QStringLiteral(":p"), PasswordHash::hash(password)}, {QStringLiteral(":id"), userId}});
        } catch (const std::exception &e) {
            // The old value still verifies: the login goes on, even when the log cannot take the
            // reason (its own box has said so then).
            try {
                WriteDailyLog(QString::fromLocal8Bit(e.what()));
            } catch (const SilentAbort &) {
            }
        }
    }
    m_account = typed;
    m_userId = userId;
    m_storedAccount = stored;
    m_changPass = changPass;
    accept();
}
