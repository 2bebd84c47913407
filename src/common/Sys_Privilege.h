#pragma once
#include <QObject>
#include <QString>

// The logged-in account and the privilege test that every window uses.
QString CurrentZhangHao();
void SetCurrentZhangHao(const QString &account);

// Whether the logged-in account holds the privilege. The account is compared without regard to
// letter case, as the login compares it; one query per call, nothing cached.
bool HasPrivilege(int privilegeId);

// Tells open windows that the account changed (a re-login), so they re-read their privileges.
class LoginNotifier : public QObject {
    Q_OBJECT
public:
    static LoginNotifier *instance();
signals:
    void accountChanged(const QString &account);
};
