/*
 * Turns a spreadsheet number format code into the text a cell shows, and converts between sheet
 * day numbers and QDateTime. The constructor splits a code at its semicolons, tokenize() reads a
 * section into tokens, and resolve() settles what depends on context, such as m as month or minute
 * and a comma as grouping or scaling. format() then picks a section by the value's sign and hands
 * it to the date or number formatter, which walks the tokens from left to right. The sections are
 * built in the constructor and just read afterwards. A code with a part that cannot be read stays
 * marked as not showable, and its values come out as general text.
 */
#include "office/NumberFormat.h"
#include "data/Sql.h"
#include <QVector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// tokenize() chooses these from the characters alone; resolve() then rewrites those that depend on
// their neighbours. After it, in date and number sections, a Comma has become a Literal, which may
// be empty.
enum class Tk : quint8 {
    Literal,
    Digit,       // ch: '0', '#' or '?'
    Point,
    Comma,       // resolved into grouping, scaling or a literal
    Percent,
    Exponent,    // text "E+" or "E-" (case as written)
    Slash,
    At,
    General,
    Year,
    Month,       // resolved into Minute where it stands next to hours or seconds
    Minute,
    Day,
    WeekdayCn,   // aaa, aaaa
    Hour,
    Second,
    SubSecond,   // ".0", ".00", ".000" after seconds
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    AmPm,        // text: "AM/PM", "am/pm", "A/P", "a/p" or "上午/下午"
};

// text holds what a Literal prints and the written form of Exponent and AmPm. ch keeps the sign
// itself, so that resolve() can turn a comma, point, percent or slash of a date section back into
// plain text.
struct Token {
    Tk type;
    int count = 1;   // letters in a date code, digits of a fraction of seconds
    QChar ch;
    QString text;
};

// resolve() decides in a fixed order: no tokens gives Empty, a date code gives Date, an @ gives
// Text, the rest is Number. A section of quoted text alone is therefore a Number without digits.
enum class Kind { Number, Date, Text, Empty };

// One part of a code between semicolons. tokenize() fills the tokens and resolve() sets the other
// members; a formatter may read them once both have returned true.
struct Section {
    QVector<Token> tokens;
    Kind kind = Kind::Number;
    bool twelveHour = false;
    int subSecond = -1;     // digits of a fraction of seconds shown, -1 none
    // Chooses the rounding in formatDate(): with a time on display the value is rounded to the
    // finest unit shown, without one it is reduced to its day.
    bool showsTime = false;
    // number layout
    bool grouping = false;
    int scale = 0;          // scaling commas (each divides by 1000)
    // Each sign multiplies by 100, so "0%%" shows 0.5 as 5000%%.
    int percents = 0;
    bool exponent = false;
    bool fraction = false;
    bool hasDigits = false; // any placeholder, point or General: the value is shown
};

// resolve() relies on this twice: one such token makes the whole section a date, and the search
// that tells months from minutes stops at the nearest of them.
bool isDateCode(Tk t)
{
    switch (t) {
    case Tk::Year: case Tk::Month: case Tk::Minute: case Tk::Day: case Tk::WeekdayCn: case Tk::Hour:
    case Tk::Second: case Tk::SubSecond: case Tk::ElapsedHours: case Tk::ElapsedMinutes:
    case Tk::ElapsedSeconds: case Tk::AmPm:
        return true;
    default:
        return false;
    }
}

// The letter must be given in lower case, since the characters of s are lowered before the
// comparison. An empty text is refused, so "[]" does not pass for an elapsed time.
bool sameLetters(const QString &s, QChar letter)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.toLower() != letter)
            return false;
    return true;
}

// Splits a code into sections at ';' outside quotes, escapes and brackets.
QStringList splitSections(const QString &code)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // Tested first, so that a backslash, bracket or semicolon inside quotes is ordinary text.
        // The marks stay in the part because tokenize() reads them again.
        if (quoted) {
            cur += c;
            if (c == u'"')
                quoted = false;
        } else if (c == u'\\' && i + 1 < code.size()) {
            // The escaped character is copied along with its backslash, so \; does not split and
            // \" does not open a quotation.
            cur += c;
            cur += code.at(++i);
        } else if (c == u'"') {
            quoted = true;
            cur += c;
        } else if (bracket) {
            cur += c;
            if (c == u']')
                bracket = false;
        } else if (c == u'[') {
            bracket = true;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part is added even when empty, so the list is never empty and the constructor can
    // take first(). "0;" gives "0" and "", and the empty part then hides negative numbers.
    out << cur;
    return out;
}

