/*
 * Applies and undoes a reversible XOR over the UTF-8 bytes of a password, written as prefixed hex.
 * One stream function serves both directions, because XOR with the same stream restores the input,
 * so reading a value back needs the key it was written with.
 */
#include "core/Scramble.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

const QString prefix = QStringLiteral("~S1~");

QByteArray xorStream(const QByteArray &data, const QByteArray &key)
{
    QByteArray out = data;
    uint8_t state = 0xA7;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Arithmetic is modulo 256: 0xA7 * 5 + 0x3B leaves 0x7E, so "A" (0x41) without a key
        // becomes 3F.
        state = uint8_t(state * 5 + 0x3B);
        uint8_t k = state;
        if (!key.isEmpty())
            k ^= uint8_t(key.at(i % key.size()));
        out[i] = char(uint8_t(out.at(i)) ^ k);
    }
    return out;
}

} // namespace

QString ScramblePassword(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return QString();
    return prefix + QString::fromLatin1(xorStream(text.toUtf8(), key.toUtf8()).toHex().toUpper());
}

QString UnscramblePassword(const QString &text, const QString &key)
{
    if (!text.startsWith(prefix))
        return QString();
    const QString hex = text.mid(prefix.size());
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return QString();
    // fromHex skips characters that are not hex digits, so they have to be refused beforehand.
    for (QChar c : hex) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return QString();
    }
    const QByteArray bytes = xorStream(QByteArray::fromHex(hex.toLatin1()), key.toUtf8());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString plain = utf8.decode(bytes);
    if (utf8.hasError() || plain.contains(QChar(0)))
        return QString();
    return plain;
}
