#include "core/CapitalDigits.h"

using namespace CapitalDigits;

namespace {

constexpr quint64 Largest = 8'000'000'000'000'000'000ULL;

QChar digit(quint64 d) { return QChar(Digits[d]); }

// The magnitude's text; m is at most Largest. Works on the unsigned magnitude so that the most
// negative value has one too.
QString magnitudeText(quint64 m, bool twoThousand, bool omitOneTen)
{
    QString t;
    bool started = false;
    int last = 0;        // power of the last non-zero digit written
    int previous = -1;   // the digit before this one; none before the first
    quint64 power = 10'000'000'000'000'000'000ULL;
    for (int p = 19; p >= 0; --p, power /= 10) {
        const quint64 d = m / power % 10;
        if (d != 0) {
            // No 零 before a digit in a 仟 place: 10 005 000 is 壹仟万伍仟.
            if (started && previous == 0 && p % 4 != 3)
                t += digit(0);
            started = true;
            if (!(omitOneTen && d == 1 && p % 4 == 1 && previous == 0))
                t += digit(d);
            if (p > 0)
                t += QChar(Units[p]);
            last = p;
        } else if (started && p > 0 && p % 4 == 0) {
            // The 万, 亿 or 兆 of a group whose own digit is zero, when a digit of that group
            // was written: 壹拾万, 壹万亿, but 壹亿零壹 without 万.
            const int reach = p % 8 == 0 ? 8 : 4;
            if (last - p < reach)
                t += QChar(Units[p]);
        }
        previous = int(d);
    }
    if (!started)
        return QString(digit(0));
    if (twoThousand && m / 1000 == 2)
        t[0] = QChar(Digits[10]);
    return t;
}

}

QString IntToCnUpper(qint64 value, bool twoThousand, bool omitOneTen)
{
    const quint64 m = value < 0 ? 0 - quint64(value) : quint64(value);
    if (m > Largest)
        return QString();
    QString t = magnitudeText(m, twoThousand, omitOneTen);
    // The 两 of the two-thousand option replaces the first digit, never the sign.
    if (value < 0)
        t.prepend(QChar(Digits[11]));
    return t;
}

QString CurrencyToCnUpper(Currency amount)
{
    const qint64 v = amount.tenThousandths();
    const quint64 m = v < 0 ? 0 - quint64(v) : quint64(v);
    // Integer arithmetic on the ten-thousandths: fen rounded first, so 1.9999 is 2.00.
    const quint64 fen = m / 100 + (m % 100 >= 50 ? 1 : 0);
    const quint64 yuan = fen / 100;
    const quint64 c = fen % 100, j = c / 10, f = c % 10;

    QString t = magnitudeText(yuan, false, false) + QChar(Money[0]);
    if (yuan > 0 && yuan % 10 == 0 && j > 0)
        t += digit(0);
    if (yuan == 0 && c > 0)
        t.clear();
    if (c == 0) {
        t += QChar(Money[3]);
    } else if (j == 0) {
        if (yuan > 0)
            t += digit(0);
        t += digit(f);
        t += QChar(Money[2]);
    } else {
        t += digit(j);
        t += QChar(Money[1]);
        if (f > 0) {
            t += digit(f);
            t += QChar(Money[2]);
        } else {
            t += QChar(Money[3]);
        }
    }
    if (v < 0 && fen > 0)
        t.prepend(QChar(Digits[11]));
    return t;
}
