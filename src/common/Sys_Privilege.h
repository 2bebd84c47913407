#pragma once
#include <QObject>
#include <QString>

// The logged-in account and the privilege test that every window uses.
QString CurrentZhangHao();
void SetCurrentZhangHao(const QString &account);

// Which Sys_Users row an account names: the same account without regard to letter case, an exact
// match before a case variant, then the lowest UserID. Append to "SELECT ... FROM Sys_Users" and
// bind :ZhangHao and :Exact to the account. The login and the privilege test both take this row.
inline constexpr char AccountRowSql[] =
    " WHERE lower(Sys_Users.UserZhangHao) = lower(:ZhangHao)"
    " ORDER BY CASE WHEN Sys_Users.UserZhangHao = :Exact THEN 0 ELSE 1 END, Sys_Users.UserID";

// Another row whose account the login would take for this one (the same without regard to
// letter case), the user's own row left out, so a change of letter case alone passes. Append to
// "SELECT ... FROM Sys_Users" and bind :ZhangHao to the account and :UserID (0 for a new user).
inline constexpr char OtherAccountSql[] =
    " WHERE lower(Sys_Users.UserZhangHao) = lower(:ZhangHao) AND Sys_Users.UserID <> :UserID";

namespace Accounts {
// The 系统管理 menu and the user manager belong to the account "Admin" exactly, in this case.
bool isAdministrator(const QString &account);
// "admin" in any letter case: not deleted, its state and account not changed by the user manager.
bool isProtected(const QString &account);
}

// Whether the logged-in account holds the privilege. The account is compared without regard to
// letter case, as the login compares it; one query per call, nothing cached.
bool HasPrivilege(int privilegeId);

// Tells open windows that the account changes (a re-login): accountChanging while the earlier one
// is still current, so what a window holds under it is settled under it; then accountChanged, so
// they re-read their privileges.
class LoginNotifier : public QObject {
    Q_OBJECT
public:
    static LoginNotifier *instance();
signals:
    void accountChanging(const QString &from, const QString &to);
    void accountChanged(const QString &account);
};
