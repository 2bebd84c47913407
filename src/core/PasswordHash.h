#pragma once

#include <QString>

// User passwords: Argon2id in the standard encoded form
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>", so the cost can be raised later.

inline constexpr unsigned PasswordHashMemoryKiB = 19456;
inline constexpr unsigned PasswordHashIterations = 2;
inline constexpr unsigned PasswordHashParallelism = 1;
inline constexpr unsigned PasswordHashSaltBytes = 16;
inline constexpr unsigned PasswordHashBytes = 32;

// A fresh random salt each call. Throws std::runtime_error when hashing fails (out of memory),
// so a failure is never stored as a password.
namespace PasswordHash {
QString hash(const QString &plain);
// False for a wrong password and for anything that is not a valid Argon2id hash.
bool verify(const QString &encoded, const QString &plain);
// The stored value is an Argon2id hash (starts with "$argon2id$"), not the old scrambled form.
bool isHash(const QString &stored);
// The password the login takes: an Argon2id hash verified, a value in the old scrambled form
// compared scrambled (exactly, letter case and blanks included).
bool matches(const QString &stored, const QString &plain);
// True when the stored value should be replaced at the next good login: not Argon2id, not
// parseable, or made with a version, cost, salt or hash length below the current ones.
bool needsRehash(const QString &stored);
}
