/*
 * Turns typed text into a date in two stages: mayBecomeDate judges the shape of unfinished input,
 * and parse decides what the finished text means. The text function gives the display form.
 */
#include "core/TypedDate.h"
#include <QRegularExpression>

namespace TypedDate {

namespace {
bool isSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'.';
}
}

Parsed parse(const QString &text)
{
    Parsed out;
    const QString t = text.trimmed();
    // Stays true for empty text and for a bare mask such as "____-__-__".
    bool blank = true;
    for (QChar c : t)
        if (!isSeparator(c) && c != u'_' && !c.isSpace())
            blank = false;
    if (blank) {
        out.kind = Kind::Blank;
        return out;
    }
    // ASCII digits only: other digits (full-width ones) are no date, not a year 0.
    static const QRegularExpression digits8(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    // The \2 demands the same separator twice: "2025-3-5" matches, "2025-3/5" does not.
    static const QRegularExpression separated(QStringLiteral("^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})$"));
    int y = 0, m = 0, d = 0;
    if (const auto x = digits8.match(t); x.hasMatch()) {
        y = x.captured(1).toInt();
        m = x.captured(2).toInt();
        d = x.captured(3).toInt();
    } else if (const auto s = separated.match(t); s.hasMatch()) {
        y = s.captured(1).toInt();
        m = s.captured(3).toInt();
        d = s.captured(4).toInt();
    } else {
        return out;
    }
    const QDate date(y, m, d);
    // The kind is still Invalid here, so "20250230" is returned as that.
    if (y < 1 || !date.isValid())
        return out;
    out.kind = Kind::Date;
    out.date = date;
    return out;
}

bool mayBecomeDate(const QString &text)
{
    // Checks shape alone: "2025-" and "2025-3-" pass, and so does "20251399", which parse then
    // finds Invalid.
    static const QRegularExpression rx(
        QStringLiteral("^\\s*([0-9]{0,8}|[0-9]{4}[-/.][0-9]{0,2}|[0-9]{4}[-/.][0-9]{1,2}[-/.][0-9]{0,2})\\s*$"));
    return rx.match(text).hasMatch();
}

QString text(const QDate &date)
{
    return date.isValid() ? date.toString(format()) : QString();
}

}
