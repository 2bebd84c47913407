/*
 * Keeps a record table in step with its history table, driven by a Tables description and the
 * schema's column list. addRecord and saveRecord write both tables, and turn a violated unique
 * index into Taken where the column can be told. Adding and saving lock the record table first and
 * the history table second; checks and new keys come after the lock, so the order must stay. Keys
 * and insertRecord open no transaction themselves and rely on the caller's. Values whose names
 * match no column are not written.
 */
#include "common/StandardHistory.h"
#include "core/TextRules.h"
#include "data/CodeMatch.h"
#include "data/DbError.h"
#include "data/FieldValue.h"
#include "data/KeyNumbering.h"
#include "data/SchemaColumns.h"
#include "data/Sql.h"

namespace StandardHistory {

namespace {

// Null means an unknown table or column: stored then cuts nothing, and historyColumns leaves the
// column out.
const Schema::Column *columnOf(const QString &table, const QString &name)
{
    for (const Schema::Column &c : Schema::columns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList columnsOf(const QString &table)
{
    QStringList out;
    for (const Schema::Column &c : Schema::columns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0)
            out << QString::fromLatin1(c.name);
    return out;
}

// Names match without regard to case. An absent name gives an invalid QVariant, which looks like a
// null value, so callers that must tell the two apart ask has first.
QVariant valueOf(const Values &values, const QString &name)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

bool has(const Values &values, const QString &name)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The value as the table's column keeps it: text cut to the column's width.
QVariant stored(const QString &table, const QString &column, const QVariant &v)
{
    const Schema::Column *c = columnOf(table, column);
    // Only strings bound for a VarChar column with a positive width are cut; numbers, dates and
    // nulls pass unchanged.
    if (c && c->type == Schema::ColumnType::VarChar && c->length > 0 && !v.isNull()
        && v.metaType().id() == QMetaType::QString)
        return cutToLength(v.toString(), c->length);
    return v;
}

// Writes all the shared columns, so one missing from values becomes null here, while the record
// table's statements leave such a column out.
void writeHistory(const Tables &t, int historyKey, int recordKey, const Values &values, bool insert, QSqlDatabase db)
{
    const QStringList cols = historyColumns(t);
    SqlParams p{{QStringLiteral(":hk"), historyKey}};
    QStringList names, marks, sets;
    for (int i = 0; i < cols.size(); ++i) {
        const QString &c = cols[i];
        const QString mark = QStringLiteral(":c%1").arg(i);
        // The record key comes from the argument, so the row belongs to the right record whatever
        // values holds under that name.
        const QVariant v = c.compare(t.recordKey, Qt::CaseInsensitive) == 0 ? QVariant(recordKey) : valueOf(values, c);
        p.push_back({mark, stored(t.history, c, v)});
        names << c;
        marks << mark;
        sets << c + QStringLiteral(" = ") + mark;
    }
    // With columns A and B the insert reads (key, A, B) VALUES (:hk, :c0, :c1), and the update
    // reads A = :c0, B = :c1 WHERE key = :hk. Both use the same parameters.
    if (insert)
        Sql::execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:hk, %4)")
                         .arg(t.history, t.historyKey, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     p, db);
    else
        Sql::execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :hk").arg(t.history, sets.join(QStringLiteral(", ")), t.historyKey), p, db);
}

// Inside the transaction, after the record table's lock: the unique values of the record (of an
// edit: those it changes) are nobody else's.
void guardUnique(const Tables &t, int key, const Values &values, QSqlDatabase db)
{
    for (const QString &c : t.unique) {
        // A column not given is not being changed, so there is nothing to check.
        if (!has(values, c))
            continue;
        const QString value = valueOf(values, c).toString();
        // Key 0 stands for a new record, which has no earlier value and no row of its own to leave
        // out of the search.
        if (key > 0) {
            const QString before = Sql::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(c, t.record, t.recordKey),
                                               {{QStringLiteral(":k"), key}}, db)
                                       .toString();
            // Compared in normalised form, so an edit that keeps its code passes even if another
            // record already holds the same one.
            if (TextRules::normaliseCode(before) == TextRules::normaliseCode(value))
                continue;
        }
        if (CodeMatch::taken(t.record, c, value, key > 0 ? t.recordKey : QString(), key > 0 ? QVariant(key) : QVariant(), db))
            throw Taken(c);
    }
}

// A unique violation of one of the unique columns' indexes, told as that column taken.
[[noreturn]] void rethrow(const Tables &t, const DbError &e)
{
    // This catches what guardUnique did not stop but the database's index did. When the column
    // cannot be told or is not listed in t.unique, the error goes on as it was.
    if (e.isUniqueViolation()) {
        const QString column = CodeMatch::violatedColumn(t.record, e.driverText() + QLatin1Char(' ') + e.message());
        for (const QString &c : t.unique)
            if (!column.isEmpty() && c.compare(column, Qt::CaseInsensitive) == 0)
                throw Taken(c);
    }
    throw e;
}

int nextHistoryKey(const Tables &t, QSqlDatabase db)
{
    // Locked before the highest key is read, so that two savers do not draw the same number.
    KeyNumbering::lockTable(t.history, db);
    return NextId(t.historyKey, t.history, QString(), QVariant(), db);
}

}

Tables standards()
{
    // The initialisers are positional and must follow the order of the fields in Tables.
    Tables t{QStringLiteral("D_BiaoZhunInfo"), QStringLiteral("BiaoZhunID"), QStringLiteral("C_BiaoZhun_JiLu"),
             QStringLiteral("BiaoZhunJiLuID"), QStringLiteral("C_BiaoZhun_File"), QStringLiteral("CatalogID"),
             QStringLiteral("FileType")};
    // A standard saved while its category is deleted would be filed nowhere.
    t.categories = QStringLiteral("J_BiaoZhunType");
    return t;
}

// Takes the columns both tables have, without the history's own key: history (H, R, A, X) and
// record (R, A, B) give R, A.
QStringList historyColumns(const Tables &t)
{
    QStringList out;
    for (const QString &c : columnsOf(t.history))
        if (c.compare(t.historyKey, Qt::CaseInsensitive) != 0 && columnOf(t.record, c))
            out << c;
    return out;
}

int nextRecordKey(const Tables &t, QSqlDatabase db)
{
    // The highest key is sought in the history and file tables too, so a new record cannot take
    // over rows left under an old key. Maxima of 7, 9 and 8 give 10.
    QString sql = QStringLiteral("SELECT MAX(k) FROM (SELECT MAX(%1) AS k FROM %2 UNION ALL SELECT MAX(%1) FROM %3")
                      .arg(t.recordKey, t.record, t.history);
    if (!t.files.isEmpty()) {
        sql += QStringLiteral(" UNION ALL SELECT MAX(%1) FROM %2").arg(t.filesOwner, t.files);
        if (!t.filesKind.isEmpty())
            sql += QStringLiteral(" UNION ALL SELECT MAX(%1) FROM %2").arg(t.filesKind, t.files);
    }
    const QVariant v = Sql::scalar(sql + QStringLiteral(") m"), {}, db);
    // MAX over empty tables is null, so the first key is 1.
    return v.isNull() || !v.isValid() ? 1 : v.toInt() + 1;
}

// After the record table's lock: a category deleted meanwhile takes nothing (its delete and the
// insert wait for each other on that lock).
static void requireCategory(const Tables &t, const QVariant &category, QSqlDatabase db)
{
    // In SQL ID = NULL holds for no row, so a null category is refused as well. A description
    // without a category table skips the check.
    if (!t.categories.isEmpty()
        && !Sql::scalar(QStringLiteral("SELECT 1 FROM %1 WHERE ID = :c").arg(t.categories), {{QStringLiteral(":c"), category}}, db).isValid())
        throw DbError::refusal(QStringLiteral("该分类已被删除"), t.record);
}

void insertRecord(const Tables &t, int key, int historyKey, const Values &values, QSqlDatabase db)
{
    guardUnique(t, 0, values, db);
    QStringList names{t.recordKey}, marks{QStringLiteral(":k")};
    SqlParams p{{QStringLiteral(":k"), key}};
    int i = 0;
    for (const QString &c : columnsOf(t.record)) {
        // Columns not given are left out of the statement, so the database fills in their
        // defaults.
        if (c.compare(t.recordKey, Qt::CaseInsensitive) == 0 || !has(values, c))
            continue;
        const QString mark = QStringLiteral(":c%1").arg(i++);
        names << c;
        marks << mark;
        p.push_back({mark, stored(t.record, c, valueOf(values, c))});
    }
    Sql::execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.record, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 p, db);
    writeHistory(t, historyKey, key, values, true, db);
}

