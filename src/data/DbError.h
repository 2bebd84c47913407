#pragma once
#include <QString>
#include <stdexcept>

// A failed database statement: the driver's text, its native code and the SQL (never the values).
// what() holds all three, for the log; userMessage() is what a box may say.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Statement,        // the database refused or failed the statement
        Refusal,          // refused by this program; driverText() holds its words for the user
        ConnectionLost,   // the server ended the session: the statement's effect is unknown
        NoConnection,     // the connection could not be opened again
    };
    DbError(const QString &driverText, const QString &nativeCode, const QString &sql, Kind kind = Kind::Statement,
            const QString &connection = QString())
        : std::runtime_error(QString(driverText + QStringLiteral(" [") + nativeCode + QStringLiteral("] ") + sql).toStdString()),
          m_driverText(driverText), m_nativeCode(nativeCode), m_sql(sql), m_connection(connection), m_kind(kind) {}
    // Our own refusal: the text is meant for the user as it stands.
    static DbError refusal(const QString &userText, const QString &sql) { return DbError(userText, QString(), sql, Kind::Refusal); }

    QString driverText() const { return m_driverText; }
    QString nativeCode() const { return m_nativeCode; }
    QString sql() const { return m_sql; }
    Kind kind() const { return m_kind; }
    // The connection that lost its session, when it is one that is opened again.
    QString connection() const { return m_connection; }
    QString message() const { return QString::fromStdString(what()); }
    // The driver's text and code without the SQL.
    QString detail() const { return m_driverText + QStringLiteral(" [") + m_nativeCode + QStringLiteral("]"); }
    // A unique or primary key was violated (SQLite 2067/1555, PostgreSQL 23505).
    bool isUniqueViolation() const {
        return m_nativeCode == QLatin1String("2067") || m_nativeCode == QLatin1String("1555")
            || m_nativeCode == QLatin1String("23505")
            || m_driverText.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
            || m_driverText.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
    }
    // What a box may say: our own refusals as they stand, a lost connection as such (reconnected
    // or not, as it stands when asked), other failures by their kind in general words. Never the
    // SQL or the driver's text.
    QString userMessage() const;
    // userMessage() of a DbError, the text of our own other exceptions.
    static QString userText(const std::exception &e);

    static QString reconnectedText() { return QStringLiteral("与数据库服务器的连接已中断，已重新连接，请检查后再保存。"); }
    static QString noConnectionText() { return QStringLiteral("无法连接数据库！"); }

private:
    QString m_driverText, m_nativeCode, m_sql, m_connection;
    Kind m_kind;
};

// A database that opens but must not be used: the text says why, for the user.
class UnusableDatabase : public DbError {
public:
    UnusableDatabase(const QString &userMessage, const QString &where) : DbError(userMessage, QString(), where, Kind::Refusal) {}
};

// Ends a user action without a message (the message, if any, was already shown).
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};
