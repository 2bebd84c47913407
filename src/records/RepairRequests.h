#pragma once
#include <QStringList>
#include "data/Sql.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

// Repair requests (T_BaoXiuJiLu): the list a user may see, and the writes of the request window.
namespace RepairRequests {

// The typed part of a request; key invalid for one not stored yet.
struct Request {
    QVariant key;
    QDateTime date;
    QVariant instrument;   // D_YiQiSheBei.BianHao
    QString code, name, model;
    QString department, reporter, cause, formFilled;
};

// The request being edited is no longer stored (deleted meanwhile).
class Vanished : public std::runtime_error {
public:
    Vanished() : std::runtime_error("repair request no longer stored") {}
};

// The list for the account: every request with seeAll, otherwise the account's own; newest first.
QString listSql(bool seeAll);
// The list's order until a title's sort marker sets another, and the titles that may set one.
QString listOrder();
const QStringList &sortableFields();
SqlParams listParams(bool seeAll, const QString &account);

// Stores a new request (numbered inside the inserting transaction, retried once on a colliding
// key) or the edit of a stored one; returns its key. An edit of a vanished request throws Vanished.
int save(const Request &r, const QString &account, QSqlDatabase db = Db::main());
void remove(const QVariant &key, QSqlDatabase db = Db::main());

// The instrument's code, name (cut to what the request holds) and model; false when it is gone.
bool instrument(int key, QString &code, QString &name, QString &model, QSqlDatabase db = Db::main());

// The request keeps at most this much of the instrument's name.
constexpr int NameLength = 50;
// What the columns hold: the department 100 characters, the cause 500, the other texts 50.
constexpr int DepartmentLength = 100;
constexpr int CauseLength = 500;
constexpr int TextLength = 50;
}
