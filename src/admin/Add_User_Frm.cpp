#include "admin/Add_User_Frm.h"
#include "admin/PrivilegeTreeUtils.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "core/PasswordHash.h"
#include "core/TextRules.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/KeyNumbering.h"
#include "data/RecordBuffer.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include "widgets/FieldBinder.h"
#include "widgets/RecordPage.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
using RecordPage::Editor;

const QString AccountLabel = QStringLiteral("登 录 名:");

// The marked boxes must be filled in (the password may be left empty).
const QVector<RecordPage::Group> UserInfo = {
    {"GroupBox_UserInfo",
     {{{"<font color=red>*</font>登 录 名:", "UserZhangHao", Editor::Line, 3}},
      {{"<font color=red>*</font>密　　码:", "UserPass", Editor::Line, 3}},
      {{"<font color=red>*</font>确认密码:", "UserPass_QR", Editor::Line, 3}},
      {{"<font color=red>*</font>使用状态:", "UserState", Editor::List, 3}},
      {{"真实姓名:", "UserName", Editor::Line, 3}},
      {{"性　　别:", "Sex", Editor::List, 3}},
      {{"部　　门:", "Dept", Editor::Line, 3}},
      {{"职　　务:", "Duty", Editor::Line, 3}},
      {{"电子信箱:", "E_mail", Editor::Line, 3}},
      {{nullptr, "ChangPass", Editor::Checks, 3, false, "用户不能更改密码"}}}}};

// The names of both department dictionaries, each once, in name order.
const char DepartmentSql[] =
    "SELECT DISTINCT MingCheng FROM (SELECT BuMenMingCheng AS MingCheng FROM J_ShiYongBuMen "
    "UNION SELECT PeiShuDanWei AS MingCheng FROM J_PeiShuDanWei) BuMen "
    "WHERE MingCheng IS NOT NULL AND MingCheng <> '' ORDER BY MingCheng";

const char *const Copied[] = {"UserID", "UserZhangHao", "UserName", "UserSetID", "UserState",
                              "Sex",    "Dept",         "Duty",     "E_mail",    "ChangPass"};
}

TAdd_User_Form::TAdd_User_Form(DataSet *users, int mode, QWidget *parent)
    : TBase_Form(parent), m_users(users), m_mode(mode), m_info(new RecordBuffer(this))
{
    setObjectName(QStringLiteral("TAdd_User_Form"));
    setWindowTitle(mode == NewUser ? QStringLiteral("新增用户") : QStringLiteral("修改用户"));
    m_info->setObjectName(QStringLiteral("MT_User"));
    m_info->addField(QStringLiteral("UserID"), FieldType::Int);
    m_info->addField(QStringLiteral("UserZhangHao"), FieldType::String, 20);
    m_info->addField(QStringLiteral("UserName"), FieldType::String, 20);
    m_info->addField(QStringLiteral("UserPass"), FieldType::String, 50);
    m_info->addField(QStringLiteral("UserPass_QR"), FieldType::String, 50);
    m_info->addField(QStringLiteral("UserSetID"), FieldType::Int);
    m_info->addField(QStringLiteral("UserState"), FieldType::Int);
    m_info->addField(QStringLiteral("ChangPass"), FieldType::Bool);
    m_info->addField(QStringLiteral("Sex"), FieldType::String, 10);
    m_info->addField(QStringLiteral("Dept"), FieldType::String, 50);
    m_info->addField(QStringLiteral("Duty"), FieldType::String, 50);
    m_info->addField(QStringLiteral("E_mail"), FieldType::String, 200);
    // A new user starts in use and may change the password.
    m_info->setValue(QStringLiteral("UserState"), 0);
    m_info->setValue(QStringLiteral("ChangPass"), false);
    m_info->post();
    build();
    FormShow();
}

TAdd_User_Form::~TAdd_User_Form() = default;

