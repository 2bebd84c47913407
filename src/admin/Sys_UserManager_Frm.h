#pragma once
#include "common/Base_Frm.h"

class DataGrid;
class DataSet;
class QAction;
class QMenu;
class QPushButton;

// 用户管理: the accounts with their states; new, edit and delete through the user editor, and the
// state buttons 授权, 暂停, 恢复. The accounts admin (any letter case) keep their state and stay.
class TSys_UserManager_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TSys_UserManager_Form(QWidget *parent = nullptr);

    DataSet *users() const { return m_users; }
    // mode 1: a new user, 0: the current row's. True when the editor closed with OK.
    bool ShowUserEditor(int mode);

private:
    void updateButtons();
    void setState(int state);
    void deleteUser();

    DataSet *m_users;
    DataGrid *m_grid;
    QPushButton *m_add, *m_edit, *m_delete, *m_authorise, *m_suspend, *m_resume, *m_close;
    QMenu *m_popup;
    QAction *m_addUser, *m_editUser, *m_deleteUser;
};

// 用户管理 of the main menu: for the account "Admin" only (the menu's own rule, checked again).
void ShowUserManager(QWidget *parent);