// Reads one section into tokens; false when it holds something that cannot be shown.
bool tokenize(const QString &s, Section &sec)
{
    // Neighbouring literals are joined into one token. formatFraction() needs that: the 1 and 6 of
    // "# ?/16" arrive one by one but must be read as the denominator 16.
    auto literal = [&](const QString &text) {
        if (!sec.tokens.isEmpty() && sec.tokens.last().type == Tk::Literal)
            sec.tokens.last().text += text;
        else
            sec.tokens.push_back({Tk::Literal, 1, QChar(), text});
    };
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        const QChar lc = c.toLower();
        if (c == u'"') {
            const int end = int(s.indexOf(u'"', i + 1));
            if (end < 0)
                return false;
            literal(s.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < n)
                literal(QString(s.at(++i)));
        } else if (c == u'_') {
            // The code leaves a gap as wide as the next character. One space stands for it, and
            // the character itself is skipped: "#,##0_)" shows 1234 as "1,234 ".
            ++i;
            literal(QStringLiteral(" "));
        } else if (c == u'*') {
            ++i;   // a fill to the column's width: nothing at a fitted width
        } else if (c == u'[') {
            const int end = int(s.indexOf(u']', i + 1));
            if (end < 0)
                return false;
            const QString in = s.mid(i + 1, end - i - 1);
            const QString low = in.toLower();
            i = end;
            static const char *colours[] = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
            // Colours leave no token, so "[Red]0" gives the same text as "0".
            bool colour = low.startsWith(QLatin1String("color"));
            for (const char *name : colours)
                colour = colour || low == QLatin1String(name);
            if (colour)
                continue;
            // In brackets the letters count the whole time instead of the remainder within a day.
            // Their number is the least number of digits, so [hh] shows five hours as 05.
            if (sameLetters(in, u'h'))
                sec.tokens.push_back({Tk::ElapsedHours, int(in.size()), QChar(), QString()});
            else if (sameLetters(in, u'm'))
                sec.tokens.push_back({Tk::ElapsedMinutes, int(in.size()), QChar(), QString()});
            else if (sameLetters(in, u's'))
                sec.tokens.push_back({Tk::ElapsedSeconds, int(in.size()), QChar(), QString()});
            else if (in.startsWith(u'$')) {
                // [$¥-804]: a currency symbol with a locale; [$-F800] and its kin are the
                // system's own date and time forms, which this reader does not know.
                const int dash = int(in.indexOf(u'-'));
                // The text between $ and the dash: ¥ for [$¥-804], nothing for [$-804], and all
                // that follows the $ when there is no dash.
                const QString symbol = in.mid(1, dash < 0 ? -1 : dash - 1);
                const QString locale = dash < 0 ? QString() : in.mid(dash + 1).toUpper();
                if (locale.startsWith(QLatin1String("F800")) || locale.startsWith(QLatin1String("F400"))
                    || locale.contains(QLatin1String("SYS")))
                    return false;
                if (!symbol.isEmpty())
                    literal(symbol);
            } else {
                return false;   // conditions, [DBNum1] and other forms
            }
        } else if (c == u'0' || c == u'#' || c == u'?') {
            // Each placeholder is a token of its own, unlike a run of date letters, because the
            // digits are later handed out one placeholder at a time.
            sec.tokens.push_back({Tk::Digit, 1, c, QString()});
        } else if (c == u'.') {
            sec.tokens.push_back({Tk::Point, 1, c, QString()});
        } else if (c == u',') {
            sec.tokens.push_back({Tk::Comma, 1, c, QString()});
        } else if (c == u'%') {
            sec.tokens.push_back({Tk::Percent, 1, c, QString()});
        } else if (c == u'/') {
            sec.tokens.push_back({Tk::Slash, 1, c, QString()});
        } else if (c == u'@') {
            sec.tokens.push_back({Tk::At, 1, c, QString()});
        } else if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            // General and the AM/PM forms must be tested before the single letters. Otherwise the
            // G would be refused as a letter without a meaning, and the A of AM/PM as a run of
            // fewer than three.
            sec.tokens.push_back({Tk::General, 1, QChar(), QString()});
            i += 6;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            sec.tokens.push_back({Tk::AmPm, 1, QChar(), s.mid(i, 5)});
            i += 4;
        } else if (s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            sec.tokens.push_back({Tk::AmPm, 1, QChar(), s.mid(i, 3)});
            i += 2;
        } else if (s.mid(i, 5) == QStringLiteral("上午/下午")) {
            sec.tokens.push_back({Tk::AmPm, 1, QChar(), s.mid(i, 5)});
            i += 4;
        } else if (lc == u'e' && i + 1 < n && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            // The sign is kept because it changes the output: E+ prints a plus for exponents from
            // zero up, E- prints none. 12345 is 1.23E+04 in "0.00E+00" and 1.23E04 in "0.00E-00".
            sec.tokens.push_back({Tk::Exponent, 1, c, s.mid(i, 2)});
            ++i;
        } else if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u's' || lc == u'a') {
            int j = i;
            // A run of the same letter in either case becomes one token, and its length picks the
            // form later: for March, m gives 3, mm 03, mmm Mar and mmmm March.
            while (j < n && s.at(j).toLower() == lc)
                ++j;
            const int count = j - i;
            i = j - 1;
            Tk t = Tk::Year;
            if (lc == u'm')
                t = Tk::Month;
            else if (lc == u'd')
                t = Tk::Day;
            else if (lc == u'h')
                t = Tk::Hour;
            else if (lc == u's')
                t = Tk::Second;
            else if (lc == u'a') {
                if (count < 3)
                    return false;
                t = Tk::WeekdayCn;
            }
            sec.tokens.push_back({t, count, QChar(), QString()});
        } else if (c.isLetter() && c.unicode() < 128) {
            return false;   // e (era), g, b (calendars) and letters without a meaning
        } else {
            // Characters without a role stand for themselves, among them the minus sign,
            // parentheses, the colon, spaces, 年 and the digits 1 to 9.
            literal(QString(c));
        }
    }
    return true;
}

