#include "admin/Sys_UserManager_Frm.h"
#include "admin/Add_User_Frm.h"
#include "common/Guard.h"
#include "common/Sys_Functions.h"
#include "common/Sys_Privilege.h"
#include "data/DataSet.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include "widgets/DataGrid.h"
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString StateField = QStringLiteral("Cal_UserState");

QString stateText(const QVariant &state)
{
    if (state.isNull())
        return QString();
    switch (state.toInt()) {
    case 0: return QStringLiteral("使用中");
    case 1: return QStringLiteral("未授权");
    case 2: return QStringLiteral("暂停使用");
    default: return QString();
    }
}
}

TSys_UserManager_Form::TSys_UserManager_Form(QWidget *parent) : TBase_Form(parent), m_users(new DataSet(this))
{
    setObjectName(QStringLiteral("TSys_UserManager_Form"));
    setWindowTitle(QStringLiteral("用户管理"));
    m_users->setObjectName(QStringLiteral("DSet_Users"));
    m_users->setSql(QStringLiteral("SELECT * FROM Sys_Users"));
    m_users->setOrderBy(QStringLiteral("UserID"));
    m_users->setUpdateTable(QStringLiteral("Sys_Users"), QStringLiteral("UserID"), false);
    m_users->setFieldType(QStringLiteral("ChangPass"), FieldType::Bool);
    m_users->addCalcField(StateField, QStringLiteral("使用状态"), [](const DataSet &ds, int row) {
        return QVariant(stateText(ds.valueAt(row, QStringLiteral("UserState"))));
    });
    const QList<QPair<const char *, const char *>> columns = {
        {"UserZhangHao", "登录名"}, {"UserName", "真名"}, {"Sex", "性别"},
        {"Dept", "部门"},           {"Duty", "职务"},     {"E_mail", "电子信箱"}};
    for (const auto &c : columns)
        m_users->setFieldCaption(QString::fromLatin1(c.first), QString::fromUtf8(c.second));
    m_users->open();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBG_Users"));
    m_grid->setDataSet(m_users, {QStringLiteral("UserZhangHao"), StateField, QStringLiteral("UserName"),
                                 QStringLiteral("Sex"), QStringLiteral("Dept"), QStringLiteral("Duty"),
                                 QStringLiteral("E_mail")});
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("RzBt_Add", "新增");
    m_edit = button("RzBt_Edit", "修改");
    m_delete = button("RzBt_Delete", "删除");
    m_authorise = button("RzBt_ShouQuan", "授权");
    m_suspend = button("RzBt_ZanTing", "暂停");
    m_resume = button("RzBt_HuiFu", "恢复");
    m_close = button("RzBt_Close", "关闭");

    auto *strip = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_delete, m_authorise, m_suspend, m_resume})
        strip->addWidget(b);
    strip->addStretch();
    strip->addWidget(m_close);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_grid, 1);
    top->addLayout(strip);
    resize(720, 460);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_Users"));
    m_addUser = m_popup->addAction(QStringLiteral("新增用户"));
    m_addUser->setObjectName(QStringLiteral("N_AddUser"));
    m_editUser = m_popup->addAction(QStringLiteral("修改用户"));
    m_editUser->setObjectName(QStringLiteral("N_EditUser"));
    m_deleteUser = m_popup->addAction(QStringLiteral("删除用户"));
    m_deleteUser->setObjectName(QStringLiteral("N_DelUser"));
    QTableView *view = m_grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &p) { m_popup->popup(view->viewport()->mapToGlobal(p)); });
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        m_deleteUser->setEnabled(!m_users->isEmpty()
                                 && !Accounts::isProtected(m_users->value(QStringLiteral("UserZhangHao")).toString()));
    });

    auto run = [this](std::function<void()> action) { return [this, action] { guard(this, action); }; };
    connect(m_add, &QPushButton::clicked, this, run([this] { ShowUserEditor(TAdd_User_Form::NewUser); }));
    connect(m_addUser, &QAction::triggered, this, run([this] { ShowUserEditor(TAdd_User_Form::NewUser); }));
    connect(m_edit, &QPushButton::clicked, this, run([this] { ShowUserEditor(TAdd_User_Form::EditUser); }));
    connect(m_editUser, &QAction::triggered, this, run([this] { ShowUserEditor(TAdd_User_Form::EditUser); }));
    connect(view, &QAbstractItemView::doubleClicked, this, run([this] { ShowUserEditor(TAdd_User_Form::EditUser); }));
    connect(m_delete, &QPushButton::clicked, this, run([this] { deleteUser(); }));
    connect(m_deleteUser, &QAction::triggered, this, run([this] { deleteUser(); }));
    connect(m_authorise, &QPushButton::clicked, this, run([this] { setState(0); }));
    connect(m_resume, &QPushButton::clicked, this, run([this] { setState(0); }));
    connect(m_suspend, &QPushButton::clicked, this, run([this] { setState(2); }));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_users, &DataSet::currentChanged, this, [this] { updateButtons(); });
    connect(m_users, &DataSet::reset, this, [this] { updateButtons(); });
    updateButtons();
}

