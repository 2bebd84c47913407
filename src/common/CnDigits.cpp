#include "common/CnDigits.h"

#include "core/CapitalDigits.h"
#include <algorithm>

namespace {

// UTF-16 code units compare like code points once surrogates (U+D800-U+DFFF) are moved above
// U+E000-U+FFFF: U+F900 sorts before U+20000 as it does by code point.
char16_t codePointOrder(char16_t u)
{
    if (u >= 0xD800 && u <= 0xDFFF)
        return char16_t(u + 0x2000);
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    return u;
}

bool lessByCodePoint(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y);
    }
    return a.size() < b.size();
}

}

TCnDigits::TCnDigits(QObject *parent) : QObject(parent) {}

void TCnDigits::addLine(const QString &line)
{
    const auto at = std::lower_bound(m_alias.begin(), m_alias.end(), line, lessByCodePoint);
    if (at == m_alias.end() || *at != line)
        m_alias.insert(at, line);
}

QString TCnDigits::valueOf(const QString &name) const
{
    for (const QString &line : m_alias) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq) == name)
            return line.mid(eq + 1);
    }
    return QString();
}

void TCnDigits::setAlias(const QStringList &lines)
{
    m_alias.clear();
    for (const QString &line : lines)
        addLine(line);
}

void TCnDigits::setDefaultAlias(bool on)
{
    using namespace CapitalDigits;
    if (on) {
        for (const char16_t *table : {Digits, Units, Money, DateUnits}) {
            for (const char16_t *c = table; *c; ++c) {
                const QString name = QString(QChar(*c));
                addLine(name + u'=' + valueOf(name));
            }
        }
    } else {
        m_alias.erase(std::remove_if(m_alias.begin(), m_alias.end(),
                                     [](const QString &line) { return line.trimmed().isEmpty() || line.endsWith(u'='); }),
                      m_alias.end());
    }
    m_defaultAlias = on;
}

void TCnDigits::setCurrencyValue(Currency amount)
{
    m_value = amount;
    m_digits = CurrencyToCnUpper(amount);
}