// Decides what each token means once the whole section is known.
bool resolve(Section &sec)
{
    QVector<Token> &t = sec.tokens;
    bool date = false;
    bool at = false;
    for (const Token &k : t) {
        date = date || isDateCode(k.type);
        at = at || k.type == Tk::At;
    }
    // An empty section shows nothing: "0;;" hides negative numbers and zero.
    if (t.isEmpty()) {
        sec.kind = Kind::Empty;
        return true;
    }
    if (date) {
        sec.kind = Kind::Date;
        // The tokens are rebuilt into a second list because some of them merge: the point and
        // three zeros of ss.000 become one SubSecond with count 3.
        QVector<Token> out;
        for (int i = 0; i < t.size(); ++i) {
            Token k = t.at(i);
            const bool afterSeconds = !out.isEmpty()
                && (out.last().type == Tk::Second || out.last().type == Tk::ElapsedSeconds);
            if (k.type == Tk::Point && afterSeconds && i + 1 < t.size() && t.at(i + 1).type == Tk::Digit
                && t.at(i + 1).ch == u'0') {
                int count = 0;
                while (i + 1 < t.size() && t.at(i + 1).type == Tk::Digit && t.at(i + 1).ch == u'0') {
                    ++count;
                    ++i;
                }
                // Milliseconds are the finest fraction supported; with more digits the whole code
                // becomes not showable.
                if (count > 3)
                    return false;
                out.push_back({Tk::SubSecond, count, QChar(), QString()});
                sec.subSecond = count;
                continue;
            }
            // Number placeholders, an exponent, @ or General cannot be mixed with date codes here,
            // so the code is given up instead of being shown in part.
            if (k.type == Tk::Digit || k.type == Tk::Exponent || k.type == Tk::At || k.type == Tk::General)
                return false;
            if (k.type == Tk::Point || k.type == Tk::Comma || k.type == Tk::Percent || k.type == Tk::Slash) {
                // Inside a date these signs are plain separators: the slashes of yyyy/m/d are text
                // and not a fraction.
                k = {Tk::Literal, 1, QChar(), QString(k.ch)};
            }
            if (k.type == Tk::Literal && !out.isEmpty() && out.last().type == Tk::Literal) {
                out.last().text += k.text;
                continue;
            }
            out.push_back(k);
        }
        // m and mm are minutes right after hours or right before seconds.
        auto neighbour = [&](int i, int step) -> Tk {
            // Steps over literals, so that the colon of h:mm or a quoted 时 does not hide the hour
            // from the minutes. Literal as the result means that no date code stands on that side.
            for (int j = i + step; j >= 0 && j < out.size(); j += step)
                if (isDateCode(out.at(j).type))
                    return out.at(j).type;
            return Tk::Literal;
        };
        for (int i = 0; i < out.size(); ++i) {
            Token &k = out[i];
            // In "yyyy/m/d h:mm" the first m lies between a year and a day and stays a month,
            // while mm follows an hour and becomes minutes. Three letters or more are month names
            // and are left alone.
            if (k.type == Tk::Month && k.count <= 2) {
                const Tk before = neighbour(i, -1);
                const Tk after = neighbour(i, +1);
                if (before == Tk::Hour || before == Tk::ElapsedHours || after == Tk::Second
                    || after == Tk::ElapsedSeconds)
                    k.type = Tk::Minute;
            }
            if (k.type == Tk::AmPm)
                sec.twelveHour = true;
            if (k.type == Tk::Hour || k.type == Tk::Minute || k.type == Tk::Second || k.type == Tk::AmPm
                || k.type == Tk::ElapsedHours || k.type == Tk::ElapsedMinutes || k.type == Tk::ElapsedSeconds
                || k.type == Tk::SubSecond)
                sec.showsTime = true;
        }
        t = out;
        return true;
    }
    if (at) {
        sec.kind = Kind::Text;
        return true;
    }
    sec.kind = Kind::Number;
    // The number part: where its placeholders start and end.
    int firstDigit = -1, lastDigit = -1, point = -1, exp = -1, slash = -1;
    for (int i = 0; i < t.size(); ++i) {
        const Tk k = t.at(i).type;
        if (k == Tk::Digit || k == Tk::General) {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        } else if (k == Tk::Point && point < 0 && exp < 0) {
            point = i;
        } else if (k == Tk::Point) {
            // A second point, or one after the exponent, is printed as text; the decimal point is
            // the first one before any exponent.
            t[i] = {Tk::Literal, 1, QChar(), QStringLiteral(".")};
        } else if (k == Tk::Exponent && exp < 0) {
            exp = i;
        } else if (k == Tk::Slash && slash < 0 && exp < 0 && point < 0) {
            slash = i;
        } else if (k == Tk::Percent) {
            ++sec.percents;
        }
    }
    sec.hasDigits = firstDigit >= 0 || point >= 0;
    if (exp >= 0) {
        // Digits must stand on both sides of the exponent.
        bool before = false, after = false;
        for (int i = 0; i < t.size(); ++i)
            if (t.at(i).type == Tk::Digit)
                (i < exp ? before : after) = true;
        // The placeholders on the left take the mantissa and those on the right give the exponent
        // its least width, so neither side may be missing.
        if (!before || !after)
            return false;
        sec.exponent = true;
    }
    if (slash >= 0) {
        // A slash makes a fraction when a placeholder stands directly before it and a placeholder
        // or a written number directly after it, as in ?/? or ?/8. Otherwise it is printed as it
        // is.
        bool before = slash > 0 && t.at(slash - 1).type == Tk::Digit;
        bool after = slash + 1 < t.size()
            && (t.at(slash + 1).type == Tk::Digit
                || (t.at(slash + 1).type == Tk::Literal && t.at(slash + 1).text.at(0).isDigit()));
        if (before && after)
            sec.fraction = true;
        else
            t[slash] = {Tk::Literal, 1, QChar(), QStringLiteral("/")};
    }
    // Commas: between integer placeholders they group thousands; right after the last
    // placeholder before the point (or the end of the digits) each divides by 1000.
    const int intEnd = point >= 0 ? point : (exp >= 0 ? exp : lastDigit + 1);
    // Decisions go into a copy because the tests below look at neighbouring commas: in "0,," the
    // second one must still find a Comma before it to count as scaling. Decided commas are
    // replaced and not removed, so both lists keep the same indexes.
    QVector<Token> decided = t;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).type != Tk::Comma)
            continue;
        bool digitBefore = false, digitAfterInInt = false, digitAfter = false;
        for (int j = 0; j < i; ++j)
            digitBefore = digitBefore || t.at(j).type == Tk::Digit;
        for (int j = i + 1; j < t.size(); ++j) {
            if (t.at(j).type == Tk::Digit) {
                digitAfter = true;
                if (j < intEnd)
                    digitAfterInInt = true;
            }
        }
        // "0,," and "0.0," scale; in "0, x" the comma is text.
        bool onlyCommasBetween = true;
        for (int j = i - 1; j >= 0 && t.at(j).type != Tk::Digit && t.at(j).type != Tk::Point; --j)
            onlyCommasBetween = onlyCommasBetween && t.at(j).type == Tk::Comma;
        if (digitBefore && digitAfterInInt && i < intEnd) {
            sec.grouping = true;
            decided[i] = {Tk::Literal, 1, QChar(), QString()};   // placed with the digits
        } else if (digitBefore && (!digitAfter || i >= intEnd) && !sec.exponent && !sec.fraction
                   && onlyCommasBetween) {
            ++sec.scale;
            decided[i] = {Tk::Literal, 1, QChar(), QString()};
        } else {
            decided[i] = {Tk::Literal, 1, QChar(), QStringLiteral(",")};
        }
    }
    t = decided;
    return true;
}

