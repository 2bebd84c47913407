#pragma once

#include "core/Currency.h"
#include <QObject>
#include <QString>
#include <QStringList>

// Writes an amount in Chinese capital digits: assigning CurrencyValue fills CnUpperDigits
// (CurrencyToCnUpper). Alias keeps the user's character substitutions as name=value lines,
// sorted by code point with duplicates ignored; the conversion does not consult it.
class TCnDigits : public QObject {
    Q_OBJECT
public:
    explicit TCnDigits(QObject *parent = nullptr);

    const QStringList &Alias() const { return m_alias; }
    void setAlias(const QStringList &lines);

    bool DefaultAlias() const { return m_defaultAlias; }
    // true adds a line "c=" for every character of the capital-digit tables that has none yet
    // (existing lines stay); false deletes every line that is blank or ends with "=".
    void setDefaultAlias(bool on);

    Currency CurrencyValue() const { return m_value; }
    void setCurrencyValue(Currency amount);

    // The text of the last CurrencyValue assigned; empty before the first.
    const QString &CnUpperDigits() const { return m_digits; }

private:
    void addLine(const QString &line);
    QString valueOf(const QString &name) const;

    QStringList m_alias;
    bool m_defaultAlias = false;
    Currency m_value;
    QString m_digits;
};
