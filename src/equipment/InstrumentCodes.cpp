/*
 * Compares, checks and locks instrument codes for the code that writes them. A form calls
 * checkRecord for an early answer with a text to show; the write itself calls guardInTransaction,
 * which takes the writers' lock first and looks the code up second. What slips past both is caught
 * by the unique index and recognised by isClash, and takenRefusal gives the text for a taken code.
 */
#include "equipment/InstrumentCodes.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/Sql.h"

namespace InstrumentCodes {

namespace {
// The advisory lock that writers of instrument codes share on PostgreSQL.
constexpr qint64 CodeWriterLock = 0x54657373436f6465;   // "TessCode"
}

QString stored(const QString &code)
{
    return TextRules::trimCode(code);
}

bool same(const QString &a, const QString &b)
{
    return TextRules::normaliseCode(a) == TextRules::normaliseCode(b);
}

bool taken(const QString &code, const QVariant &exceptKey, QSqlDatabase db)
{
    return CodeMatch::taken(QStringLiteral("D_YiQiSheBei"), QStringLiteral("SheBeiBianHao"), code,
                            QStringLiteral("BianHao"), exceptKey, db);
}

void guardInTransaction(const QString &code, const QVariant &exceptKey, QSqlDatabase db)
{
    // An empty code clashes with nothing, so it does not make other writers wait.
    if (TextRules::normaliseCode(code).isEmpty())
        return;
    // The test below reads after the lock is held, so it sees what the writer before this one
    // committed.
    lockWriters(db);
    if (taken(code, exceptKey, db))
        throw CodeTaken();
}

void lockWriters(QSqlDatabase db)
{
    // Outside a transaction PostgreSQL would drop the lock as soon as its own statement ended. The
    // test runs on SQLite too, so a wrong call shows on either back end.
    if (TransactionDepth(db) == 0)
        throw std::logic_error("InstrumentCodes: the code writers' lock outside a transaction");
    // Released by the commit or the rollback.
    if (Db::isPostgres(db))
        Sql::scalar(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(CodeWriterLock), {}, db);
}

std::optional<Refusal> checkRecord(const QString &code, const QString &name, const QString &lastCode,
                                   const QVariant &key, QSqlDatabase db)
{
    const QString kept = stored(code);
    if (kept.isEmpty())
        return Refusal{QStringLiteral("统一编号不能为空！"), QStringLiteral("SheBeiBianHao")};
    if (name.trimmed().isEmpty())
        return Refusal{QStringLiteral("仪器名称不能为空！"), QStringLiteral("SheBeiMingCheng")};
    // An unchanged code skips the look-up, so a row that already shares its code with another can
    // still have its other fields saved. With lastCode "ab-1", an input of "AB-1 " counts as
    // unchanged.
    if (!same(kept, lastCode) && taken(kept, key, db))
        return takenRefusal();
    return std::nullopt;
}

Refusal takenRefusal()
{
    return {QStringLiteral("该统一编号已存在,请重新输入!"), QStringLiteral("SheBeiBianHao")};
}

bool isClash(const DbError &e)
{
    // The index name is searched in both texts; a unique violation of some other index gives
    // false.
    return e.isUniqueViolation()
           && (e.driverText().contains(QLatin1String(CodeMatch::InstrumentCodeIndex), Qt::CaseInsensitive)
               || e.message().contains(QLatin1String(CodeMatch::InstrumentCodeIndex), Qt::CaseInsensitive));
}

QString listTieBreak(const QString &sortedField, QSqlDatabase db)
{
    const bool pg = Db::isPostgres(db);
    QString out;
    // Cuts off the alias: "d.SheBeiBianHao" becomes "SheBeiBianHao". Without a dot lastIndexOf
    // gives -1, so mid(0) keeps the whole name.
    const QString field = sortedField.mid(sortedField.lastIndexOf(QLatin1Char('.')) + 1);
    // A list already sorted by the code needs no second code term. PostgreSQL is told to compare
    // bytes and put NULL first, which is what SQLite does by default for an ascending order.
    if (field.compare(QLatin1String("SheBeiBianHao"), Qt::CaseInsensitive) != 0)
        out += pg ? QStringLiteral(", d.SheBeiBianHao COLLATE \"C\" ASC NULLS FIRST") : QStringLiteral(", d.SheBeiBianHao ASC");
    return out + QStringLiteral(", d.BianHao ASC");
}

}