// |x| kept to the 15 significant digits a sheet holds: digits without a point, and how many of
// them stand before it (may be 0 or less for small numbers, more than 15 for large ones).
void significant(double x, QByteArray &digits, int &point)
{
    char buf[64];
    // 1234.5 prints as 1.23450000000000e+03, which gives the digits 123450000000000 and point 4;
    // 0.00012 gives point -3. Printing at this precision also drops binary noise, so 0.1 + 0.2
    // counts as 0.3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    digits = QByteArray(1, buf[0]) + QByteArray(buf + 2, 14);
    point = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    if (digits.count('0') == digits.size())
        point = 1;
}

// Rounds digits (with `point` before the point) half away from zero to `decimals` places:
// the integer digits without leading zeros ("" for none) and exactly `decimals` fraction digits.
void roundDigits(QByteArray d, int point, int decimals, QByteArray &intPart, QByteArray &fracPart)
{
    // The number of digits that survive. For 2.675 at two places point is 1 and keep is 3; the
    // fourth digit, a 5, raises 267 to 268, giving "2" and "68".
    const int keep = point + decimals;
    // The last place shown lies at least one whole place before the first significant digit, so
    // nothing can round up: 0.0006 at two places is 00.
    if (keep < 0) {
        intPart.clear();
        fracPart = QByteArray(decimals, '0');
        return;
    }
    const bool up = keep < d.size() && d.at(keep) >= '5';
    if (keep < d.size())
        d.truncate(keep);
    else
        d.append(QByteArray(keep - d.size(), '0'));
    if (up) {
        int i = keep - 1;
        // Nines turn to zero and pass the carry on. 9.995 at two places goes from 999 to 000, gets
        // a 1 in front and one more integer digit, giving "10" and "00".
        while (i >= 0 && d.at(i) == '9') {
            d[i] = '0';
            --i;
        }
        if (i < 0) {
            d.prepend('1');
            ++point;
        } else {
            d[i] = char(d.at(i) + 1);
        }
    }
    if (point > 0) {
        intPart = d.left(point);
        fracPart = d.mid(point);
    } else {
        intPart.clear();
        // Puts back the zeros between the point and the first digit: 0.05 at two places has the
        // digit 5 and point -1, giving "05".
        fracPart = QByteArray(-point, '0') + d;
    }
    int lead = 0;
    // Zero must end up with no integer digits at all: that is how # shows nothing for it, while a
    // 0 placeholder supplies its own zero.
    while (lead < intPart.size() && intPart.at(lead) == '0')
        ++lead;
    intPart = intPart.mid(lead);
}

// The month and day names are fixed English texts and do not follow the system's language.
const char *const MonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
// Both lists of days are indexed by DayParts::weekday and must start with Sunday.
const char *const DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char16_t *const DayNamesCn[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};

constexpr qint64 MsPerDay = 86400000;
constexpr double MaxSerial1900 = 2958466;   // 10000-01-01
// The same 10000-01-01 counted from 1904-01-01 as day 0, which is 1462 days less. Both limits are
// exclusive.
constexpr double MaxSerial1904 = 2957004;

// Used instead of QDate because the 1900 system has two days that QDate cannot hold, see
// dayParts().
struct DayParts {
    int year = 0, month = 0, day = 0;
    int weekday = 0;   // 0 Sunday
};

// The calendar day of day number `days`, as the sheet counts it.
DayParts dayParts(qint64 days, bool date1904)
{
    DayParts p;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        // Day 0 is shown as 1900-01-00 and day 60 as 1900-02-29. Neither is in the calendar, so
        // their parts are set by hand and date stays invalid.
        p.year = 1900; p.month = 1; p.day = 0;
    } else if (days == 60) {
        p.year = 1900; p.month = 2; p.day = 29;
    } else {
        // The extra day 60 shifts the origin by one: day 59 is 1900-02-28 counted from 1899-12-31,
        // and day 61 is 1900-03-01 counted from 1899-12-30.
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    if (date.isValid()) {
        p.year = date.year();
        p.month = date.month();
        p.day = date.day();
    }
    // The 1900 system's weekdays follow its own count (day 1 a Sunday), as its WEEKDAY does.
    p.weekday = date1904 ? date.dayOfWeek() % 7 : int((days + 6) % 7);
    return p;
}

// width is a minimum; longer numbers are not cut, so an elapsed time of 123 hours under [hh] stays
// 123.
QString pad(qint64 v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}


// Digits of an integer placed into integer placeholders from the right; the leftmost placeholder
// takes any digits left over. A placeholder without a digit shows 0 for '0', a space for '?' and
// nothing for '#'.
class IntegerPlacer {
public:
    // placeholders is the total that place() will be called for, once each and from left to right;
    // the place value of a digit is worked out from that count. digits carries no leading zeros
    // and is empty for zero.
    IntegerPlacer(const QByteArray &digits, int placeholders, bool grouping)
        : m_digits(digits), m_n(placeholders), m_grouping(grouping) {}

