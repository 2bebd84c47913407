#pragma once
#include "common/Base_Frm.h"
#include <memory>

class DataSet;
class FieldBinder;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class RecordBuffer;
class TPrivilegeTreeUtils;

// The user editor: 用户信息 (a record page over the one-row buffer), 用户权限 (the privilege
// check tree) and 允许查看的部门 (the departments of both dictionaries). It writes through the
// user list's dataset: a new user is appended to it, an edited one posted through it, the user's
// row and privileges in one transaction.
class TAdd_User_Form : public TBase_Form {
    Q_OBJECT
public:
    enum Mode { EditUser = 0, NewUser = 1 };
    // users: the list's dataset; in edit mode its current row is the user edited.
    TAdd_User_Form(DataSet *users, int mode, QWidget *parent = nullptr);
    ~TAdd_User_Form() override;

    RecordBuffer *MT_User() const { return m_info; }
    // 确定: checks, then the user and the privileges, then closes with OK. A check that fails or
    // a save that fails keeps the dialog open with its input.
    void SaveUser();

protected:
    void reject() override;   // Esc, 取消 and the close box: the save question first
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void FormShow();
    void fillDepartments(const QString &managed);
    QString tickedDepartments() const;
    bool hasUnsavedEdits() const;
    void stopAt(QWidget *box);   // shows the 用户信息 page with the focus on box, ends the action
    void pageChanged();

    DataSet *m_users;
    int m_mode;
    RecordBuffer *m_info;
    FieldBinder *m_binder = nullptr;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_pass = nullptr;
    QLineEdit *m_passConfirm = nullptr;
    QComboBox *m_state = nullptr;
    QCheckBox *m_changPass = nullptr;
    QTreeWidget *m_tree = nullptr;
    QListWidget *m_departments = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QWidget *> m_enterChain;
    std::unique_ptr<TPrivilegeTreeUtils> m_privileges;
    QString m_previousAccount;
    int m_userId = 0;
    bool m_ticksChanged = false;
    bool m_reloadOnPageChange = false;
    bool m_loading = false;
};
