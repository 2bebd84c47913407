/*
 * Cleans text in two independent ways: a table built from GBK turns full-width characters into
 * ASCII, and the code functions trim blanks and fold A to Z. The table is built on first use and
 * only read afterwards. normaliseCode does not consult it, so a full-width letter in a code stays
 * full-width and differs from its ASCII form.
 */
#include "core/TextRules.h"

#include "core/Gbk.h"

#include <QHash>

namespace {

// Built from the code page itself, so the mapping is exactly the code page's.
const QHash<char16_t, char16_t> &fullWidthTable()
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        auto add = [&t](uint8_t lead, uint8_t trail, char ascii) {
            const char bytes[2] = {char(lead), char(trail)};
            const QString s = fromGbk(QByteArray(bytes, 2));
            // A pair that does not decode to exactly one UTF-16 unit gets no entry, and its text
            // then passes through unchanged.
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                t.insert(s.at(0).unicode(), char16_t(ascii));
        };
        add(0xA1, 0xA1, ' ');
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (trail == 0xA4 || trail == 0xAE || trail == 0xFE)
                continue;
            // The trail byte less 0x80 is the ASCII code: A3C1 gives 0x41, "A".
            add(0xA3, uint8_t(trail), char(trail - 0x80));
        }
        // These supply the three ASCII characters the loop left out: A3A4 would have given 0x24,
        // "$", which comes from A1E7 instead.
        add(0xA1, 0xE7, '$');
        add(0xA1, 0xA3, '.');
        add(0xA1, 0xAB, '~');
        return t;
    }();
    return table;
}

} // namespace

QString FullWidthToHalfWidth(const QString &text)
{
    const auto &table = fullWidthTable();
    QString out = text;
    for (QChar &c : out) {
        const auto it = table.constFind(c.unicode());
        if (it != table.constEnd())
            c = QChar(it.value());
    }
    return out;
}

QString KeepChineseChars(const QString &text)
{
    // Drop whole ASCII characters: dropping bytes below 128 would also cut the trail
    // byte out of double-byte characters such as 0x8140.
    const QString half = FullWidthToHalfWidth(text);
    QString out;
    out.reserve(half.size());
    for (QChar c : half) {
        // Both halves of a surrogate pair lie above 0x80, so characters beyond the basic plane
        // survive whole.
        if (c.unicode() >= 0x80)
            out.append(c);
    }
    return out;
}

QStringList SplitTrimmed(const QString &text, QChar separator)
{
    QStringList pieces;
    for (const QString &piece : text.split(separator)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            pieces.append(t);
    }
    return pieces;
}

namespace TextRules {

bool isCodeBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0D) || u == 0x3000;
}

QString trimCode(const QString &code)
{
    qsizetype from = 0, to = code.size();
    while (from < to && isCodeBlank(code.at(from)))
        ++from;
    while (to > from && isCodeBlank(code.at(to - 1)))
        --to;
    // Text of blanks alone ends with from equal to to and gives an empty string.
    return from == 0 && to == code.size() ? code : code.mid(from, to - from);
}

QString normaliseCode(const QString &code)
{
    QString out = trimCode(code);
    for (QChar &c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

}
