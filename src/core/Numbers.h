#pragma once

#include <QString>

// x to n decimals, where a dropped part of 0.45 or more (in units of the last kept place) rounds
// away from zero: n = 2: 1.2445 -> 1.25, 1.2444 -> 1.24, -1.0045 -> -1.01. Decided on the
// shortest decimal text of x, not on its binary value. n <= 0 rounds to a whole number.
double RoundToDecimals(double x, int n);

bool LeapYear(int year);

namespace Numbers {
// The shortest text of a money value as the user reads it: at most 15 significant digits, no
// trailing zeros, no exponent (9499.8, 500, 6.1725 for 123.45 * 0.05, -474.99; -0 is 0).
// NaN and infinities give the empty text.
QString moneyText(double value);
}

// Kind code of a stored attachment by its extension with the dot, case-sensitive;
// -1 for an extension not in the table.
int FileKindCode(const QString &ext);