int addRecord(const Tables &t, const Values &values, QSqlDatabase db)
{
    try {
    return KeyNumbering::insertWithNumber(
        t.record, [&] { return nextRecordKey(t, db); },
        [&](int key) {
            // Checked before anything is written. The history key is drawn next, as an argument,
            // before insertRecord starts its own checks.
            requireCategory(t, valueOf(values, QStringLiteral("CatalogID")), db);
            insertRecord(t, key, nextHistoryKey(t, db), values, db);
        },
        db);
    } catch (const DbError &e) {
        rethrow(t, e);
    }
}

Keys::Keys(const Tables &t, const QVariant &category, QSqlDatabase db)
{
    // The lock must come first: the category check and both keys hold only while other writers
    // wait.
    KeyNumbering::lockTable(t.record, db);
    requireCategory(t, category, db);
    m_record = nextRecordKey(t, db);
    m_history = nextHistoryKey(t, db);
}

static void save(const Tables &t, int key, const Values &values, bool newFiling, QSqlDatabase db);

void saveRecord(const Tables &t, int key, const Values &values, bool newFiling, QSqlDatabase db)
{
    try {
        // The transaction lives inside save, so it has already unwound when the error is
        // translated here.
        save(t, key, values, newFiling, db);
    } catch (const DbError &e) {
        rethrow(t, e);
    }
}

