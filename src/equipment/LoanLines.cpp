/*
 * Keeps the record of which instrument is out and which is back, under one rule: an instrument
 * stands on at most one line in state 0. The two dates of a line decide its state; the checks run
 * on them first, then the write runs inside a transaction. Inserts end in storeLine, except that
 * on PostgreSQL a new registration and its line go in as one combined statement. The rule is
 * tested by a query before the write and again by the database's index, whose error becomes the
 * same refusal. A refused line leaves as the exception Refused before commit, and updates look at
 * the count of changed rows to notice a line that went away in between.
 */
#include "equipment/LoanLines.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/DbError.h"
#include "data/Sql.h"

namespace LoanLines {

namespace {
// An invalid variant, a null and a value that sqlDateTime cannot read all count as no date.
// stateOf, check and dbDate share this test, so a text that is no date cannot be "given" for the
// state and empty in the stored column.
bool given(const QVariant &v)
{
    return v.isValid() && !v.isNull() && sqlDateTime(v).isValid();
}

// Runs write and turns the index's refusal into the rule's own.
template <class F> auto refusingTwice(F write)
{
    try {
        return write();
    } catch (const DbError &e) {
        // Only a unique violation is translated; every other database error goes on to the caller
        // as it came.
        if (e.isUniqueViolation())
            throw Refused(Problem::AlreadyOut);
        throw;
    }
}

QVariant dbDate(const QVariant &v)
{
    // A missing date is bound as a null of type QDateTime, so the parameter keeps its type in the
    // statement.
    return given(v) ? QVariant(sqlDateTime(v)) : QVariant(QMetaType(QMetaType::QDateTime));
}

bool isPostgres(const QSqlDatabase &db)
{
    return Db::dialect(db) == Dialect::Postgres;
}

// Inside a transaction: whether the registration is there, holding it (PostgreSQL) so that a
// delete waits until the line is in and then takes it along. On SQLite the transaction's write
// lock keeps deletes out.
bool holdRegistration(const QVariant &registration, QSqlDatabase db)
{
    // A line without a registration key is answered like one whose registration was deleted,
    // without a query.
    if (!registration.isValid() || registration.isNull())
        return false;
    // KEY SHARE conflicts with the FOR UPDATE that deleteRegistration takes but not with itself,
    // so two users can add lines to one registration at the same time. The clause is PostgreSQL's;
    // SQLite would reject it.
    return Sql::scalar(QStringLiteral("SELECT ChuRuKuDengJiID FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = :r")
                           + (isPostgres(db) ? QStringLiteral(" FOR KEY SHARE") : QString()),
                       {{QStringLiteral(":r"), registration}}, db)
        .isValid();
}
}

int stateOf(const QVariant &takeOut, const QVariant &returned)
{
    // The take-out date decides first: a line with only a return date is NoTakeOut (-1), not
    // Returned.
    if (!given(takeOut))
        return NoTakeOut;
    return given(returned) ? Returned : Out;
}

QString stateText(int state)
{
    // NoTakeOut, like an unknown number, has no text, so such a line shows an empty state.
    switch (state) {
    case Out: return QStringLiteral("出库");
    case Returned: return QStringLiteral("入库");
    default: return QString();
    }
}

QString outMark(int state)
{
    return state == Out ? QStringLiteral("√") : QString();
}

QString inMark(int state)
{
    return state == Returned ? QStringLiteral("√") : QString();
}

QString openCondition(const QString &alias)
{
    // For the alias "j" this gives "j.YiQiZhuangTai = 0". The 0 is State::Out written as a
    // literal, so the two must stay equal.
    return (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QStringLiteral("YiQiZhuangTai = 0");
}

Problem check(const QVariant &instrument, const QVariant &takeOut, const QVariant &returned)
{
    // Key 0 counts as no instrument, and so does a text that is no number, because toLongLong
    // turns it into 0.
    if (!instrument.isValid() || instrument.isNull() || instrument.toLongLong() == 0)
        return Problem::NoInstrument;
    if (!given(takeOut))
        return Problem::NoTakeOut;
    // Only the days are compared. Taken out on the 10th at 15:00 and returned on the 10th at 09:00
    // passes; a return on the 9th is refused. A missing return date is no problem, since the line
    // is then simply open.
    if (given(returned) && sqlDateTime(returned).date() < sqlDateTime(takeOut).date())
        return Problem::ReturnBeforeTakeOut;
    return Problem::None;
}

QString message(Problem problem, bool inGrid)
{
    // Only NoInstrument is worded differently in the grid; None falls through to the empty text.
    switch (problem) {
    case Problem::NoInstrument: return inGrid ? QStringLiteral("请双击选择设备编号！") : QStringLiteral("请选择设备编号！");
    case Problem::NoTakeOut: return QStringLiteral("请选择领用时间！");
    case Problem::ReturnBeforeTakeOut: return QStringLiteral("返还时间不能小于领用时间！");
    case Problem::AlreadyOut: return AlreadyOutText;
    case Problem::RegistrationGone: return QStringLiteral("该登记表已被其他用户删除！");
    case Problem::LineGone: return QStringLiteral("要更新的记录已不存在");
    case Problem::None: break;
    }
    return QString();
}

bool isOut(const QVariant &instrument, const QVariant &exceptLine, QSqlDatabase db)
{
    // Without an instrument nothing can be out, so the callers need no test of their own.
    if (!instrument.isValid() || instrument.isNull())
        return false;
    QString text = QStringLiteral("SELECT 1 FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = :i AND ") + openCondition();
    SqlParams params{{QStringLiteral(":i"), instrument}};
    // A line being changed must not count itself, otherwise saving an open line again would be
    // refused as already out.
    if (exceptLine.isValid() && !exceptLine.isNull()) {
        text += QStringLiteral(" AND ChuRuKuJiLuID <> :l");
        params.push_back({QStringLiteral(":l"), exceptLine});
    }
    // The value selected does not matter: a valid result means that a row was found.
    return Sql::scalar(text + QStringLiteral(" LIMIT 1"), params, db).isValid();
}

namespace {
// Declared ahead because both insert functions below call it before its definition.
qint64 storeLine(const Line &line, int state, const Entered &inputPeople, QSqlDatabase db);
}

qint64 insertLine(const Line &line, const Entered &inputPeople, QSqlDatabase db)
{
    // The checks need no database, so a bad line is refused before a transaction is opened.
    if (const Problem p = check(line.instrument, line.takeOut, line.returned); p != Problem::None)
        throw Refused(p);
    return storeLine(line, stateOf(line.takeOut, line.returned), inputPeople, db);
}

qint64 insertLineWithoutDate(const Line &line, const Entered &inputPeople, QSqlDatabase db)
{
    // A date here is a mistake of the calling code rather than of the user, hence logic_error and
    // not Refused.
    if (given(line.takeOut) || given(line.returned))
        throw std::logic_error("LoanLines::insertLineWithoutDate with a date");
    // With both dates missing, check can only answer NoInstrument or NoTakeOut. The second is what
    // this function exists for, so only the first is refused.
    if (check(line.instrument, line.takeOut, line.returned) == Problem::NoInstrument)
        throw Refused(Problem::NoInstrument);
    return storeLine(line, NoTakeOut, inputPeople, db);
}

namespace {
// The text stops before the values, so that storeLine can add VALUES and insertWithRegistration a
// SELECT. Both must list their values in exactly this column order.
const QString LineColumns = QStringLiteral(
    "INSERT INTO C_ChuRuKuJiLu (ChuRuKuDengJiID, SheBeiBianHao, LingYongRiQi, LingYongWeiZhi, GuiHuanRiQi, "
    "GuiHuanWeiZhi, GuiHuanRen, YiQiZhuangTai, InputPeople, InputDate) ");

// The line's values but its registration (:r).
SqlParams lineParams(const Line &line, int state, const Entered &inputPeople)
{
    // InputPeople and InputDate go together: with a name the date is the time of this call,
    // without one both are typed nulls. The placeholder names are shared by both insert
    // statements.
    return {{QStringLiteral(":i"), line.instrument},
            {QStringLiteral(":lr"), dbDate(line.takeOut)},
            {QStringLiteral(":lw"), line.takeOutPlace},
            {QStringLiteral(":gr"), dbDate(line.returned)},
            {QStringLiteral(":gw"), line.returnPlace},
            {QStringLiteral(":gp"), line.returner},
            {QStringLiteral(":s"), state},
            {QStringLiteral(":p"), inputPeople ? QVariant(*inputPeople) : QVariant(QMetaType(QMetaType::QString))},
            {QStringLiteral(":d"), inputPeople ? QVariant(QDateTime::currentDateTime()) : QVariant(QMetaType(QMetaType::QDateTime))}};
}

// Expects a line that has passed the checks and a state that fits its dates; it looks only at the
// registration and at other open lines.
qint64 storeLine(const Line &line, int state, const Entered &inputPeople, QSqlDatabase db)
{
    Transaction t(db);
    // No check or key ties a line to its registration: without this a line of a deleted
    // registration would keep its instrument out for ever.
    if (!holdRegistration(line.registration, db))
        throw Refused(Problem::RegistrationGone);
    // The index refuses a second open line; the check serves databases still without it.
    if (state == Out && isOut(line.instrument, QVariant(), db))
        throw Refused(Problem::AlreadyOut);
    SqlParams params = lineParams(line, state, inputPeople);
    // lineParams leaves :r out because the combined statement of insertWithRegistration takes the
    // key from its own header insert.
    params.push_back({QStringLiteral(":r"), line.registration});
    const QString insert = LineColumns + QStringLiteral("VALUES (:r, :i, :lr, :lw, :gr, :gw, :gp, :s, :p, :d)");
    qint64 id = 0;
    refusingTwice([&] {
        if (isPostgres(db)) {
            // PostgreSQL hands back the new key from the insert itself, so no second query is
            // needed.
            id = Sql::scalar(insert + QStringLiteral(" RETURNING ChuRuKuJiLuID"), params, db).toLongLong();
        } else {
            Sql::execute(insert, params, db);
            // last_insert_rowid() belongs to the connection and names its latest insert, so no
            // other insert may come between these two statements.
            id = Sql::scalar(QStringLiteral("SELECT last_insert_rowid()"), {}, db).toLongLong();
        }
        return 0;
    });
    t.commit();
    return id;
}
}

qint64 insertWithRegistration(const Registration &r, const Line &line, const Entered &inputPeople, QSqlDatabase db)
{
    const int state = stateOf(line.takeOut, line.returned);
    const Problem p = check(line.instrument, line.takeOut, line.returned);
    // One problem is let through: a missing take-out date on a line that has no return date
    // either. Both dates empty gives state -1 and is stored; an empty take-out date with a return
    // date is refused as NoTakeOut.
    if (p != Problem::None && !(state == NoTakeOut && p == Problem::NoTakeOut && !given(line.returned)))
        throw Refused(p);
    const SqlParams header{{QStringLiteral(":rn"), r.number},
                           {QStringLiteral(":rd"), dbDate(r.date)},
                           {QStringLiteral(":rb"), r.department},
                           {QStringLiteral(":rr"), r.borrower},
                           {QStringLiteral(":rt"), r.phone}};
    const QString insertHeader = QStringLiteral(
        "INSERT INTO D_ChuRuKuDengJi (DengJiNum, DengJiRiQi, JieYongBuMen, JieYongRen, JieYongLinkmanTel) VALUES (:rn, :rd, :rb, :rr, :rt)");
    Transaction t(db);
    // On SQLite the header goes in first and its row id becomes the line's registration. If
    // storeLine then refuses the line, the commit below is not reached, so the header does not
    // stay behind alone.
    if (!isPostgres(db)) {
        Sql::execute(insertHeader, header, db);
        Line withHeader = line;
        withHeader.registration = Sql::scalar(QStringLiteral("SELECT last_insert_rowid()"), {}, db).toLongLong();
        const qint64 id = storeLine(withHeader, state, inputPeople, db);
        t.commit();
        return id;
    }
    // The registration is new in this statement: nobody else can delete it meanwhile. An open line
    // of the instrument stops the line (the index refuses it too), and the registration with it.
    SqlParams params = lineParams(line, state, inputPeople);
    // Header and line values end up in one parameter list, so their placeholder names must differ.
    params.insert(params.end(), header.begin(), header.end());
    // The header insert is the WITH part h and returns the new key; the line's SELECT reads that
    // one row and so becomes exactly one line.
    QString text = QStringLiteral("WITH h AS (") + insertHeader + QStringLiteral(" RETURNING ChuRuKuDengJiID) ") + LineColumns
                   + QStringLiteral("SELECT h.ChuRuKuDengJiID, :i, :lr, :lw, :gr, :gw, :gp, :s, :p, :d FROM h");
    // Only an open line can clash with another open one. If one exists, the SELECT yields no row
    // and no line is inserted.
    if (state == Out) {
        text += QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = :i2 AND ") + openCondition()
                + QLatin1Char(')');
        params.push_back({QStringLiteral(":i2"), line.instrument});
    }
    const QVariant id = refusingTwice([&] { return Sql::scalar(text + QStringLiteral(" RETURNING ChuRuKuJiLuID"), params, db); });
    // No key came back, so the NOT EXISTS condition stopped the line. PostgreSQL still runs the
    // header insert of the WITH part in that case; leaving without commit is what takes it back.
    if (!id.isValid())
        throw Refused(Problem::AlreadyOut);
    t.commit();
    return id.toLongLong();
}

void updateLine(const QVariant &lineId, const Line &line, const Entered &inputPeople, QSqlDatabase db)
{
    if (const Problem p = check(line.instrument, line.takeOut, line.returned); p != Problem::None)
        throw Refused(p);
    const int state = stateOf(line.takeOut, line.returned);
    Transaction t(db);
    // Looked up first, so that a deleted line is reported as gone and not as a clash with another
    // open line.
    if (!Sql::scalar(QStringLiteral("SELECT ChuRuKuJiLuID FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id"),
                     {{QStringLiteral(":id"), lineId}}, db)
             .isValid())
        throw Refused(Problem::LineGone);
    if (state == Out && isOut(line.instrument, lineId, db))
        throw Refused(Problem::AlreadyOut);
    // The registration is not among the values: a line stays on the registration it was made for,
    // whatever line.registration holds.
    SqlParams params{{QStringLiteral(":i"), line.instrument},
                     {QStringLiteral(":lr"), dbDate(line.takeOut)},
                     {QStringLiteral(":lw"), line.takeOutPlace},
                     {QStringLiteral(":gr"), dbDate(line.returned)},
                     {QStringLiteral(":gw"), line.returnPlace},
                     {QStringLiteral(":gp"), line.returner},
                     {QStringLiteral(":s"), state},
                     {QStringLiteral(":id"), lineId}};
    QString entered;
    // Without a name the two columns are left out of the SET list, so who entered the line and
    // when stay as stored.
    if (inputPeople) {
        entered = QStringLiteral(", InputPeople = :p, InputDate = :d");
        params.push_back({QStringLiteral(":p"), *inputPeople});
        params.push_back({QStringLiteral(":d"), QDateTime::currentDateTime()});
    }
    const int changed = refusingTwice([&] {
        return Sql::execute(QStringLiteral("UPDATE C_ChuRuKuJiLu SET SheBeiBianHao = :i, LingYongRiQi = :lr, LingYongWeiZhi = :lw, "
                                           "GuiHuanRiQi = :gr, GuiHuanWeiZhi = :gw, GuiHuanRen = :gp, YiQiZhuangTai = :s")
                                + entered + QStringLiteral(" WHERE ChuRuKuJiLuID = :id"),
                            params, db);
    });
    // The line can be deleted between the look-up and the update; zero changed rows shows that.
    if (changed == 0)
        throw Refused(Problem::LineGone);
    t.commit();
}

bool bookReturn(const QVariant &lineId, const QDateTime &when, const std::optional<QString> &returner, QSqlDatabase db)
{
    Transaction t(db);
    Sql q(db);
    // Reading only an open line makes a second booking of the same return find nothing and answer
    // false.
    q.exec(QStringLiteral("SELECT LingYongRiQi FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id AND ") + openCondition(),
           {{QStringLiteral(":id"), lineId}});
    if (!q.next())
        return false;
    // The 1 merely satisfies the instrument test, since only the dates matter here. For a line
    // taken out on the 8th, a return on the 7th throws and one at any hour of the 8th passes.
    if (const Problem p = check(QVariant(1), q.value(0), when); p != Problem::None)
        throw Refused(p);
    SqlParams params{{QStringLiteral(":g"), when}, {QStringLiteral(":id"), lineId}};
    if (returner)
        params.push_back({QStringLiteral(":r"), *returner});
    // The open condition is repeated in the update: if another user booked the return after the
    // read above, no row changes and the first booking stands.
    const int changed = Sql::execute(QStringLiteral("UPDATE C_ChuRuKuJiLu SET GuiHuanRiQi = :g, YiQiZhuangTai = 1")
                                         + (returner ? QStringLiteral(", GuiHuanRen = :r") : QString())
                                         + QStringLiteral(" WHERE ChuRuKuJiLuID = :id AND ") + openCondition(),
                                     params, db);
    if (changed == 0)
        return false;
    t.commit();
    return true;
}

bool deleteRegistration(const QVariant &registration, QSqlDatabase db)
{
    Transaction t(db);
    const SqlParams key{{QStringLiteral(":ChuRuKuDengJiID"), registration}};
    // Locked first: a line being added waits for the delete (and is refused), or the delete waits
    // for the line and takes it along.
    const bool there = Sql::scalar(QStringLiteral("SELECT ChuRuKuDengJiID FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = :ChuRuKuDengJiID")
                                       + (isPostgres(db) ? QStringLiteral(" FOR UPDATE") : QString()),
                                   key, db)
                           .isValid();
    // Both deletes run even when the registration was already gone, so lines still carrying its
    // key are cleared too. The result only tells whether its row was there.
    Sql::execute(QStringLiteral("DELETE FROM C_ChuRuKuJiLu WHERE ChuRuKuDengJiID = :ChuRuKuDengJiID"), key, db);
    Sql::execute(QStringLiteral("DELETE FROM D_ChuRuKuDengJi WHERE ChuRuKuDengJiID = :ChuRuKuDengJiID"), key, db);
    t.commit();
    return there;
}

int instrumentByCode(const QString &scanned, QSqlDatabase db)
{
    const QString code = TextRules::normaliseCode(scanned);
    // A scan that normalises to nothing finds no instrument, rather than being compared with the
    // rows that have no code.
    if (code.isEmpty())
        return 0;
    // The column goes through the matching SQL expression of this dialect. If several rows share a
    // code, MIN takes the lowest key; if none matches, it gives NULL, which toInt turns into 0.
    const QString expr = CodeMatch::normalisedSql(QStringLiteral("SheBeiBianHao"), Db::dialect(db));
    // "<> ''" as the partial index says it, so that the index serves the look-up.
    return Sql::scalar(QStringLiteral("SELECT MIN(BianHao) FROM D_YiQiSheBei WHERE ") + expr + QStringLiteral(" = :c AND ")
                           + expr + QStringLiteral(" <> ''"),
                       {{QStringLiteral(":c"), code}}, db)
        .toInt();
}

QVariant openLineOf(int instrument, const QVariant &registration, QSqlDatabase db)
{
    QString text = QStringLiteral("SELECT MIN(ChuRuKuJiLuID) FROM C_ChuRuKuJiLu WHERE SheBeiBianHao = :i AND ") + openCondition();
    SqlParams params{{QStringLiteral(":i"), instrument}};
    if (registration.isValid() && !registration.isNull()) {
        text += QStringLiteral(" AND ChuRuKuDengJiID = :r");
        params.push_back({QStringLiteral(":r"), registration});
    }
    const QVariant v = Sql::scalar(text, params, db);
    // MIN answers with a row even when no line matches, its value then being NULL. That becomes an
    // invalid variant, so callers can test isValid().
    return v.isNull() ? QVariant() : v;
}

bool undoReturn(const QVariant &lineId, QSqlDatabase db)
{
    Transaction t(db);
    // Only a line in state 1 can be taken back; one that is open, undated or deleted gives false.
    const QVariant instrument = Sql::scalar(
        QStringLiteral("SELECT SheBeiBianHao FROM C_ChuRuKuJiLu WHERE ChuRuKuJiLuID = :id AND YiQiZhuangTai = 1"),
        {{QStringLiteral(":id"), lineId}}, db);
    if (!instrument.isValid())
        return false;
    if (isOut(instrument, lineId, db))
        throw Refused(Problem::AlreadyOut);
    const int changed = refusingTwice([&] {
        return Sql::execute(QStringLiteral("UPDATE C_ChuRuKuJiLu SET GuiHuanRiQi = NULL, GuiHuanRen = NULL, "
                                           "YiQiZhuangTai = 0 WHERE ChuRuKuJiLuID = :id AND YiQiZhuangTai = 1"),
                            {{QStringLiteral(":id"), lineId}}, db);
    });
    // Another user undid the return or deleted the line after it was read.
    if (changed == 0)
        return false;
    t.commit();
    return true;
}

}
