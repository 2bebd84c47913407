#pragma once

#include <QString>

// sign(x) * trunc(|x| * 10^n + 0.55) / 10^n: a scaled fraction of 0.45 or more rounds away
// from zero (n = 2: 1.2446 -> 1.25, 1.2444 -> 1.24). n <= 0 scales by 1.
double RoundToDecimals(double x, int n);

bool LeapYear(int year);

// Kind code of a stored attachment by its extension with the dot, case-sensitive;
// -1 for an extension not in the table.
int FileKindCode(const QString &ext);
