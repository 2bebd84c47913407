#pragma once
#include "common/Base_Frm.h"

class QLineEdit;
class QPushButton;

// 更改密码: the logged-in user's own password, the old one checked as the login checks it.
class TSys_ChangePass_Form : public TBase_Form {
    Q_OBJECT
public:
    explicit TSys_ChangePass_Form(QWidget *parent = nullptr);
    void changePassword();   // 确 定

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

void ShowChangePassword(QWidget *parent);
