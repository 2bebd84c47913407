/*
 * Edits a whole number as grouped text, with brackets for negatives. parseWhole reduces typed text
 * to a sign and bare digits; validate uses it to judge each keystroke and valueFromText to obtain
 * the number, while textFromValue writes the form that parseWhole can read back.
 */
#include "config/WholeNumberEdit.h"
#include <limits>

namespace {
// The digits and sign of a typed text; false when it holds anything else.
bool parseWhole(const QString &text, bool *negative, QString *digits)
{
    QString t = text.trimmed();
    *negative = false;
    if (t.startsWith(QLatin1Char('('))) {
        *negative = true;
        // The closing bracket is optional here, so a half-typed "(5" still parses; validate holds
        // it as Intermediate.
        t.remove(0, 1);
        if (t.endsWith(QLatin1Char(')')))
            t.chop(1);
    } else if (t.startsWith(QLatin1Char('-'))) {
        *negative = true;
        t.remove(0, 1);
    }
    t.remove(QLatin1Char(','));
    // isDigit also accepts digits of other scripts, so the code limit keeps only ASCII ones. Empty
    // digits still return true, and the callers check for them.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    *digits = t;
    return true;
}
}

WholeNumberEdit::WholeNumberEdit(QWidget *parent) : QSpinBox(parent)
{
    // Leaving out the lowest int makes the range symmetric: every value keeps a magnitude that
    // fits an int.
    setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setValue(1);
}

QString WholeNumberEdit::textFromValue(int value) const
{
    QString digits = QString::number(value < 0 ? -qint64(value) : qint64(value));
    // Works from the right so earlier insertions don't shift later positions: 1234567 gets a comma
    // at 4, then at 1, giving 1,234,567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

int WholeNumberEdit::valueFromText(const QString &text) const
{
    bool negative = false;
    QString digits;
    if (!parseWhole(text, &negative, &digits) || digits.isEmpty())
        return value();
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok)
        return value();
    // Clamped while still 64-bit, so narrowing to int cannot wrap.
    return int(qBound(qint64(minimum()), negative ? -v : v, qint64(maximum())));
}

QValidator::State WholeNumberEdit::validate(QString &text, int &) const
{
    bool negative = false;
    QString digits;
    if (!parseWhole(text, &negative, &digits))
        return QValidator::Invalid;
    if (digits.isEmpty())
        return QValidator::Intermediate;
    // The largest int has ten digits; stopping here also keeps toLongLong below from overflowing.
    // Leading zeros count towards the ten.
    if (digits.size() > 10)
        return QValidator::Invalid;
    const qint64 v = negative ? -digits.toLongLong() : digits.toLongLong();
    if (v < minimum() || v > maximum())
        return QValidator::Invalid;
    if (text.trimmed().startsWith(QLatin1Char('(')) && !text.trimmed().endsWith(QLatin1Char(')')))
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}