void TAdd_User_Form::build()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("RzPageControl_User"));

    RecordPage::Builder page;
    QWidget *info = page.build(QStringLiteral("TabSheet_UserInfo"), UserInfo);
    m_pages->addTab(info, QStringLiteral("用户信息"));
    m_account = qobject_cast<QLineEdit *>(page.editor(QStringLiteral("UserZhangHao")));
    m_pass = qobject_cast<QLineEdit *>(page.editor(QStringLiteral("UserPass")));
    m_passConfirm = qobject_cast<QLineEdit *>(page.editor(QStringLiteral("UserPass_QR")));
    m_state = qobject_cast<QComboBox *>(page.editor(QStringLiteral("UserState")));
    m_changPass = qobject_cast<QCheckBox *>(page.editor(QStringLiteral("ChangPass")));
    m_pass->setEchoMode(QLineEdit::Password);
    m_passConfirm->setEchoMode(QLineEdit::Password);

    m_binder = new FieldBinder(m_info, this);
    for (const char *f : {"UserZhangHao", "UserPass", "UserPass_QR", "UserName", "Dept", "Duty", "E_mail"})
        m_binder->bind(qobject_cast<QLineEdit *>(page.editor(QString::fromLatin1(f))), QString::fromLatin1(f));
    m_binder->bind(m_state, QStringLiteral("UserState"),
                   {{0, QStringLiteral("使用中")}, {1, QStringLiteral("未授权")}, {2, QStringLiteral("暂停使用")}});
    auto *sex = qobject_cast<QComboBox *>(page.editor(QStringLiteral("Sex")));
    m_binder->bind(sex, QStringLiteral("Sex"), {{QStringLiteral("男"), QStringLiteral("男")}, {QStringLiteral("女"), QStringLiteral("女")}});
    m_binder->bind(m_changPass, QStringLiteral("ChangPass"));

    auto *privilegePage = new QWidget(m_pages);
    privilegePage->setObjectName(QStringLiteral("TabSheet_Privilege"));
    auto *pl = new QVBoxLayout(privilegePage);
    m_tree = new QTreeWidget(privilegePage);
    m_tree->setObjectName(QStringLiteral("RzCheckTree_Privilege"));
    m_tree->setHeaderHidden(true);
    pl->addWidget(m_tree);
    m_pages->addTab(privilegePage, QStringLiteral("用户权限"));

    auto *departmentPage = new QWidget(m_pages);
    departmentPage->setObjectName(QStringLiteral("TabSheet_BuMen"));
    auto *dl = new QVBoxLayout(departmentPage);
    m_departments = new QListWidget(departmentPage);
    m_departments->setObjectName(QStringLiteral("RzCheckList_BuMen"));
    dl->addWidget(m_departments);
    m_pages->addTab(departmentPage, QStringLiteral("允许查看的部门"));

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("RzBt_Ok"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("RzBt_Cancel"));
    for (QPushButton *b : {m_ok, m_cancel})
        b->setAutoDefault(false);
    auto *strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(m_ok);
    strip->addWidget(m_cancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_pages, 1);
    top->addLayout(strip);
    resize(460, 440);

    m_enterChain = {m_account, m_pass, m_passConfirm, page.editor(QStringLiteral("UserName")), sex,
                    page.editor(QStringLiteral("Dept")), page.editor(QStringLiteral("Duty")),
                    page.editor(QStringLiteral("E_mail")), m_changPass};
    for (QWidget *w : std::as_const(m_enterChain))
        w->installEventFilter(this);

    connect(m_ok, &QPushButton::clicked, this, [this] { guard(this, [this] { SaveUser(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { guard(this, [this] { pageChanged(); }); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_ticksChanged = true;
    });
    connect(m_departments, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_ticksChanged = true;
    });
}

void TAdd_User_Form::FormShow()
{
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    QString managed;
    if (m_mode == EditUser && m_users && m_users->isOpen() && !m_users->isEmpty()) {
        for (const char *f : Copied) {
            const QString name = QString::fromLatin1(f);
            const QVariant v = m_users->value(name);
            if (name == QLatin1String("ChangPass"))
                m_info->setValue(name, sqlBool(v));
            else if (!v.isNull())
                m_info->setValue(name, v);
        }
        // No password is shown: empty boxes keep the stored one.
        m_userId = m_users->value(QStringLiteral("UserID")).toInt();
        m_previousAccount = m_users->value(QStringLiteral("UserZhangHao")).toString();
        managed = m_users->value(QStringLiteral("GLBMPrivilege")).toString();
        m_info->post();
        if (Accounts::isProtected(m_previousAccount)) {
            m_account->setEnabled(false);
            m_state->setEnabled(false);
        }
        m_reloadOnPageChange = true;
    } else {
        m_mode = NewUser;
    }
    m_privileges = std::make_unique<TPrivilegeTreeUtils>(m_tree, m_userId);
    m_privileges->StartPrivilegeFill();
    fillDepartments(managed);
}

void TAdd_User_Form::fillDepartments(const QString &managed)
{
    m_departments->clear();
    const QStringList ticked = SplitTrimmed(managed, QLatin1Char(','));
    Sql q;
    q.exec(QString::fromLatin1(DepartmentSql));
    while (q.next()) {
        const QString name = q.value(0).toString();
        auto *item = new QListWidgetItem(name, m_departments);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

QString TAdd_User_Form::tickedDepartments() const
{
    QStringList out;
    for (int i = 0; i < m_departments->count(); ++i)
        if (m_departments->item(i)->checkState() == Qt::Checked)
            out << m_departments->item(i)->text();
    return out.join(QLatin1Char(','));
}

void TAdd_User_Form::showEvent(QShowEvent *e)
{
    TBase_Form::showEvent(e);
    (m_account->isEnabled() ? m_account : m_pass)->setFocus();
}

void TAdd_User_Form::pageChanged()
{
    m_tree->expandAll();
    if (!m_reloadOnPageChange)
        return;
    m_reloadOnPageChange = false;
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    m_privileges->LoadUserPrivileges();
}

bool TAdd_User_Form::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const int at = m_enterChain.indexOf(qobject_cast<QWidget *>(o));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0) {
            if (o == m_changPass) {
                m_ok->click();
                return true;
            }
            for (int i = at + 1; i < m_enterChain.size(); ++i)
                if (m_enterChain[i]->isEnabled()) {
                    m_enterChain[i]->setFocus();
                    break;
                }
            return true;
        }
    }
    return TBase_Form::eventFilter(o, e);
}

void TAdd_User_Form::stopAt(QWidget *box)
{
    m_pages->setCurrentIndex(0);
    box->setFocus();
    throw SilentAbort();
}

bool TAdd_User_Form::hasUnsavedEdits() const
{
    return m_info->isEditing() || m_ticksChanged;
}

void TAdd_User_Form::SaveUser()
{
    const QString account = m_info->value(QStringLiteral("UserZhangHao")).toString().trimmed();
    if (account.isEmpty()) {
        WarnEmptyField(AccountLabel);
        stopAt(m_account);
    }
    // The login takes an account without regard to letter case: another row that differs only
    // in case is the same account. The user's own row does not count, so a change of case passes.
    if (m_mode == NewUser || account != m_previousAccount) {
        const QVariant other = Sql::scalar(QStringLiteral("SELECT Sys_Users.UserID FROM Sys_Users")
                                               + QLatin1String(OtherAccountSql),
                                           {{QStringLiteral(":ZhangHao"), account}, {QStringLiteral(":UserID"), m_userId}});
        if (other.isValid()) {
            WarnDuplicateField(AccountLabel);
            stopAt(m_account);
        }
    }
    const QString pass = m_info->value(QStringLiteral("UserPass")).toString();
    if (pass != m_info->value(QStringLiteral("UserPass_QR")).toString()) {
        ShowWarning(QStringLiteral("确认密码错误，请重新确认或输入新密码！"));
        stopAt(m_passConfirm);
    }
    // Hashed before the transaction: it takes a moment and needs no lock. Editing, empty boxes
    // keep the stored password; a new user's is hashed even when empty.
    QString hash;
    if (m_mode == NewUser || !pass.isEmpty())
        hash = PasswordHash::hash(pass);

    auto text = [this](const char *f) { return m_info->value(QString::fromLatin1(f)).toString().trimmed(); };
    const bool adding = m_mode == NewUser;
    const auto unhook = qScopeGuard([this] {
        m_users->beforeWrite = nullptr;
        m_users->afterWrite = nullptr;
    });
    try {
        if (adding)
            m_users->append();
        else
            m_users->edit();
        m_users->setValue(QStringLiteral("UserZhangHao"), account);
        m_users->setValue(QStringLiteral("UserName"), text("UserName"));
        if (!hash.isEmpty())
            m_users->setValue(QStringLiteral("UserPass"), hash);
        m_users->setValue(QStringLiteral("UserState"), m_info->value(QStringLiteral("UserState")));
        m_users->setValue(QStringLiteral("Sex"), text("Sex"));
        m_users->setValue(QStringLiteral("Dept"), text("Dept"));
        m_users->setValue(QStringLiteral("Duty"), text("Duty"));
        m_users->setValue(QStringLiteral("E_mail"), text("E_mail"));
        m_users->setValue(QStringLiteral("ChangPass"), m_info->value(QStringLiteral("ChangPass")).toBool());
        m_users->setValue(QStringLiteral("GLBMPrivilege"), tickedDepartments());
        // The user's row and privileges stand or fall together, the new key drawn inside.
        if (adding)
            m_users->beforeWrite = [](DataSet &ds) {
                KeyNumbering::lockTable(QStringLiteral("Sys_Users"));
                ds.setValue(QStringLiteral("UserID"), NextId(QStringLiteral("UserID"), QStringLiteral("Sys_Users")));
            };
        m_users->afterWrite = [this](DataSet &ds) {
            m_privileges->SaveUserPrivileges(ds.value(QStringLiteral("UserID")).toInt());
        };
        m_users->post();
    } catch (const SilentAbort &) {
        m_users->cancel();
        throw;
    } catch (const FieldValueError &e) {
        m_users->cancel();
        ShowWarning(e.message());
        throw SilentAbort();
    } catch (const std::exception &e) {
        // Nothing of the user was kept; the input stays for another try.
        m_users->cancel();
        try {
            WriteDailyLog(QString::fromUtf8(e.what()));
        } catch (const SilentAbort &) {
            // the log has said why it could not write; the failure is still told
        }
        ShowSaveError();
        throw SilentAbort();
    }
    m_info->post();
    m_ticksChanged = false;
    accept();
}

void TAdd_User_Form::reject()
{
    if (hasUnsavedEdits()) {
        const auto answer = Prompt::current()->message(Prompt::Icon::Question, QStringLiteral("Tessaly"),
                                                       QStringLiteral("数据没有保存，保存数据？"),
                                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                       QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            guard(this, [this] { SaveUser(); });   // closes when saved; a failed check keeps it open
            return;
        }
        if (answer != QMessageBox::No)
            return;
    }
    TBase_Form::reject();
}
