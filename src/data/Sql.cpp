#include "data/Sql.h"
#include "core/DateRules.h"
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <limits>
#include <memory>
#include <vector>

namespace {
[[noreturn]] void fail(const QSqlDatabase &db, const QSqlQuery &q, const QString &text)
{
    throw Db::failure(db, q.lastError(), text);
}

// A UTF-16 unit without its partner: SQLite would store it altered, PostgreSQL as "?".
bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}
}

QString unstorableTextReason(const QString &text)
{
    if (text.contains(QChar(0)))
        return QStringLiteral("文字中含有空字符（NUL），不能保存，请删去后重新输入。");
    if (hasLoneSurrogate(text))
        return QStringLiteral("文字中含有无法识别的字符，不能保存，请删去后重新输入。");
    return QString();
}

namespace {
thread_local SqlObserver t_observer;
}

void setSqlObserver(SqlObserver observer) { t_observer = std::move(observer); }

Sql::Sql(QSqlDatabase db) : m_db(db), m_q(db), m_session(Db::session(db)) {}

Sql::Sql(const QString &text, const SqlParams &params, QSqlDatabase db) : m_db(db), m_q(db), m_session(Db::session(db))
{
    exec(text, params);
}

void Sql::followSession()
{
    const quint64 now = Db::session(m_db);
    const bool outside = TransactionDepth(m_db) == 0;
    if (outside)
        m_stale.clear();
    if (now == m_session)
        return;
    // A statement prepared in the ended session is freed by name (DEALLOCATE) when its query
    // goes; the new session does not know the name, and inside a transaction that error would
    // abort it: such a query waits for a statement outside one.
    if (!outside)
        m_stale.push_back(std::move(m_q));
    m_q = QSqlQuery(m_db);
    m_prepared.clear();
    m_session = now;
}

// An invalid date or date-time is bound as a null of string type, matching the text type that
// valid dates are sent as. Other values pass unchanged on both dialects.
QVariant Sql::toDb(const QVariant &v, Dialect)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(dbDateTimeText(v.toDateTime())) : QVariant(QMetaType(QMetaType::QString));
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(dbDateText(v.toDate())) : QVariant(QMetaType(QMetaType::QString));
    default:
        return v;
    }
}

Sql &Sql::exec(const QString &text, const SqlParams &params)
{
    const Dialect d = Db::dialect(m_db);
    if (t_observer)
        t_observer(text, params, m_db);
    // Neither back end keeps a NUL inside text (PostgreSQL refuses it with a driver text, SQLite
    // reads the text back cut there), nor half of a UTF-16 pair: refuse them here, in words.
    // The windows name the field before a value gets this far.
    for (const auto &p : params) {
        if (p.second.typeId() != QMetaType::QString)
            continue;
        const QString value = p.second.toString();
        if (value.contains(QChar(0)))
            throw DbError::refusal(QStringLiteral("文字中含有空字符（NUL），不能保存或查询，请删去后重试。"), text);
        if (hasLoneSurrogate(value))
            throw DbError::refusal(QStringLiteral("文字中含有无法识别的字符，不能保存或查询，请删去后重试。"), text);
    }
    Db::beforeStatement(m_db);
    followSession();
    // Without values the text runs as it is: PostgreSQL cannot prepare DDL.
    if (params.empty()) {
        m_prepared.clear();
        if (!m_q.exec(text))
            fail(m_db, m_q, text);
        return *this;
    }
    if (text != m_prepared) {
        m_prepared.clear();
        if (!m_q.prepare(text))
            fail(m_db, m_q, text);
        m_prepared = text;
    }
    for (const auto &p : params)
        m_q.bindValue(p.first, toDb(p.second, d));
    if (!m_q.exec())
        fail(m_db, m_q, text);
    return *this;
}

QVariant Sql::value(const QString &name) const
{
    const QSqlRecord r = m_q.record();
    int i = r.indexOf(name);
    if (i < 0) {
        for (int k = 0; k < r.count(); ++k)
            if (r.fieldName(k).compare(name, Qt::CaseInsensitive) == 0) { i = k; break; }
    }
    // A name that is not in the result gives an invalid QVariant, not an error, so a misspelled
    // column reads like a missing value.
    return i < 0 ? QVariant() : m_q.value(i);
}

namespace {
// Inside a transaction the one-off statements of Sql::scalar and Sql::execute are kept prepared
// by their text, so that bulk work (a row group running the same few statements for hundreds of
// rows) compiles each once. Kept only until the outermost transaction on the connection ends, and
// each is finished after use, so none holds a read open.
struct StatementCache {
    QHash<QString, std::shared_ptr<Sql>> byText;   // connection name + "\x1f" + text
};
thread_local StatementCache t_statements;
constexpr int MaxCachedStatements = 256;

std::shared_ptr<Sql> cachedStatement(const QString &text, const SqlParams &params, QSqlDatabase db)
{
    if (params.empty() || TransactionDepth(db) == 0)
        return std::make_shared<Sql>(db);
    const QString key = db.connectionName() + QChar(0x1f) + text;
    auto it = t_statements.byText.find(key);
    if (it != t_statements.byText.end() && it.value().use_count() == 1)
        return it.value();
    if (it != t_statements.byText.end() || t_statements.byText.size() >= MaxCachedStatements)
        return std::make_shared<Sql>(db);   // in use further up (or too many): a fresh one
    auto q = std::make_shared<Sql>(db);
    t_statements.byText.insert(key, q);
    return q;
}

void dropCachedStatements(const QString &connection)
{
    const QString prefix = connection + QChar(0x1f);
    for (auto it = t_statements.byText.begin(); it != t_statements.byText.end();)
        it = it.key().startsWith(prefix) ? t_statements.byText.erase(it) : std::next(it);
}
}

