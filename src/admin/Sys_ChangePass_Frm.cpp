#include "admin/Sys_ChangePass_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/PasswordHash.h"
#include "data/DbError.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSys_ChangePass_Form::TSys_ChangePass_Form(QWidget *parent) : TBase_Form(parent)
{
    setObjectName(QStringLiteral("TSys_ChangePass_Form"));
    setWindowTitle(QStringLiteral("更改密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(30);
        e->installEventFilter(this);
        return e;
    };
    m_old = box("Edit_OldPass");
    m_new = box("Edit_NewPass");
    m_confirm = box("Edit_ConfirmPass");
    m_ok = new QPushButton(QStringLiteral("确 定"), this);
    m_ok->setObjectName(QStringLiteral("RzBt_Ok"));
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("RzBt_Cancel"));
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认新密码："), m_confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(320, 160)));

    connect(m_ok, &QPushButton::clicked, this, [this] { guard(this, [this] { changePassword(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_old->setFocus();
}

bool TSys_ChangePass_Form::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == m_old)
                m_new->setFocus();
            else if (o == m_new)
                m_confirm->setFocus();
            else if (o == m_confirm)
                m_ok->click();
            return true;
        }
    }
    return TBase_Form::eventFilter(o, e);
}

void TSys_ChangePass_Form::changePassword()
{
    // The row the login took (the account compared without regard to letter case), checked by
    // its stored password in whatever form it is kept.
    const QString account = CurrentZhangHao();
    Sql q;
    q.exec(QStringLiteral("SELECT UserID, UserPass FROM Sys_Users") + QLatin1String(AccountRowSql),
           {{QStringLiteral(":ZhangHao"), account}, {QStringLiteral(":Exact"), account}});
    if (account.isEmpty() || !q.next() || !PasswordHash::matches(q.value(1).toString(), m_old->text())) {
        ShowInfo(QStringLiteral("旧密码错误！"));
        m_old->setFocus();
        return;
    }
    const QVariant userId = q.value(0);
    if (m_new->text() != m_confirm->text()) {
        ShowInfo(QStringLiteral("校验不对，请重新确认新密码！"));
        m_confirm->setFocus();
        return;
    }
    int changed = 0;
    try {
        changed = Sql::execute(QStringLiteral("UPDATE Sys_Users SET UserPass = :MiMa WHERE UserID = :UserID"),
                               {{QStringLiteral(":MiMa"), PasswordHash::hash(m_new->text())},
                                {QStringLiteral(":UserID"), userId}});
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        try {
            WriteDailyLog(QString::fromUtf8(e.what()));
        } catch (const SilentAbort &) {
            // the log has said why it could not write; the failure is still told
        }
    }
    if (changed == 0) {   // failed, or the account went meanwhile
        ShowInfo(QStringLiteral("密码更改失败！"));
        return;
    }
    ShowInfo(QStringLiteral("密码更改成功！"));
    accept();
}

void ShowChangePassword(QWidget *parent)
{
    TSys_ChangePass_Form dlg(parent);
    Prompt::current()->execDialog(&dlg);
}
