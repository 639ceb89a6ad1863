#pragma once

#include <QString>

namespace vellidor {

// Passwords are kept only as salted Argon2id hash strings (libsodium's own format).
QString hash_password(const QString& password);  // throws std::runtime_error when out of memory
bool verify_password(const QString& stored_hash, const QString& password);

}  // namespace vellidor
