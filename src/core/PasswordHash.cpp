/*
 * Makes and checks stored passwords in two forms, told apart by the prefix that isHash looks for.
 * At login, matches sends a hash to verify and compares anything else in scrambled form. After a
 * good match, needsRehash tells whether the caller should store a new result of hash.
 */
#include "core/PasswordHash.h"
#include "core/Scramble.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <argon2.h>

#include <stdexcept>

namespace {

const QString prefix = QStringLiteral("$argon2id$");

// Clears the UTF-8 copy of a password once it is no longer needed.
struct SecretBytes
{
    QByteArray bytes;
    explicit SecretBytes(const QString &s) : bytes(s.toUtf8()) {}
    // Runs during unwinding too, when hash throws. Do not copy bytes elsewhere: fill detaches a
    // shared QByteArray, and the other copy would keep the password.
    ~SecretBytes() { bytes.fill('\0'); }
};

} // namespace

QString PasswordHash::hash(const QString &plain)
{
    quint32 salt[PasswordHashSaltBytes / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(salt);

    const size_t len = argon2_encodedlen(PasswordHashIterations, PasswordHashMemoryKiB, PasswordHashParallelism,
                                         PasswordHashSaltBytes, PasswordHashBytes, Argon2_id);
    QByteArray encoded(qsizetype(len), '\0');
    const SecretBytes pwd(plain);
    const int rc = argon2id_hash_encoded(PasswordHashIterations, PasswordHashMemoryKiB, PasswordHashParallelism,
                                         pwd.bytes.constData(), size_t(pwd.bytes.size()), salt,
                                         PasswordHashSaltBytes, PasswordHashBytes, encoded.data(), len);
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("Password hashing failed: ") + argon2_error_message(rc));
    // The buffer has room for the terminating null, which must not become part of the stored text.
    encoded.truncate(encoded.indexOf('\0'));
    return QString::fromLatin1(encoded);
}

bool PasswordHash::verify(const QString &encoded, const QString &plain)
{
    if (!PasswordHash::isHash(encoded))
        return false;
    const QByteArray enc = encoded.toLatin1();
    // The library reads a C string and would stop at a null, ignoring whatever the stored value
    // holds after it.
    if (enc.contains('\0'))
        return false;
    const SecretBytes pwd(plain);
    return argon2id_verify(enc.constData(), pwd.bytes.constData(), size_t(pwd.bytes.size())) == ARGON2_OK;
}

bool PasswordHash::isHash(const QString &stored)
{
    return stored.startsWith(prefix);
}

bool PasswordHash::matches(const QString &stored, const QString &plain)
{
    if (isHash(stored))
        return verify(stored, plain);
    // The typed text is scrambled for the comparison; the stored value is not decoded.
    return ScramblePassword(plain, QString()) == stored;
}

bool PasswordHash::needsRehash(const QString &stored)
{
    if (!PasswordHash::isHash(stored))
        return true;
    // At most nine digits are taken for each number, so toUInt cannot overflow.
    static const QRegularExpression form(QStringLiteral(
        "^\\$argon2id\\$v=(\\d{1,9})\\$m=(\\d{1,9}),t=(\\d{1,9}),p=(\\d{1,9})\\$([A-Za-z0-9+/]+)\\$([A-Za-z0-9+/]+)$"));
    const QRegularExpressionMatch m = form.match(stored);
    if (!m.hasMatch())
        return true;
    // Unpadded base64: 16 bytes are 22 characters, 32 bytes 43.
    const auto base64Chars = [](unsigned bytes) { return qsizetype((bytes * 4 + 2) / 3); };
    // Only values below the current ones count: a hash with m=4096 is due for replacement, one
    // with m=65536 is kept.
    return m.captured(1).toUInt() < ARGON2_VERSION_13 || m.captured(2).toUInt() < PasswordHashMemoryKiB
        || m.captured(3).toUInt() < PasswordHashIterations || m.captured(4).toUInt() < PasswordHashParallelism
        || m.captured(5).size() < base64Chars(PasswordHashSaltBytes)
        || m.captured(6).size() < base64Chars(PasswordHashBytes);
}
