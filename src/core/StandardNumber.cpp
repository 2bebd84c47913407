/*
 * Splits a standard's number into letters and a numeric part, and orders entries by them. Both
 * parts come from key, so text after the first "-" matters only in the later tie-breaks of before.
 */
#include "core/StandardNumber.h"

namespace StandardNumber {

namespace {
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
int firstDigit(const QString &k)
{
    for (int i = 0; i < k.size(); ++i)
        if (isDigit(k.at(i)))
            return i;
    return -1;
}
}

QString key(const QString &number)
{
    // "GB/T 1234.1-2008" gives the key "GB/T 1234.1-", from which letters takes "GB/T " and number
    // 1234.1.
    const int dash = number.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : number.left(dash + 1);
}

QByteArray letters(const QString &number)
{
    const QString k = key(number);
    const int d = firstDigit(k);
    QByteArray out = (d < 0 ? k : k.left(d)).toUtf8();
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

double number(const QString &number)
{
    const QString k = key(number);
    const int d = firstDigit(k);
    if (d < 0)
        return 0;
    QByteArray run;
    bool dot = false;
    for (int i = d; i < k.size(); ++i) {
        const QChar c = k.at(i);
        if (isDigit(c)) {
            run += char(c.unicode());
        } else if (c == QLatin1Char('.') && !dot) {
            dot = true;
            run += '.';
        } else {
            // A second dot ends the run, so "1.2.3-" counts as 1.2.
            break;
        }
    }
    return run.toDouble();   // not strtod: the C locale may use another decimal mark
}

bool before(const Entry &a, const Entry &b)
{
    const QByteArray la = letters(a.number), lb = letters(b.number);
    if (la != lb)
        return la < lb;   // QByteArray compares bytes as unsigned
    // Compared as doubles, "1234.10-" equals "1234.1-" and comes before "1234.9-"; such equal
    // values are then parted by their bytes.
    const double na = number(a.number), nb = number(b.number);
    if (na != nb)
        return na < nb;
    const QByteArray ca = a.number.toUtf8(), cb = b.number.toUtf8();
    if (ca != cb)
        return ca < cb;
    return a.id < b.id;
}

}
