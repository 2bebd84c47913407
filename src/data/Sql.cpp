#include "data/Sql.h"
#include "core/DateRules.h"
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlError>

namespace {
[[noreturn]] void fail(const QSqlQuery &q, const QString &text)
{
    const QSqlError e = q.lastError();
    QString driver = e.driverText();
    if (!e.databaseText().isEmpty())
        driver += QStringLiteral(": ") + e.databaseText();
    throw DbError(driver, e.nativeErrorCode(), text);
}
}

Sql::Sql(QSqlDatabase db) : m_db(db), m_q(db) {}

Sql::Sql(const QString &text, const SqlParams &params, QSqlDatabase db) : m_db(db), m_q(db)
{
    exec(text, params);
}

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
    // Without values the text runs as it is: PostgreSQL cannot prepare DDL.
    if (params.empty()) {
        if (!m_q.exec(text))
            fail(m_q, text);
        return *this;
    }
    // Neither back end keeps a NUL inside text (PostgreSQL refuses it with a driver text, SQLite
    // reads the text back cut there): refuse it here, in words.
    for (const auto &p : params)
        if (p.second.typeId() == QMetaType::QString && p.second.toString().contains(QChar(0)))
            throw DbError(QStringLiteral("文字中含有空字符（NUL），不能保存或查询，请删去后重试。"), QString(), text);
    if (!m_q.prepare(text))
        fail(m_q, text);
    for (const auto &p : params)
        m_q.bindValue(p.first, toDb(p.second, d));
    if (!m_q.exec())
        fail(m_q, text);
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
    return i < 0 ? QVariant() : m_q.value(i);
}

QVariant Sql::scalar(const QString &text, const SqlParams &params, QSqlDatabase db)
{
    Sql q(db);
    q.exec(text, params);
    return q.next() ? q.value(0) : QVariant();
}

int Sql::execute(const QString &text, const SqlParams &params, QSqlDatabase db)
{
    Sql q(db);
    q.exec(text, params);
    return q.numRowsAffected();
}

QDateTime sqlDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return parseDbDateTime(v.toString());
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
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
    }
    return v.toBool();
}

namespace {
// Open Transaction objects per connection; worker threads use connections of their own.
QMutex depthLock;
QHash<QString, int> depths;

int adjustDepth(const QString &conn, int delta)
{
    QMutexLocker l(&depthLock);
    int &d = depths[conn];
    d += delta;
    return d;
}
}

int TransactionDepth(const QSqlDatabase &db) { return adjustDepth(db.connectionName(), 0); }

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    if (adjustDepth(m_db.connectionName(), +1) == 1) {
        QSqlQuery q(m_db);
        const QString begin = Db::dialect(m_db) == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                   : QStringLiteral("BEGIN");
        if (!q.exec(begin)) {
            adjustDepth(m_db.connectionName(), -1);
            fail(q, begin);
        }
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (adjustDepth(m_db.connectionName(), -1) == 0) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (adjustDepth(m_db.connectionName(), 0) == 1) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT")))
            fail(q, QStringLiteral("COMMIT"));   // the destructor still rolls back
    }
    adjustDepth(m_db.connectionName(), -1);
    m_done = true;
}
