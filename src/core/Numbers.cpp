#include "core/Numbers.h"

#include <cmath>

double RoundToDecimals(double x, int n)
{
    double scale = 1.0;
    for (int i = 0; i < n; ++i)
        scale *= 10.0;
    const double r = std::trunc(std::fabs(x) * scale + 0.55) / scale;
    if (r == 0.0)
        return 0.0; // no "-0" from small negative values
    return x < 0 ? -r : r;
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
