/*
 * Builds the query for the list of repair requests and stores, changes and deletes them in
 * T_BaoXiuJiLu. The list is put together from listSql(), listParams() and listOrder(), the first
 * two called with the same seeAll. save() chooses between update and insert by the request's key,
 * and both bind the values that fields() has cut to length.
 */
#include "records/RepairRequests.h"
#include "data/DataSet.h"
#include "data/KeyNumbering.h"

namespace RepairRequests {

// Without seeAll the list is limited to one account's requests, and the statement then needs the
// :Operator value from listParams().
QString listSql(bool seeAll)
{
    QString text = QStringLiteral("SELECT * FROM T_BaoXiuJiLu ");
    if (!seeAll)
        text += QStringLiteral("WHERE (Operator = :Operator)");
    return text;
}

// The highest Sequence comes first.
QString listOrder()
{
    return QStringLiteral("Sequence DESC");
}

const QStringList &sortableFields()
{
    static const QStringList fields = {
        QStringLiteral("BaoXiuRiQi"),    QStringLiteral("SheBeiBianHao"),  QStringLiteral("SheBeiMingCheng"),
        QStringLiteral("XingHaoGuiGe"),  QStringLiteral("BaoXiuBuMen"),    QStringLiteral("BaoXiuRenYuan"),
        QStringLiteral("SunHuaiYuanYin"), QStringLiteral("TianXieBaoXiuDan")};
    return fields;
}

SqlParams listParams(bool seeAll, const QString &account)
{
    if (seeAll)
        return {};
    return {{QStringLiteral(":Operator"), account}};
}

// Every text within its column, so that both back ends keep the same (the boxes hold them there
// already; what comes from elsewhere, the instrument's and the account's, is cut the same way).
static SqlParams fields(const Request &r)
{
    // Only the values common to update and insert; save() adds the key and, for a new request, the
    // rest.
    return {{QStringLiteral(":BaoXiuRiQi"), r.date},
            {QStringLiteral(":SheBeiID"), r.instrument},
            {QStringLiteral(":SheBeiBianHao"), cutToLength(r.code, TextLength)},
            {QStringLiteral(":SheBeiMingCheng"), cutToLength(r.name, NameLength)},
            {QStringLiteral(":XingHaoGuiGe"), cutToLength(r.model, TextLength)},
            {QStringLiteral(":BaoXiuBuMen"), cutToLength(r.department, DepartmentLength)},
            {QStringLiteral(":BaoXiuRenYuan"), cutToLength(r.reporter, TextLength)},
            {QStringLiteral(":SunHuaiYuanYin"), cutToLength(r.cause, CauseLength)},
            {QStringLiteral(":TianXieBaoXiuDan"), cutToLength(r.formFilled, TextLength)}};
}

// Returns the request's key, the existing one or the newly given one. An update leaves Sequence,
// Operator and AddTime alone, so a changed request keeps its place in the list and the account it
// belongs to.
int save(const Request &r, const QString &account, QSqlDatabase db)
{
    if (r.key.isValid() && !r.key.isNull()) {
        SqlParams p = fields(r);
        p.push_back({QStringLiteral(":BianHao"), r.key});
        Transaction t(db);
        const int n = Sql::execute(QStringLiteral(
            "UPDATE T_BaoXiuJiLu SET BaoXiuRiQi = :BaoXiuRiQi, SheBeiID = :SheBeiID, SheBeiBianHao = :SheBeiBianHao, "
            "SheBeiMingCheng = :SheBeiMingCheng, XingHaoGuiGe = :XingHaoGuiGe, BaoXiuBuMen = :BaoXiuBuMen, "
            "BaoXiuRenYuan = :BaoXiuRenYuan, SunHuaiYuanYin = :SunHuaiYuanYin, TianXieBaoXiuDan = :TianXieBaoXiuDan "
            "WHERE BianHao = :BianHao"), p, db);
        // No row has this key any more. Throwing here skips the commit.
        if (n != 1)
            throw Vanished();
        t.commit();
        return r.key.toInt();
    }
    // The id comes from the numbering helper, while Sequence is numbered separately in the same
    // table. The parameters are built inside the lambda, so each call starts from a fresh list
    // with its own id.
    return KeyNumbering::insertWithNextId(QStringLiteral("BianHao"), QStringLiteral("T_BaoXiuJiLu"), [&](int id) {
        SqlParams p = fields(r);
        p.push_back({QStringLiteral(":BianHao"), id});
        p.push_back({QStringLiteral(":Sequence"), NextId(QStringLiteral("Sequence"), QStringLiteral("T_BaoXiuJiLu"), QString(), QVariant(), db)});
        p.push_back({QStringLiteral(":Operator"), account});
        p.push_back({QStringLiteral(":AddTime"), QDateTime::currentDateTime()});
        Sql::execute(QStringLiteral(
            "INSERT INTO T_BaoXiuJiLu (BianHao, Sequence, BaoXiuRiQi, SheBeiID, SheBeiBianHao, SheBeiMingCheng, "
            "XingHaoGuiGe, BaoXiuBuMen, BaoXiuRenYuan, SunHuaiYuanYin, TianXieBaoXiuDan, Operator, AddTime) "
            "VALUES (:BianHao, :Sequence, :BaoXiuRiQi, :SheBeiID, :SheBeiBianHao, :SheBeiMingCheng, :XingHaoGuiGe, "
            ":BaoXiuBuMen, :BaoXiuRenYuan, :SunHuaiYuanYin, :TianXieBaoXiuDan, :Operator, :AddTime)"), p, db);
    }, QString(), QVariant(), db);
}

// Deleting a key that is already gone changes nothing and raises no Vanished, unlike an update.
void remove(const QVariant &key, QSqlDatabase db)
{
    Transaction t(db);
    Sql::execute(QStringLiteral("DELETE FROM T_BaoXiuJiLu WHERE BianHao = :BianHao"), {{QStringLiteral(":BianHao"), key}}, db);
    t.commit();
}

// Fetches the instrument's texts for a request. When the key is unknown it returns false and
// leaves the three outputs as they were.
bool instrument(int key, QString &code, QString &name, QString &model, QSqlDatabase db)
{
    Sql q(QStringLiteral("SELECT SheBeiBianHao, SheBeiMingCheng, XingHaoGuiGe FROM D_YiQiSheBei WHERE BianHao = :BianHao"),
          {{QStringLiteral(":BianHao"), key}}, db);
    if (!q.next())
        return false;
    code = q.value(0).toString();
    // Only the name is cut here; code and model are cut in fields() when the request is saved.
    name = cutToLength(q.value(1).toString(), NameLength);
    model = q.value(2).toString();
    return true;
}
}