    void place(QChar placeholder, QString &out)
    {
        const int len = int(m_digits.size());
        const int fromRight = m_n - 1 - m_k;
        // The first placeholder also writes the digits that have no placeholder. 1234567 in
        // "#,##0" has four placeholders, so 1, 2 and 3 are written here and the 4 follows in the
        // first placeholder's own position, giving 1,234,567.
        if (m_k == 0)
            for (int p = len - 1; p >= m_n; --p)
                digit(m_digits.at(len - 1 - p), p, out);
        const int idx = len - 1 - fromRight;
        if (idx >= 0)
            digit(m_digits.at(idx), fromRight, out);
        else if (placeholder == u'0')
            digit('0', fromRight, out);
        else if (placeholder == u'?')
            out += u' ';
        ++m_k;
    }
    // No placeholders at all (".00"): the digits stand before the point.
    void all(QString &out)
    {
        const int len = int(m_digits.size());
        for (int p = len - 1; p >= 0; --p)
            digit(m_digits.at(len - 1 - p), p, out);
    }

private:
    // placeValue is 0 for the units. The comma follows a digit whose place is a multiple of three,
    // and padding zeros pass through here too: "0,000" shows 5 as 0,005.
    void digit(char c, int placeValue, QString &out)
    {
        out += QLatin1Char(c);
        if (m_grouping && placeValue > 0 && placeValue % 3 == 0)
            out += u',';
    }

    QByteArray m_digits;
    int m_n;
    bool m_grouping;
    // Placeholders served so far.
    int m_k = 0;
};

// Fraction digits left to right: after the last significant digit '0' shows 0, '?' a space and
// '#' nothing.
QString fractionDigit(const QByteArray &frac, int j, QChar placeholder)
{
    // Trailing zeros are not significant: 2.5 under "0.0#" has the fraction digits 50, the 5 is
    // shown and the # finds nothing left, so the text is 2.5.
    int lastSig = int(frac.size()) - 1;
    while (lastSig >= 0 && frac.at(lastSig) == '0')
        --lastSig;
    if (j <= lastSig)
        return QString(QLatin1Char(frac.at(j)));
    if (placeholder == u'0')
        return QStringLiteral("0");
    if (placeholder == u'?')
        return QStringLiteral(" ");
    return QString();
}

// Finds a numerator and denominator first, then walks the tokens and fills the placeholders. x is
// not negative; formatNumber() adds the sign.
QString formatFraction(const Section &sec, double x)
{
    const QVector<Token> &t = sec.tokens;
    int slash = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i).type == Tk::Slash)
            slash = i;
    // The placeholders that touch the slash form the numerator. Those further left, such as the #
    // of "# ?/?", take the whole number.
    int numStart = slash;
    while (numStart > 0 && t.at(numStart - 1).type == Tk::Digit)
        --numStart;
    int denEnd = slash + 1;   // one past the denominator's placeholders
    while (denEnd < t.size() && t.at(denEnd).type == Tk::Digit)
        ++denEnd;
    qint64 fixedDen = 0;
    if (denEnd == slash + 1) {
        // No placeholder after the slash means a written denominator: "# ?/8" counts eighths and
        // does not reduce them, so 0.5 becomes 4/8.
        const QString lit = t.at(slash + 1).text;
        int k = 0;
        while (k < lit.size() && lit.at(k).isDigit())
            ++k;
        fixedDen = lit.left(k).toLongLong();
        if (fixedDen <= 0)
            return NumberFormat::generalText(x);
    }
    QVector<int> intIdx;
    for (int i = 0; i < numStart; ++i)
        if (t.at(i).type == Tk::Digit)
            intIdx << i;
    const bool mixed = !intIdx.isEmpty();
    // Without placeholders for a whole number everything stays in the numerator: 2.5 is 2 1/2 in
    // "# ?/?" but 5/2 in "?/?".
    double whole = mixed ? std::floor(x) : 0;
    const double frac = x - whole;
    qint64 num = 0, den = 1;
    if (fixedDen > 0) {
        den = fixedDen;
        num = std::llround(frac * double(den));
    } else {
        qint64 maxDen = 1;
        for (int i = slash + 1; i < denEnd; ++i)
            maxDen *= 10;
        maxDen -= 1;
        double best = 2;
        // Tries the denominators upwards, to 9 for one placeholder and 99 for two. A later one
        // must be better by a clear margin, so the smallest wins: 0.5 gives 1/2 and not 2/4.
        for (qint64 q = 1; q <= maxDen; ++q) {
            const qint64 p = std::llround(frac * double(q));
            const double err = std::fabs(frac - double(p) / double(q));
            if (err < best - 1e-12) {
                best = err;
                num = p;
                den = q;
            }
        }
    }
    // The fraction was rounded up to a whole: 2.999 in "# ?/?" is nearest to 1/1, so the whole
    // number becomes 3 and the fraction disappears.
    if (mixed && num == den) {
        whole += 1;
        num = 0;
    }
    // A mixed number without a fraction prints spaces in place of numerator, slash and
    // denominator, which keeps the text as wide as its neighbours.
    const bool blankFraction = mixed && num == 0;
    // The whole number is left out when it is zero and a fraction follows, so # adds no 0 to 1/2.
    // The value 0 itself still needs a digit.
    QByteArray wholeDigits = whole >= 1 ? QByteArray::number(qint64(whole)) : QByteArray();
    if (wholeDigits.isEmpty() && num == 0)
        wholeDigits = "0";
    IntegerPlacer wholePlacer(wholeDigits, int(intIdx.size()), false);
    IntegerPlacer numPlacer(blankFraction ? QByteArray() : QByteArray::number(num), slash - numStart, false);
    const QByteArray denDigits = QByteArray::number(den);
    QString out;
    int denK = 0;
    for (int i = 0; i < t.size(); ++i) {
        const Token &k = t.at(i);
        if (k.type == Tk::Digit && i < numStart) {
            wholePlacer.place(k.ch, out);
        } else if (k.type == Tk::Digit && i < slash) {
            if (blankFraction)
                out += u' ';
            else
                numPlacer.place(k.ch, out);
        } else if (i == slash) {
            out += blankFraction ? u' ' : u'/';
        } else if (k.type == Tk::Digit && i < denEnd) {
            if (blankFraction)
                out += u' ';
            else if (denK < denDigits.size())
                out += QLatin1Char(denDigits.at(denK));
            else if (k.ch != u'#')
                out += u' ';
            if (!blankFraction && denK == int(denEnd - slash - 2) && denK + 1 < denDigits.size())
                out += QString::fromLatin1(denDigits.mid(denK + 1));
            ++denK;
        } else if (k.type == Tk::Literal) {
            if (blankFraction && i == slash + 1 && fixedDen > 0)
                out += QString(k.text.size(), u' ');
            else
                out += k.text;
        } else if (k.type == Tk::General) {
            out += NumberFormat::generalText(x);
        }
    }
    return out;
}

