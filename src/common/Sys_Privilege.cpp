#include "common/Sys_Privilege.h"
#include "data/Sql.h"

namespace {
QString g_account;
}

QString CurrentZhangHao() { return g_account; }

void SetCurrentZhangHao(const QString &account)
{
    g_account = account;
    emit LoginNotifier::instance()->accountChanged(account);
}

bool HasPrivilege(int privilegeId)
{
    if (g_account.isEmpty())
        return false;
    return Sql::scalar(QStringLiteral(
                           "SELECT Staff_Privilege.PRIVILEGE_ID FROM Staff_Privilege INNER JOIN Sys_Users "
                           "ON Staff_Privilege.PARTY_ROLE_ID = Sys_Users.UserID "
                           "WHERE lower(Sys_Users.UserZhangHao) = lower(:BianHao) AND Staff_Privilege.PRIVILEGE_ID = :PRIVILEGE_ID"),
                       {{QStringLiteral(":BianHao"), g_account}, {QStringLiteral(":PRIVILEGE_ID"), privilegeId}})
        .isValid();
}

LoginNotifier *LoginNotifier::instance()
{
    static LoginNotifier n;
    return &n;
}
