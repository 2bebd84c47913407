#pragma once
#include <QString>
#include <stdexcept>

// A failed database statement: the driver's text, its native code and the SQL (never the values).
class DbError : public std::runtime_error {
public:
    DbError(const QString &driverText, const QString &nativeCode, const QString &sql)
        : std::runtime_error(QString(driverText + QStringLiteral(" [") + nativeCode + QStringLiteral("] ") + sql).toStdString()),
          m_driverText(driverText), m_nativeCode(nativeCode), m_sql(sql) {}
    QString driverText() const { return m_driverText; }
    QString nativeCode() const { return m_nativeCode; }
    QString sql() const { return m_sql; }
    QString message() const { return QString::fromStdString(what()); }
    // A unique or primary key was violated (SQLite 2067/1555, PostgreSQL 23505).
    bool isUniqueViolation() const {
        return m_nativeCode == QLatin1String("2067") || m_nativeCode == QLatin1String("1555")
            || m_nativeCode == QLatin1String("23505")
            || m_driverText.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
            || m_driverText.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
    }

private:
    QString m_driverText, m_nativeCode, m_sql;
};

// A database that opens but must not be used: the text says why, for the user.
class UnusableDatabase : public DbError {
public:
    UnusableDatabase(const QString &userMessage, const QString &where)
        : DbError(userMessage, QString(), where), m_userMessage(userMessage) {}
    QString userMessage() const { return m_userMessage; }

private:
    QString m_userMessage;
};

// Ends a user action without a message (the message, if any, was already shown).
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};
