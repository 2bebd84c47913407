#pragma once
#include "ScriptedPrompt.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// Signs in as Admin with the empty password on the login dialog.
inline ScriptedPrompt::DialogHandler loginAdmin()
{
    return [](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cxLCB_UserName"))->setEditText(QStringLiteral("Admin"));
        d->findChild<QLineEdit *>(QStringLiteral("cxMaskEdit_Password"))->setText(QString());
        d->findChild<QPushButton *>(QStringLiteral("GBtn_Login"))->click();
        return d->result();
    };
}
