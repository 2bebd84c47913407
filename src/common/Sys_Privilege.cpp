/*
 * Keeps the logged-in account in one string and looks privileges up for it in the database at each
 * question; a change of account is announced both before and after that string is replaced.
 */
#include "common/Sys_Privilege.h"
#include "data/Sql.h"

namespace {
QString g_account;
}

QString CurrentZhangHao() { return g_account; }

void SetCurrentZhangHao(const QString &account)
{
    emit LoginNotifier::instance()->accountChanging(g_account, account);
    // Replaced between the two signals: a directly connected slot of accountChanging that calls
    // HasPrivilege is still answered for the earlier account, one of accountChanged for the new.
    g_account = account;
    emit LoginNotifier::instance()->accountChanged(account);
}

bool HasPrivilege(int privilegeId)
{
    // An empty account means no login, so no privilege is held and no query runs.
    if (g_account.isEmpty())
        return false;
    // The privileges of the one row the login takes (an exact match before a case variant), not
    // those of every account that differs only in case.
    return Sql::scalar(QStringLiteral("SELECT Staff_Privilege.PRIVILEGE_ID FROM Staff_Privilege "
                                      "WHERE Staff_Privilege.PRIVILEGE_ID = :PRIVILEGE_ID AND Staff_Privilege.PARTY_ROLE_ID = "
                                      "(SELECT Sys_Users.UserID FROM Sys_Users")
                           + QLatin1String(AccountRowSql) + QStringLiteral(" LIMIT 1)"),
                       {{QStringLiteral(":ZhangHao"), g_account}, {QStringLiteral(":Exact"), g_account},
                        {QStringLiteral(":PRIVILEGE_ID"), privilegeId}})
        .isValid();
}

bool Accounts::isAdministrator(const QString &account)
{
    return account == QLatin1String("Admin");
}

bool Accounts::isProtected(const QString &account)
{
    return account.toLower() == QLatin1String("admin");
}

LoginNotifier *LoginNotifier::instance()
{
    static LoginNotifier n;
    return &n;
}
