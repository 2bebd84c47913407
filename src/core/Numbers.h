#pragma once

#include <QString>

// x to n decimals, where a dropped part of 0.45 or more (in units of the last kept place) rounds
// away from zero: n = 2: 1.2445 -> 1.25, 1.2444 -> 1.24, -1.0045 -> -1.01. Decided on the
// shortest decimal text of x, not on its binary value. n <= 0 rounds to a whole number.
double RoundToDecimals(double x, int n);

bool LeapYear(int year);

// Kind code of a stored attachment by its extension with the dot, case-sensitive;
// -1 for an extension not in the table.
int FileKindCode(const QString &ext);
