#pragma once

#include "core/Currency.h"
#include <QString>
#include <QtGlobal>

// Amounts in Chinese capital digits, as financial forms write them (壹拾贰元叁角肆分).

// The character tables: digits 0 to 9, then 两 and 负; the unit of each power of ten (0 to 19,
// index 0 never written); yuan, jiao, fen and 整; the date units.
namespace CapitalDigits {
inline constexpr char16_t Digits[] = u"零壹贰叁肆伍陆柒捌玖两负";
inline constexpr char16_t Units[] = u"点拾佰仟万拾佰仟亿拾佰仟万拾佰仟兆拾佰仟";
inline constexpr char16_t Money[] = u"元角分整";
inline constexpr char16_t DateUnits[] = u"年月日时分秒";
}

// The integer in capital digits: 10 010 -> 壹万零壹拾, -25 -> 负贰拾伍, 0 -> 零. A magnitude above
// 8 000 000 000 000 000 000 (the most negative value included) gives the empty text.
// twoThousand: 2000 to 2999 start with 两 (两仟伍佰); omitOneTen: a 1 in a 拾 place after a zero
// is not written (15 -> 拾伍, 100 000 -> 拾万).
QString IntToCnUpper(qint64 value, bool twoThousand = false, bool omitOneTen = false);

// The amount in capital digits, rounded to fen (halves away from zero) before it is split into
// yuan, jiao and fen: 12.34 -> 壹拾贰元叁角肆分, 10.50 -> 壹拾元零伍角整, 0.05 -> 伍分,
// 0.1250 -> 壹角叁分, 1.9999 -> 贰元整. An amount that rounds to zero is 零元整, without 负.
QString CurrencyToCnUpper(Currency amount);
