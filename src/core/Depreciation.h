#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Straight-line depreciation of an instrument as of a calculation date: 5 % residual value,
// the rest spread evenly over the depreciation period's months, counted by calendar month.

// What the depreciation reads of an instrument. An empty purchase date stands for day 0 of the
// old date scale, 30 December 1899, so an instrument without one counts as fully depreciated.
struct DepreciationInput {
    double DanJia = 0;           // purchase value
    int ZheJiuNianXian = 0;      // depreciation period in years
    QDate GouRuRiQi;             // purchase date; invalid when empty
};

// The columns it reads, as stored values (empty ones read as 0 and no date; a date may come
// as a date, a date-time or the stored text of SQLite).
DepreciationInput depreciationInput(const QVariant &danJia, const QVariant &years, const QVariant &purchase);

// The computed columns of one row (money rounded to 2 decimals by RoundToDecimals, except the
// residual value).
struct Depreciation {
    double CalCanZhi = 0;          // residual value, DanJia * 0.05, not rounded
    double CalYueZheJiu = 0;       // monthly depreciation; 0 without a period
    QDate CalShiJiJiShuanRiQi;     // depreciation counted up to here: the calculation date or the period's end
    int months = 0;                // calendar months from purchase to that date; negative before the purchase
    double CalLeiJiZheJiu = 0;     // accumulated depreciation, from the rounded monthly value
    double CalJinZhi = 0;          // net value
};

// The row's figures as of `calculation` (only its date counts).
Depreciation ComputeDepreciation(const DepreciationInput &input, const QDate &calculation);

// The total of the rounded net values, added row by row in one forward walk over the result
// and kept in whole fen, so a million rows sum without drift.
class DepreciationTotal {
public:
    void add(const Depreciation &row) { add(row.CalJinZhi); }
    void add(double net);
    void clear() { *this = DepreciationTotal(); }

    qint64 rows() const { return m_rows; }
    double value() const;
    // As a money column shows it (Numbers::moneyText).
    QString text() const;

private:
    __int128 m_fen = 0;
    double m_beyond = 0;   // nets too large for whole fen (over 10^30 yuan), added as they are
    qint64 m_rows = 0;
};
