/*
 * Checks and quotes names, and scans SQL text one character at a time without parsing it: both
 * scanners track the open quote and the parenthesis depth, so that separators or keywords inside
 * literals and subqueries do not count.
 */
#include "data/SqlText.h"
#include <QRegularExpression>

namespace SqlText {

bool isIdentifier(const QString &s)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return rx.match(s).hasMatch();
}

bool isColumnRef(const QString &s)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return rx.match(s).hasMatch();
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QStringList splitTopLevel(const QString &text, QChar sep)
{
    QStringList out;
    int depth = 0;
    QChar quote;
    QString cur;
    for (const QChar c : text) {
        // A doubled quote closes and reopens at once, so 'it''s, ok' stays one piece.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == sep && depth == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is added even when empty: "a," gives "a" and "", and empty text gives one
    // empty piece.
    out << cur;
    return out;
}

bool hasOwnLimit(const QString &sql)
{
    int depth = 0;
    QChar quote;
    QString word;
    auto isLimitWord = [](const QString &w) {
        return w.compare(QLatin1String("LIMIT"), Qt::CaseInsensitive) == 0
               || w.compare(QLatin1String("OFFSET"), Qt::CaseInsensitive) == 0
               || w.compare(QLatin1String("FETCH"), Qt::CaseInsensitive) == 0;
    };
    // A word is tested only at the character after it, so the added space lets a final word count.
    for (const QChar c : sql + QLatin1Char(' ')) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        // Underscores and digits extend the word, so row_limit is not taken for LIMIT.
        if (c.isLetterOrNumber() || c == u'_') {
            word += c;
            continue;
        }
        if (depth == 0 && isLimitWord(word))
            return true;
        word.clear();
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
    }
    return false;
}

}
