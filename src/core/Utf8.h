#pragma once
#include <QString>

namespace Utf8 {
// A text of these UTF-8 sources as QString: short enough for the long tables of menu items,
// captions and messages where QStringLiteral would crowd each line.
inline QString S(const char *utf8) { return QString::fromUtf8(utf8); }
}