QVariant Sql::scalar(const QString &text, const SqlParams &params, QSqlDatabase db)
{
    const std::shared_ptr<Sql> q = cachedStatement(text, params, db);
    q->exec(text, params);
    const QVariant v = q->next() ? q->value(0) : QVariant();
    q->query().finish();
    return v;
}

int Sql::execute(const QString &text, const SqlParams &params, QSqlDatabase db)
{
    const std::shared_ptr<Sql> q = cachedStatement(text, params, db);
    q->exec(text, params);
    const int n = q->numRowsAffected();
    q->query().finish();
    return n;
}

namespace {
constexpr qint64 MsPerDay = 86400000;
}

// The stamp is written only on success. "1970-01-01 00:01:05" is Julian day 2440588, so it gives
// 2440588 * 86400000 + 65000 = 210866803265000.
bool parseStampText(const QString &s, qint64 &out)
{
    const int n = int(s.size());
    if (n != 19 && n != 10)
        return false;
    const QChar *c = s.constData();
    // Takes ASCII digits only, so a sign or a blank inside a number makes the whole text fail.
    auto num = [c](int from, int len, int &v) {
        v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            v = v * 10 + int(u - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (c[4] != u'-' || c[7] != u'-' || !num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d))
        return false;
    if (n == 19) {
        if ((c[10] != u' ' && c[10] != u'T') || c[13] != u':' || c[16] != u':' || !num(11, 2, h)
            || !num(14, 2, mi) || !num(17, 2, se) || h > 23 || mi > 59 || se > 59)
            return false;
    }
    // The digit checks let 2023-02-30 through; QDate refuses it here.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    out = date.toJulianDay() * MsPerDay + ((h * 60 + mi) * 60 + se) * 1000;
    return true;
}

// The cache has one slot per hash value. Two stamps that share a slot overwrite each other, which
// costs a rebuild but never gives a wrong date, because the full stamp is compared first. The
// minimum qint64 marks a slot not yet used.
QDateTime stampDateTime(qint64 x)
{
    struct Slot {
        qint64 stamp = std::numeric_limits<qint64>::min();
        QDateTime value;
    };
    constexpr size_t Slots = 65536;   // a register's dates over decades, each built about once (1 MB)
    thread_local std::vector<Slot> cache(Slots);
    // Dates alone differ in the day, date-times mostly in the seconds.
    const quint64 h = quint64(x / 1000) * 0x9E3779B97F4A7C15ull;
    // The top 16 bits of the product choose one of the 65536 slots.
    Slot &s = cache[size_t(h >> 48) & (Slots - 1)];
    if (s.stamp != x) {
        // Undoes the sum made by parseStampText(). The division needs a stamp that is not
        // negative, which holds for the years 1 to 9999.
        const qint64 day = x / MsPerDay;
        s.value = QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(x - day * MsPerDay)));
        s.stamp = x;
    }
    return s.value;
}

QDateTime sqlDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString text = v.toString();
    qint64 x = 0;
    // Text in another form goes to the general parser untrimmed, as it was stored.
    if (parseStampText(text.trimmed(), x))
        return stampDateTime(x);
    return parseDbDateTime(text);
}

QDate sqlDate(const QVariant &v)
{
    return sqlDateTime(v).date();
}

bool sqlBool(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Other text, such as "yes" or "2", reads as false.
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
    }
    return v.toBool();
}

namespace {
// Open Transaction objects per connection; worker threads use connections of their own.
QMutex depthLock;
QHash<QString, int> depths;
QHash<QString, bool> spoiled;

// Returns the count after the change; a delta of 0 just reads it.
int adjustDepth(const QString &conn, int delta)
{
    QMutexLocker l(&depthLock);
    int &d = depths[conn];
    d += delta;
    return d;
}
}

int TransactionDepth(const QSqlDatabase &db) { return adjustDepth(db.connectionName(), 0); }

void spoilTransaction(const QSqlDatabase &db)
{
    QMutexLocker l(&depthLock);
    if (depths.value(db.connectionName()) > 0)
        spoiled.insert(db.connectionName(), true);
}

namespace {
bool takeSpoiled(const QString &conn)
{
    QMutexLocker l(&depthLock);
    return spoiled.take(conn);
}
}

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    Db::beforeStatement(m_db);   // a lost session is opened again, or nothing more runs in it
    if (adjustDepth(m_db.connectionName(), +1) == 1) {
        QSqlQuery q(m_db);
        const QString begin = Db::dialect(m_db) == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                   : QStringLiteral("BEGIN");
        if (!q.exec(begin)) {
            adjustDepth(m_db.connectionName(), -1);
            fail(m_db, q, begin);
        }
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (adjustDepth(m_db.connectionName(), -1) == 0) {
        dropCachedStatements(m_db.connectionName());
        takeSpoiled(m_db.connectionName());
        {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        // The session ended inside the transaction (the server rolled it back): open it again
        // now that nothing of it is left.
        if (Db::isBroken(m_db.connectionName()))
            Db::reopen(m_db.connectionName());
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (adjustDepth(m_db.connectionName(), 0) == 1) {
        dropCachedStatements(m_db.connectionName());
        if (takeSpoiled(m_db.connectionName()))   // the destructor rolls back
            throw DbError::refusal(QStringLiteral("数据库未能撤回一部分修改，本次修改已全部取消，请重试。"),
                                   QStringLiteral("COMMIT"));
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT")))
            fail(m_db, q, QStringLiteral("COMMIT"));   // the destructor still rolls back
    }
    adjustDepth(m_db.connectionName(), -1);
    m_done = true;
}
