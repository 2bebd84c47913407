#pragma once
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <optional>

// Code 128 symbols for printing, drawn by libzint.
namespace Barcode {

// The bars of a symbol in its own units (quiet zones included in the size), top-left origin.
struct Bars {
    QVector<QRectF> bars;
    QSizeF size;
};

// True for text a Code 128 symbol carries here: 1 to 80 printable ASCII characters.
bool code128Carries(const QString &text);
// The symbol for the text; empty when Code 128 cannot carry it.
std::optional<Bars> code128(const QString &text);

}