void TSys_UserManager_Form::updateButtons()
{
    if (m_users->isEmpty()) {
        for (QPushButton *b : {m_delete, m_authorise, m_suspend, m_resume})
            b->setEnabled(false);
        return;
    }
    if (Accounts::isProtected(m_users->value(QStringLiteral("UserZhangHao")).toString())) {
        for (QPushButton *b : {m_delete, m_authorise, m_suspend, m_resume})
            b->setEnabled(false);
        return;
    }
    const QVariant state = m_users->value(QStringLiteral("UserState"));
    if (state.isNull())
        return;   // a state of no meaning leaves the buttons as they were
    switch (state.toInt()) {
    case 0:
        m_delete->setEnabled(true);
        m_authorise->setEnabled(false);
        m_suspend->setEnabled(true);
        m_resume->setEnabled(false);
        break;
    case 1:
        m_delete->setEnabled(true);
        m_authorise->setEnabled(true);
        m_suspend->setEnabled(false);
        m_resume->setEnabled(false);
        break;
    case 2:
        m_delete->setEnabled(true);
        m_authorise->setEnabled(false);
        m_suspend->setEnabled(false);
        m_resume->setEnabled(true);
        break;
    default: break;
    }
}

void TSys_UserManager_Form::setState(int state)
{
    if (m_users->isEmpty() || Accounts::isProtected(m_users->value(QStringLiteral("UserZhangHao")).toString()))
        return;
    try {
        m_users->setValue(QStringLiteral("UserState"), state);
        m_users->post();
    } catch (...) {
        m_users->cancel();   // the list shows what is stored
        throw;
    }
    updateButtons();
}

void TSys_UserManager_Form::deleteUser()
{
    if (m_users->isEmpty())
        return;
    const QString account = m_users->value(QStringLiteral("UserZhangHao")).toString();
    if (Accounts::isProtected(account) || !ConfirmDelete(account))
        return;
    const QVariant id = m_users->value(QStringLiteral("UserID"));
    try {
        Transaction t;
        Sql::execute(QStringLiteral("DELETE FROM Staff_Privilege WHERE PARTY_ROLE_ID = :PARTY_ROLE_ID"),
                     {{QStringLiteral(":PARTY_ROLE_ID"), id}});
        Sql::execute(QStringLiteral("DELETE FROM Sys_Users WHERE UserID = :UserID"), {{QStringLiteral(":UserID"), id}});
        t.commit();
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        try {
            WriteDailyLog(QString::fromUtf8(e.what()));
        } catch (const SilentAbort &) {
            // the log has said why it could not write; the failure is still told
        }
        ShowDeleteError();
        return;
    }
    m_users->refresh();
}

bool TSys_UserManager_Form::ShowUserEditor(int mode)
{
    if (mode == TAdd_User_Form::EditUser && m_users->isEmpty())
        return false;
    TAdd_User_Form editor(m_users, mode, this);
    const bool ok = Prompt::current()->execDialog(&editor) == QDialog::Accepted;
    updateButtons();
    return ok;
}

void ShowUserManager(QWidget *parent)
{
    if (!Accounts::isAdministrator(CurrentZhangHao()))
        return;
    TSys_UserManager_Form dlg(parent);
    Prompt::current()->execDialog(&dlg);
}