// Splits x into a mantissa and a power of ten e10. Shifting the point by e10 before roundDigits()
// does the division on decimal digits, without a further floating-point error.
QString formatExponent(const Section &sec, double x)
{
    const QVector<Token> &t = sec.tokens;
    int point = -1, exp = -1;
    QVector<int> intIdx, fracIdx, expIdx;
    for (int i = 0; i < t.size(); ++i) {
        const Tk k = t.at(i).type;
        if (k == Tk::Point && point < 0 && exp < 0)
            point = i;
        else if (k == Tk::Exponent && exp < 0)
            exp = i;
        else if (k == Tk::Digit)
            (exp >= 0 ? expIdx : (point >= 0 ? fracIdx : intIdx)) << i;
    }
    const int nInt = int(intIdx.size());
    const int nFrac = int(fracIdx.size());
    QByteArray intPart, fracPart;
    int e10 = 0;
    if (x == 0) {
        fracPart = QByteArray(nFrac, '0');
    } else {
        QByteArray digits;
        int p = 0;
        significant(x, digits, p);
        const int e = p - 1;
        // Several integer placeholders starting with # keep the exponent a multiple of their
        // number. "##0.0E+0" shows 12345 as 12.3E+3, where "0.0E+0" shows 1.2E+4.
        const bool engineering = nInt > 1 && t.at(intIdx.first()).ch == u'#';
        const int width = std::max(nInt, 1);
        // Division must round down for negative exponents. For 0.00012 e is -4 and gives -6, shown
        // as 120.0E-6; plain integer division would give -3 and a mantissa below 1.
        auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        e10 = engineering ? floorDiv(e, nInt) * nInt : e - (width - 1);
        roundDigits(digits, p - e10, nFrac, intPart, fracPart);
        // Rounding may add a digit: 9999 in "0.00E+00" becomes 10.00 with exponent 3. The exponent
        // is then raised and the original digits are rounded again, giving 1.00E+04.
        if (intPart.size() > (engineering ? nInt : width)) {
            e10 += engineering ? nInt : 1;
            roundDigits(digits, p - e10, nFrac, intPart, fracPart);
        }
    }
    // The zeros behind the E set the least width of the exponent; # and ? add nothing to it.
    int zeros = 0;
    for (int i : expIdx)
        if (t.at(i).ch == u'0')
            ++zeros;
    IntegerPlacer placer(intPart, nInt, false);
    QString out;
    int j = 0;
    bool expDone = false;
    for (int i = 0; i < t.size(); ++i) {
        const Token &k = t.at(i);
        if (k.type == Tk::Digit && i < (point >= 0 ? point : exp)) {
            placer.place(k.ch, out);
        } else if (k.type == Tk::Digit && i < exp) {
            out += fractionDigit(fracPart, j++, k.ch);
        } else if (i == point) {
            out += u'.';
        } else if (i == exp) {
            out += k.text.at(0);
            if (e10 < 0)
                out += u'-';
            else if (k.text.at(1) == u'+')
                out += u'+';
        } else if (k.type == Tk::Digit) {
            // The first exponent placeholder writes the whole exponent and the later ones write
            // nothing.
            if (!expDone)
                out += pad(std::abs(e10), zeros);
            expDone = true;
        } else if (k.type == Tk::Literal) {
            out += k.text;
        }
    }
    return out;
}

// Works on the absolute value: percent signs and scaling commas come first, then the layout, and
// the minus sign goes in front of the finished text, ahead of any literal.
QString formatNumber(const Section &sec, double value, bool sign)
{
    double x = std::fabs(value);
    for (int i = 0; i < sec.percents; ++i)
        x *= 100;
    for (int i = 0; i < sec.scale; ++i)
        x /= 1000;
    QString out;
    // With no placeholder the value does not appear, just the section's own text, as with the "-"
    // that accounting formats show for zero.
    if (!sec.hasDigits) {
        for (const Token &k : sec.tokens)
            if (k.type == Tk::Literal)
                out += k.text;
            else if (k.type == Tk::Percent)
                out += u'%';
    } else if (sec.fraction) {
        out = formatFraction(sec, x);
    } else if (sec.exponent) {
        out = formatExponent(sec, x);
    } else {
        const QVector<Token> &t = sec.tokens;
        int point = -1;
        int nInt = 0, nFrac = 0;
        for (int i = 0; i < t.size(); ++i) {
            if (t.at(i).type == Tk::Point && point < 0)
                point = i;
            else if (t.at(i).type == Tk::Digit)
                ++(point >= 0 ? nFrac : nInt);
        }
        QByteArray digits, intPart, fracPart;
        int p = 0;
        // Percent and scale are already applied here, so the rounding is that of the number on
        // display: 0.125 in "0%" becomes 12.5 and then 13%.
        significant(x, digits, p);
        roundDigits(digits, p, nFrac, intPart, fracPart);
        IntegerPlacer placer(intPart, nInt, sec.grouping);
        int j = 0;
        for (int i = 0; i < t.size(); ++i) {
            const Token &k = t.at(i);
            if (k.type == Tk::Digit && (point < 0 || i < point)) {
                placer.place(k.ch, out);
            } else if (k.type == Tk::Digit) {
                out += fractionDigit(fracPart, j++, k.ch);
            } else if (i == point) {
                // Without integer placeholders the integer digits have no position of their own
                // and go before the point: ".00" shows 12.5 as 12.50 and 0.5 as .50.
                if (nInt == 0)
                    placer.all(out);
                out += u'.';
            } else if (k.type == Tk::Percent) {
                out += u'%';
            } else if (k.type == Tk::Literal) {
                out += k.text;
            } else if (k.type == Tk::General) {
                out += NumberFormat::generalText(x);
            }
        }
    }
    return sign ? u'-' + out : out;
}

