#pragma once

#include <QString>

// The old reversible form of user passwords, kept only so stored values can still be read
// and replaced by a hash. Not a protection: anyone with the code can reverse it.
// Form: "~S1~" + upper-case hex of the UTF-8 bytes XOR a fixed byte stream (mixed with the
// key's bytes when a key is given). 20 characters give at most 124 characters.

QString ScramblePassword(const QString &text, const QString &key);
// Anything not in the scrambled form (no prefix, bad hex, not UTF-8) gives the empty text.
QString UnscramblePassword(const QString &text, const QString &key);
