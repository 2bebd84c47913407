#pragma once
#include "ScriptedPrompt.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// Signs in as the account with the empty password on the login dialog.
inline ScriptedPrompt::DialogHandler loginAs(const QString &account)
{
    return [account](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(account);
        d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(QString());
        d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
        return d->result();
    };
}

inline ScriptedPrompt::DialogHandler loginAdmin() { return loginAs(QStringLiteral("Admin")); }
