/*
 * Picks the next integer key or document number and, for keys, runs the caller's insert under a
 * lock so that reading the maximum and storing the new row act as one step. The insert helpers
 * funnel into one loop that opens a transaction, locks the table, asks for a number, inserts and
 * commits. Document numbers take no lock here: they read one month's rows at construction and then
 * count in memory, so the caller has to hold the lock while using them.
 */
#include "data/KeyNumbering.h"
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>

namespace {
bool insideTransaction(QSqlDatabase db);
}

int NextId(const QString &column, const QString &table, const QString &whereColumn, const QVariant &whereValue,
           QSqlDatabase db)
{
    // Identifiers cannot be bound as parameters, so names are checked against the schema before
    // being joined into the text; the value itself is bound.
    Db::requireKnown(table, column, db);
    QString text = QStringLiteral("SELECT MAX(") + column + QStringLiteral(") FROM ") + table;
    SqlParams params;
    if (!whereColumn.isEmpty()) {
        Db::requireKnown(table, whereColumn, db);
        text += QStringLiteral(" WHERE ") + whereColumn + QStringLiteral(" = :w");
        params.push_back({QStringLiteral(":w"), whereValue});
    }
    const QVariant v = Sql::scalar(text, params, db);
    // MAX over no rows gives one NULL row, hence 1; a highest key of 41 gives 42.
    return v.isNull() || !v.isValid() ? 1 : v.toInt() + 1;
}

int KeyNumbering::insertWithNextId(const QString &column, const QString &table, const std::function<void(int)> &insert,
                     const QString &whereColumn, const QVariant &whereValue, QSqlDatabase db)
{
    // The number is passed as a callable, not a value, so a second attempt reads the maximum
    // again.
    return KeyNumbering::insertWithNumber(
        table, [&] { return NextId(column, table, whereColumn, whereValue, db); }, insert, db);
}

void KeyNumbering::lockTable(const QString &table, QSqlDatabase db)
{
    // This mode conflicts with itself but lets plain reads continue; PostgreSQL holds it until the
    // transaction ends.
    if (Db::isPostgres(db))
        Sql::execute(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"), {}, db);
}

int KeyNumbering::insertWithNumber(const QString &table, const std::function<int()> &number, const std::function<void(int)> &insert,
                     QSqlDatabase db)
{
    Db::requireKnown(table, QString(), db);
    // Asked before the Transaction below opens, which would otherwise count itself.
    const bool outer = insideTransaction(db);
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction t(db);
            KeyNumbering::lockTable(table, db);
            const int id = number();
            insert(id);
            t.commit();
            return id;
        } catch (const DbError &e) {
            // In an outer transaction a failed statement leaves PostgreSQL refusing further ones,
            // so the error goes to the owner. Otherwise insert may run twice and must tolerate
            // that.
            if (outer || attempt > 0 || !e.isUniqueViolation())
                throw;
        }
    }
}

int KeyNumbering::nextInstrumentId(QSqlDatabase db)
{
    const QVariant v = Sql::scalar(QStringLiteral(
        "SELECT MAX(k) FROM (SELECT MAX(BianHao) AS k FROM D_YiQiSheBei "
        "UNION ALL SELECT MAX(SheBeiBianHao) FROM C_ChuRuKuJiLu "
        "UNION ALL SELECT MAX(SheBeiID) FROM T_BaoXiuJiLu) m"), {}, db);
    return v.isNull() || !v.isValid() ? 1 : v.toInt() + 1;
}

QString NextDanJuBianHao(const TDanJuBianHaoPara &p, QSqlDatabase db)
{
    return DocumentNumbers(p, db).next();
}

DocumentNumbers::DocumentNumbers(const TDanJuBianHaoPara &p, QSqlDatabase db)
{
    Db::requireKnown(p.table, p.numberField, db);
    Db::requireKnown(p.table, p.orderField, db);
    Db::requireKnown(p.table, p.dateField, db);
    const QDate first(p.date.date().year(), p.date.date().month(), 1);
    m_stem = p.prefix + first.toString(QStringLiteral("yyyy-MM")) + QStringLiteral("-");
    // The upper bound is exclusive: a December date runs up to 1 January, midnight, covering all
    // of the 31st.
    const SqlParams range = {{QStringLiteral(":from"), QDateTime(first, QTime(0, 0))},
                             {QStringLiteral(":to"), QDateTime(first.addMonths(1), QTime(0, 0))}};
    const QString inMonth = QStringLiteral(" FROM ") + p.table + QStringLiteral(" WHERE ") + p.dateField
                            + QStringLiteral(" >= :from AND ") + p.dateField + QStringLiteral(" < :to");

    // The latest number of the month by the ordering column decides where counting goes on.
    Sql latest(db);
    latest.exec(QStringLiteral("SELECT ") + p.numberField + inMonth + QStringLiteral(" ORDER BY ") + p.orderField
                    + QStringLiteral(" DESC"),
                range);
    if (latest.next()) {
        const QString last = latest.value(0).toString();
        bool ok = false;
        const int tail = last.size() >= 3 ? last.right(3).toInt(&ok) : 0;
        // Only three plain digits count; a sign or letters restart the month.
        const bool digits = last.size() >= 3 && last.right(3).count(QRegularExpression(QStringLiteral("[0-9]"))) == 3;
        m_count = ok && digits ? tail + 1 : 1;
    }
    // Never hand out a number the month already holds (numbers typed by hand, an older sequence).
    Sql all(db);
    all.exec(QStringLiteral("SELECT ") + p.numberField + inMonth, range);
    while (all.next())
        m_taken.insert(all.value(0).toString());
}

QString DocumentNumbers::next()
{
    QString number;
    do {
        // Three is a minimum width: 7 becomes 007, while 1000 keeps four digits.
        number = m_stem + QStringLiteral("%1").arg(m_count, 3, 10, QLatin1Char('0'));
        ++m_count;
    } while (m_taken.contains(number));
    // Stored, it is the month's latest: the next count follows it.
    m_taken.insert(number);
    return number;
}

namespace {
bool insideTransaction(QSqlDatabase db)
{
    // The Transaction class keeps the depth; ask it without starting one.
    return TransactionDepth(db) > 0;
}
}