QString formatDate(const Section &sec, double value, bool date1904)
{
    // Units in one second: 1, or 10, 100 or 1000 when a fraction of seconds is shown.
    qint64 perSecond = 1;
    for (int i = 0; i < std::max(sec.subSecond, 0); ++i)
        perSecond *= 10;
    const qint64 perDay = 86400 * perSecond;
    qint64 units;
    if (sec.showsTime) {
        // The value is rounded once, before it is split, so that a carry runs through to minutes,
        // hours and the day. Rounding the seconds alone could show 60.
        units = std::llround(value * double(perDay));
    } else {
        // A date alone shows the day the value falls on (to the millisecond, so that a sum
        // a hair below midnight still counts as the next day).
        const qint64 ms = std::llround(value * double(MsPerDay));
        units = (ms / MsPerDay) * perDay;
    }
    const qint64 days = units / perDay;
    // Checked again after rounding: format() lets 2958465.999999 through, but with a time on
    // display it rounds up to the first day past the limit.
    if (days >= qint64(date1904 ? MaxSerial1904 : MaxSerial1900))
        return NumberFormat::generalText(value);
    const qint64 rest = units - days * perDay;
    const qint64 seconds = rest / perSecond;
    const qint64 sub = rest % perSecond;
    const int hour = int(seconds / 3600);
    const int minute = int(seconds / 60 % 60);
    const int second = int(seconds % 60);
    const DayParts p = dayParts(days, date1904);
    QString out;
    for (const Token &k : sec.tokens) {
        switch (k.type) {
        case Tk::Literal:
            out += k.text;
            break;
        case Tk::Year:
            out += k.count <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
            break;
        case Tk::Month:
            // Three letters give the short name, five the first letter alone, four or more than
            // five the full name.
            if (k.count == 1)
                out += QString::number(p.month);
            else if (k.count == 2)
                out += pad(p.month, 2);
            else if (k.count == 3)
                out += QLatin1String(MonthNames[p.month - 1]).left(3);
            else if (k.count == 5)
                out += QLatin1Char(MonthNames[p.month - 1][0]);
            else
                out += QLatin1String(MonthNames[p.month - 1]);
            break;
        case Tk::Day:
            if (k.count == 1)
                out += QString::number(p.day);
            else if (k.count == 2)
                out += pad(p.day, 2);
            else if (k.count == 3)
                out += QLatin1String(DayNames[p.weekday]).left(3);
            else
                out += QLatin1String(DayNames[p.weekday]);
            break;
        case Tk::WeekdayCn:
            // Three letters give 一 for Monday, four or more 星期一.
            out += (k.count >= 4 ? QStringLiteral("星期") : QString()) + QString::fromUtf16(DayNamesCn[p.weekday]);
            break;
        case Tk::Hour: {
            // On the twelve-hour clock both midnight and noon are 12, and 13 is 1.
            const int h = sec.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += k.count == 1 ? QString::number(h) : pad(h, 2);
            break;
        }
        case Tk::Minute:
            out += k.count == 1 ? QString::number(minute) : pad(minute, 2);
            break;
        case Tk::Second:
            out += k.count == 1 ? QString::number(second) : pad(second, 2);
            break;
        case Tk::SubSecond:
            out += u'.' + pad(sub, k.count);
            break;
        case Tk::ElapsedHours:
            // Taken from all units and not from the rest of the day: 1.5 is 36 in [h] but 12 in h.
            out += pad(units / (3600 * perSecond), k.count);
            break;
        case Tk::ElapsedMinutes:
            out += pad(units / (60 * perSecond), k.count);
            break;
        case Tk::ElapsedSeconds:
            out += pad(units / perSecond, k.count);
            break;
        case Tk::AmPm: {
            // Uses the 24-hour value, so noon is PM and midnight AM. The letters keep the case in
            // which the code wrote them.
            const bool pm = hour >= 12;
            if (k.text == QStringLiteral("上午/下午")) {
                out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            } else if (k.text.size() == 3) {
                const QChar c = pm ? k.text.at(2) : k.text.at(0);
                out += c;
            } else {
                const QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
                out += k.text.at(0).isLower() ? s.toLower() : s;
            }
            break;
        }
        default:
            break;
        }
    }
    return out;
}

}

// Date letters outside quotes, escapes and brackets ([h], [m] and [s] count): a format this
// reader cannot show may still be a date, and its cells then still stand for days.
bool looksLikeDate(const QString &section)
{
    // Scans the raw text because tokenize() may have refused the section and left no usable
    // tokens. An unclosed quote or bracket ends the search with false.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"') {
            const int end = int(section.indexOf(u'"', i + 1));
            if (end < 0)
                return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int end = int(section.indexOf(u']', i + 1));
            if (end < 0)
                return false;
            const QString in = section.mid(i + 1, end - i - 1);
            if (sameLetters(in, u'h') || sameLetters(in, u'm') || sameLetters(in, u's'))
                return true;
            i = end;
        } else if (section.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            // Must come before the letter test, which would take the first e of General for a date
            // letter.
            return false;
        } else {
            const QChar lc = c.toLower();
            // An e followed by a sign belongs to a number such as 0.00E+00; any other e counts as
            // a date letter.
            if (lc == u'e' && i + 1 < section.size() && (section.at(i + 1) == u'+' || section.at(i + 1) == u'-'))
                ++i;   // an exponent
            else if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u's' || lc == u'e')
                return true;
        }
    }
    return false;
}

