/*
 * Computes one instrument's depreciation figures and sums net values exactly. depreciationInput
 * turns stored column values into plain numbers and a date, ComputeDepreciation derives the row
 * from them, and DepreciationTotal gathers the rounded nets. The total is kept as integer fen,
 * with a separate double for nets too large for that, and both value and text combine the two.
 */
#include "core/Depreciation.h"

#include "core/DateRules.h"
#include "core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Day 0 of the old date-time scale, which an empty purchase date reads as.
const QDate DayZero(1899, 12, 30);

double number(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is not a number, NaN and infinities count as 0, so one bad cell cannot spread
    // through the row's figures.
    return ok && std::isfinite(d) ? d : 0;
}

int wholeNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QDate date(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QDate();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        return parseDbDateTime(v.toString()).date();
    }
}

}

DepreciationInput depreciationInput(const QVariant &danJia, const QVariant &years, const QVariant &purchase)
{
    DepreciationInput in;
    in.DanJia = number(danJia);
    in.ZheJiuNianXian = wholeNumber(years);
    in.GouRuRiQi = date(purchase);
    return in;
}

Depreciation ComputeDepreciation(const DepreciationInput &input, const QDate &calculation)
{
    const double d = input.DanJia;
    // 64-bit because a clamped int of years times 12 can exceed int.
    const qint64 periodMonths = qint64(input.ZheJiuNianXian) * 12;
    const QDate purchase = input.GouRuRiQi.isValid() ? input.GouRuRiQi : DayZero;

    Depreciation r;
    r.CalCanZhi = d * 0.05;
    // 12000 over 5 years gives 11400 / 60 = 190 a month. The zero check avoids dividing by no
    // months.
    r.CalYueZheJiu = periodMonths == 0 ? 0.0 : RoundToDecimals(d * 0.95 / double(periodMonths), 2);
    // A period too long for the calendar has not ended on any calculation date.
    const QDate end = periodMonths >= std::numeric_limits<int>::min() && periodMonths <= std::numeric_limits<int>::max()
                          ? addMonthsClamped(purchase, int(periodMonths))
                          : QDate();
    // Depreciation stops at the period's end: bought 10 March 2020 for 5 years, it counts no
    // further than 10 March 2025.
    r.CalShiJiJiShuanRiQi = !end.isValid() || end >= calculation ? calculation : end;
    // Days of the month play no part: 31 January to 1 February counts as one month.
    r.months = (r.CalShiJiJiShuanRiQi.year() - purchase.year()) * 12
             + (r.CalShiJiJiShuanRiQi.month() - purchase.month());
    // Multiplies the already rounded monthly value, so the final net can differ slightly from the
    // residual value: 1000 over 3 years gives 26.39 * 36 = 950.04 and a net of 49.96, not 50.
    r.CalLeiJiZheJiu = RoundToDecimals(r.CalYueZheJiu * r.months, 2);
    r.CalJinZhi = RoundToDecimals(d - r.CalLeiJiZheJiu, 2);
    return r;
}

void DepreciationTotal::add(double net)
{
    ++m_rows;
    if (!std::isfinite(net))
        return;
    // A rounded net's shortest text has at most two decimals: read it as whole fen.
    char text[400];
    // Fixed format without a precision writes the shortest digits that read back as the same
    // double, so 12.3 is taken as exactly 1230 fen.
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(net), std::chars_format::fixed);
    const std::string_view all(text, std::size_t(written.ptr - text));
    const std::size_t point = all.find('.');
    const std::string_view whole = all.substr(0, point);
    // Thirty whole digits plus two for fen stay below 10^32, which leaves a 128-bit sum room for
    // over a million such rows.
    if (whole.size() > 30) {
        m_beyond += net;
        return;
    }
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : all.substr(point + 1);
    __int128 fen = 0;
    for (char c : whole)
        fen = fen * 10 + (c - '0');
    for (std::size_t i = 0; i < 2; ++i)
        fen = fen * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 2 && fraction[2] >= '5')   // not rounded after all
        ++fen;
    m_fen += net < 0 ? -fen : fen;
}

double DepreciationTotal::value() const
{
    return double(m_fen) / 100 + m_beyond;
}

QString DepreciationTotal::text() const
{
    // Once a huge net was added, the fen alone are not the total, so the text comes from the
    // double.
    if (m_beyond != 0)
        return Numbers::moneyText(value());
    // Negated as unsigned, so even the lowest 128-bit value has a magnitude.
    unsigned __int128 fen = m_fen < 0 ? -(unsigned __int128)(m_fen) : (unsigned __int128)(m_fen);
    const int cents = int(fen % 100);
    unsigned __int128 yuan = fen / 100;
    QString digits;
    // Runs at least once, so amounts under one yuan keep their 0: 5 fen reads 0.05.
    do {
        digits.prepend(QChar(u'0' + int(yuan % 10)));
        yuan /= 10;
    } while (yuan != 0);
    if (m_fen < 0)
        digits.prepend(u'-');
    if (cents != 0) {
        digits += u'.';
        // The tens digit is written even when zero, while a trailing zero is dropped: 1205 fen is
        // 12.05, 1250 is 12.5.
        digits += QChar(u'0' + cents / 10);
        if (cents % 10 != 0)
            digits += QChar(u'0' + cents % 10);
    }
    return digits;
}
