#include "core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

double RoundToDecimals(double x, int n)
{
    if (!std::isfinite(x))
        return x;
    n = std::max(n, 0);
    // The digits of the shortest text that reads back as x: 1.2445 is 1.24449999... in binary,
    // but its text is "1.2445", and the rule is about the decimal number the user sees.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::fixed);
    if (written.ec != std::errc())
        return x;
    const std::string_view all(text, std::size_t(written.ptr - text));
    const std::size_t point = all.find('.');
    const std::string_view whole = all.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : all.substr(point + 1);
    auto digit = [&](std::size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };

    // The kept digits as one number, plus one when the dropped part is 0.45 or more.
    std::string kept(whole);
    for (int i = 0; i < n; ++i)
        kept += char('0' + digit(std::size_t(i)));
    const int first = digit(std::size_t(n)), second = digit(std::size_t(n) + 1);
    if (first > 4 || (first == 4 && second >= 5)) {
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept[std::size_t(i)] == '9'; --i)
            kept[std::size_t(i)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[std::size_t(i)];
    }
    kept.insert(kept.size() - std::size_t(n), 1, '.');
    double r = 0.0;
    std::from_chars(kept.data(), kept.data() + kept.size(), r);
    if (r == 0.0)
        return 0.0; // no "-0" from small negative values
    return x < 0 ? -r : r;
}

QString Numbers::moneyText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Fifteen significant digits first, so that the binary noise of a product (123.45 * 0.05 is
    // 6.172500000000001) does not show, then the shortest text of that.
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    double rounded = 0.0;
    std::from_chars(text, written.ptr, rounded);
    if (rounded == 0.0)
        return QStringLiteral("0");
    written = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed);
    return QString::fromLatin1(text, int(written.ptr - text));
}

bool LeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int FileKindCode(const QString &ext)
{
    struct Kind { const char16_t *ext; int code; };
    static const Kind kinds[] = {
        {u".doc", 0}, {u".docx", 0}, {u".xls", 1}, {u".xlsx", 1}, {u".bmp", 2},
        {u".jpg", 3}, {u".gif", 4},  {u".pdf", 5}, {u".exb", 6},  {u".txt", 7},
        {u".rar", 8}, {u".chm", 9},  {u".dwg", 10},
    };
    for (const Kind &k : kinds) {
        if (ext == QStringView(k.ext))
            return k.code;
    }
    return -1;
}
