#pragma once

#include <QtGlobal>
#include <optional>

// A money amount in the old fixed-point currency: a 64-bit count of ten-thousandths, so that
// sums and conversions are exact (0.1 + 0.2 is 0.3, not 0.30000000000000004).
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromTenThousandths(qint64 count)
    {
        Currency c;
        c.m_count = count;
        return c;
    }
    // The nearest ten-thousandth of the decimal the value reads as (1.00005 -> 1.0001, halves
    // away from zero); nothing for NaN, infinities and values outside the currency's range.
    static std::optional<Currency> fromDouble(double value);

    constexpr qint64 tenThousandths() const { return m_count; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.m_count == b.m_count; }
    friend constexpr bool operator!=(Currency a, Currency b) { return a.m_count != b.m_count; }

private:
    qint64 m_count = 0;
};
