#include "equipment/CalibrationRecords.h"
#include "data/Sql.h"

namespace CalibrationRecords {

namespace {
const QString NotAfterEarlierText = QStringLiteral("当前检定日期不能小于等于之前的检定日期！");
}

QString problem(const QVariant &instrument, const QDateTime &date, int key, QSqlDatabase db)
{
    if (!date.isValid())
        return QStringLiteral("检定日期不能为空！");
    const QDate day = date.date();
    SqlParams p = {{QStringLiteral(":SBBH"), instrument}, {QStringLiteral(":Day"), QDateTime(day, QTime(0, 0))}};
    QString earlier = QStringLiteral("SELECT 1 FROM C_JianDingRiQi WHERE SBBH = :SBBH AND JianDingRiQi >= :Day");
    if (key > 0) {
        earlier += QStringLiteral(" AND BianHao < :BianHao");
        p.push_back({QStringLiteral(":BianHao"), key});
    }
    if (Sql::scalar(earlier + QStringLiteral(" LIMIT 1"), p, db).isValid())
        return NotAfterEarlierText;
    if (key > 0
        && Sql::scalar(QStringLiteral("SELECT 1 FROM C_JianDingRiQi WHERE SBBH = :SBBH AND JianDingRiQi < :NextDay "
                                      "AND BianHao > :BianHao LIMIT 1"),
                       {{QStringLiteral(":SBBH"), instrument},
                        {QStringLiteral(":NextDay"), QDateTime(day.addDays(1), QTime(0, 0))},
                        {QStringLiteral(":BianHao"), key}},
                       db)
               .isValid())
        return QStringLiteral("当前检定日期不能大于等于之后的检定日期！");
    return QString();
}

qint64 insert(const Record &r, QSqlDatabase db)
{
    if (!r.date.isValid())
        throw Refused(problem(r.instrument, r.date, 0, db));
    // The rule's test and the insert in one statement: a new record needs no earlier record on
    // its day or after it (the test of problem() for key 0).
    Transaction t(db);
    const QDateTime day(r.date.date(), QTime(0, 0));
    const SqlParams params = {{QStringLiteral(":s"), r.instrument},
                              {QStringLiteral(":d"), day},
                              {QStringLiteral(":b"), r.body},
                              {QStringLiteral(":g"), r.result},
                              {QStringLiteral(":l"), r.conclusion},
                              {QStringLiteral(":p"), r.person},
                              {QStringLiteral(":f1"), false},
                              {QStringLiteral(":f2"), false},
                              {QStringLiteral(":f3"), false},
                              {QStringLiteral(":s2"), r.instrument},
                              {QStringLiteral(":d2"), day}};
    const QString text = QStringLiteral(
        "INSERT INTO C_JianDingRiQi (SBBH, JianDingRiQi, JianDingDanWei, JianDingJieGuo, JianDingJieLun, JianDingRen, "
        "IsNoBiaoShiFaFang, IsNoJieGuoQueRen, IsNoGuiDang) SELECT :s, :d, :b, :g, :l, :p, :f1, :f2, :f3 "
        "WHERE NOT EXISTS (SELECT 1 FROM C_JianDingRiQi WHERE SBBH = :s2 AND JianDingRiQi >= :d2)");
    qint64 id = 0;
    if (Db::isPostgres(db)) {
        const QVariant v = Sql::scalar(text + QStringLiteral(" RETURNING BianHao"), params, db);
        if (!v.isValid())
            throw Refused(NotAfterEarlierText);
        id = v.toLongLong();
    } else {
        if (Sql::execute(text, params, db) == 0)
            throw Refused(NotAfterEarlierText);
        id = Sql::scalar(QStringLiteral("SELECT last_insert_rowid()"), {}, db).toLongLong();
    }
    t.commit();
    return id;
}

}