// sections holds the parts read before a failure and may be incomplete when showable is false.
// date comes from the letter scan of the first part and answers isDate() in that case.
struct NumberFormat::Data {
    QVector<Section> sections;
    bool showable = true;
    bool date = false;
};

NumberFormat::NumberFormat(const QString &code)
{
    // d stays null for a general format; the other methods take a null d to mean General.
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return;
    auto data = QSharedPointer<Data>::create();
    const QStringList parts = splitSections(code);
    data->date = looksLikeDate(parts.first());
    for (const QString &part : parts) {
        Section sec;
        // One unreadable part makes the whole code not showable, even for values that would have
        // used a readable one.
        if (!tokenize(part, sec) || !resolve(sec)) {
            data->showable = false;
            break;
        }
        data->sections.push_back(sec);
    }
    // Four is the most a code can have: positive, negative, zero and text.
    if (data->sections.size() > 4)
        data->showable = false;
    d = data;
}

bool NumberFormat::isShowable() const { return !d || d->showable; }

// The first section decides, so "yyyy-mm-dd;@" is a date. A code that is not showable can still be
// one: [DBNum1]yyyy is refused by tokenize(), but its letters mark days.
bool NumberFormat::isDate() const
{
    if (!d)
        return false;
    if (d->sections.isEmpty())
        return d->date;
    return d->showable ? d->sections.first().kind == Kind::Date : d->date;
}

// The result is an empty string for an id without an entry, which the constructor would read as
// General; a caller that must tell the two apart has to test for empty first.
QString NumberFormat::builtinCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    // The negative section brings its own minus because format() adds none there: -1234 is shown
    // as ¥-1,234.
    case 5: return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6: return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7: return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8: return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 52: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 53: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    // Each * and the space after it are dropped by tokenize(), and each _ with its space gives one
    // space: 1234 becomes " 1,234 " and zero becomes " - ".
    case 41: return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42: return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43: return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ");
    case 44: return QStringLiteral("_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    // mm stands right before the seconds and so means minutes: 90.3 seconds are shown as 0130.3.
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

// The plain form without an exponent: up to 15 significant digits, no trailing zeros after the
// point. 1e20 is a 1 with twenty zeros, 0.00012 stays 0.00012, and an infinite value or NaN gives
// an empty string.
QString NumberFormat::generalText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    QByteArray digits;
    int point = 0;
    significant(value, digits, point);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QByteArray out;
    if (point <= 0)
        out = "0." + QByteArray(-point, '0') + digits;
    else if (point >= digits.size())
        out = digits + QByteArray(point - digits.size(), '0');
    else
        out = digits.left(point) + '.' + digits.mid(point);
    return (value < 0 ? QStringLiteral("-") : QString()) + QString::fromLatin1(out);
}

// Gives an invalid QDateTime for a number that is no calendar day, so callers must check
// isValid().
QDateTime NumberFormat::dateTimeOf(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= (date1904 ? MaxSerial1904 : MaxSerial1900))
        return QDateTime();
    const qint64 ms = qint64(std::llround(serial * double(MsPerDay)));
    const qint64 days = ms / MsPerDay;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms - days * MsPerDay));
    // Days 0 and 60 of the 1900 system match none of the branches and leave the date invalid,
    // although formatDate() can print them.
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else if (days >= 1 && days <= 59)
        date = QDate(1899, 12, 31).addDays(days);
    // Rounding to milliseconds can carry a number just below the limit into the year 10000.
    if (!date.isValid() || date.year() > 9999)
        return QDateTime();
    // Through the cache of recent local date-times: building each one asks for the time zone.
    return stampDateTime(date.toJulianDay() * MsPerDay + time.msecsSinceStartOfDay());
}

// The reverse of dateTimeOf() for dates from 1900-01-01, or from 1904-01-01 in the other system.
// Noon adds 0.5.
double NumberFormat::serialOf(const QDateTime &when, bool date1904)
{
    const double fraction = when.time().msecsSinceStartOfDay() / double(MsPerDay);
    if (date1904)
        return double(QDate(1904, 1, 1).daysTo(when.date())) + fraction;
    const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
    // Dates before 1900-03-01 lose one day to make room for day 60: 1900-02-28 is 60 days from the
    // origin and gets 59, 1900-03-01 is 61 days away and keeps 61.
    return double(days <= 60 ? days - 1 : days) + fraction;
}

QString NumberFormat::format(double value, bool date1904) const
{
    if (!std::isfinite(value))
        return QString();
    if (!d)
        return generalText(value);
    if (!d->showable || d->sections.isEmpty())
        return generalText(value);
    const QVector<Section> &s = d->sections;
    // Which section: one for all; two: positive and zero, negative; three or four: positive,
    // negative, zero (a fourth is for text). A section of its own shows no minus sign.
    int n = int(s.size());
    // A text section takes no part in the choice for numbers: "0.00;@" counts as one section, so
    // -5 uses the first and is shown as -5.00.
    if (n == 4 || (n > 1 && s.last().kind == Kind::Text))
        --n;
    int pick = 0;
    if (value < 0 && n >= 2)
        pick = 1;
    else if (value == 0 && n >= 3)
        pick = 2;
    const Section &sec = s.at(pick);
    // True when a single section serves all numbers. A separate negative section marks the sign
    // itself, for example with parentheses: "0;(0)" shows -5 as (5).
    const bool sign = value < 0 && pick == 0;
    switch (sec.kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return generalText(value);
    case Kind::Date: {
        const double limit = date1904 ? MaxSerial1904 : MaxSerial1900;
        // Negative day numbers and those past the year 9999 have no date and are shown as plain
        // numbers; formatDate() relies on this, as its month index needs a real day.
        if (value < 0 || value >= limit)
            return generalText(value);
        return formatDate(sec, value, date1904);
    }
    case Kind::Number:
        return formatNumber(sec, value, sign);
    }
    return generalText(value);
}
