#include "core/Currency.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return std::nullopt;
    // Digits of the shortest text that reads back as the value: 1.00005 is 1.0000499... in
    // binary, but the amount the user typed is 1.00005.
    char text[400];   // room for the fixed text of any double
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    const std::string_view all(text, std::size_t(written.ptr - text));
    const std::size_t point = all.find('.');
    const std::string_view whole = all.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : all.substr(point + 1);

    quint64 count = 0;
    for (char c : whole)
        count = count * 10 + quint64(c - '0');
    for (std::size_t i = 0; i < 4; ++i)
        count = count * 10 + quint64(i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 4 && fraction[4] >= '5')
        ++count;
    // |value| < 1e15 keeps the count below 1e19, inside quint64; the sign's range is checked here.
    constexpr quint64 most = quint64(std::numeric_limits<qint64>::max());
    if (value < 0) {
        if (count == 0)
            return fromTenThousandths(0);
        if (count > most + 1)
            return std::nullopt;
        return fromTenThousandths(-qint64(count - 1) - 1);
    }
    if (count > most)
        return std::nullopt;
    return fromTenThousandths(qint64(count));
}