static void save(const Tables &t, int key, const Values &values, bool newFiling, QSqlDatabase db)
{
    Transaction tx(db);
    KeyNumbering::lockTable(t.record, db);
    guardUnique(t, key, values, db);
    QStringList sets;
    SqlParams p{{QStringLiteral(":k"), key}};
    int i = 0;
    for (const QString &c : columnsOf(t.record)) {
        if (c.compare(t.recordKey, Qt::CaseInsensitive) == 0 || !has(values, c))
            continue;
        const QString mark = QStringLiteral(":c%1").arg(i++);
        sets << c + QStringLiteral(" = ") + mark;
        p.push_back({mark, stored(t.record, c, valueOf(values, c))});
    }
    // With no columns to set, the update is skipped and the history is still written. No row
    // updated means the record is gone, and the throw comes before any history row is written for
    // it.
    if (!sets.isEmpty()
        && Sql::execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :k").arg(t.record, sets.join(QStringLiteral(", ")), t.recordKey), p, db) == 0)
        throw DbError::refusal(QStringLiteral("要更新的记录已不存在"), t.record);
    // A new filing adds a history row; otherwise the newest one is overwritten with the saved
    // values.
    if (newFiling) {
        writeHistory(t, nextHistoryKey(t, db), key, values, true, db);
    } else {
        // The newest row as it stands now, whatever another user added while the question was up.
        const QVariant newest = Sql::scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = :k").arg(t.historyKey, t.history, t.recordKey),
                                            {{QStringLiteral(":k"), key}}, db);
        // A record without history stays without: no row is added here.
        if (!newest.isNull() && newest.isValid())
            writeHistory(t, newest.toInt(), key, values, false, db);
    }
    tx.commit();
}

void deleteRecord(const Tables &t, int key, QSqlDatabase db)
{
    // The table names are the description's constants, never typed text.
    Transaction tr(db);
    const SqlParams p{{QStringLiteral(":k"), key}};
    // History and file rows go before the record they belong to, and one transaction keeps a
    // failure from leaving only part of them deleted.
    Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(t.history, t.recordKey), p, db);
    Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(t.files, t.filesOwner), p, db);
    Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(t.record, t.recordKey), p, db);
    tr.commit();
}

// The record itself stays. If rows 4 and 7 exist and 7 is deleted, the next save without a new
// filing overwrites row 4.
void deleteHistoryRow(const Tables &t, int historyKey, QSqlDatabase db)
{
    Transaction tr(db);
    Sql::execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(t.history, t.historyKey), {{QStringLiteral(":k"), historyKey}}, db);
    tr.commit();
}

}
