#pragma once
#include <QByteArray>
#include <QString>

// The order of technical standards by their number ("GB/T 1234.1-2008"): the key is the text up
// to and including the first "-" (empty when there is none); it sorts first by its letters (the
// characters before its first digit, ASCII letters upper-cased, compared byte by byte in UTF-8),
// then by its number (the run from the first digit of digits and at most one ".", read as a
// double; 0 without a digit). Equal keys sort by the whole number byte by byte, then by the
// standard's id. The list's SQL computes the same two parts per back end (StandardQueries), so
// both orders must agree with this one.
namespace StandardNumber {

QString key(const QString &number);
QByteArray letters(const QString &number);
double number(const QString &number);

struct Entry {
    QString number;
    int id = 0;
};
// Strictly before, in the register's order.
bool before(const Entry &a, const Entry &b);

}
