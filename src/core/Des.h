#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// DES (FIPS 46-3) in ECB mode, framed as upper-case hex: the format of the database
// password kept in ConfigParam.ini. Nothing else should use it; it is not a safe cipher.

using DesKey = std::array<uint8_t, 8>;
using DesBlockBytes = std::array<uint8_t, 8>;
using DesSubkeys = std::array<uint64_t, 16>; // 48-bit round keys, in the order they are applied

enum class DesDirection { Encrypt, Decrypt };

// Byte i of the key string is added (mod 256) to key byte (i + 1) mod 8.
DesKey FoldDESKey(const QByteArray &keyString);
// The standard key schedule; for Decrypt the round keys come in reverse order.
DesSubkeys MakeDESSubkeys(const DesKey &key, DesDirection direction);
// One block through the initial permutation, 16 rounds and the final permutation.
DesBlockBytes DESBlock(const DesSubkeys &subkeys, const DesBlockBytes &in);

// GBK bytes of the text, zero-padded to whole blocks (the empty text gives one block).
QString EncryptStrToHex(const QString &text, const QByteArray &keyString);
// Either letter case; the result is cut at the first zero byte. Malformed input gives "".
QString DecryptHexStr(const QString &hex, const QByteArray &keyString);
// Same as EncryptStrToHex.
QString EncryptString(const QString &text, const QByteArray &keyString);

// The installation's key string (GBK bytes), a build setting.
QByteArray DesKeyString();
