/*
 * Turns a password into a hash string that carries its own salt and cost settings, and checks a
 * typed password against such a string.
 */
#include "common/password.h"

#include <sodium.h>
#include <stdexcept>

namespace vellidor {

namespace {

void ensure_sodium() {
    // The static is initialised once, even with several threads, and keeps a failure, so later
    // calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

QString hash_password(const QString& password) {
    ensure_sodium();
    const QByteArray utf8 = password.toUtf8();
    // The size includes the terminating zero, which is where fromLatin1 stops reading.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool verify_password(const QString& stored_hash, const QString& password) {
    ensure_sodium();
    const QByteArray hash = stored_hash.toLatin1();
    // Anything that is not one of our hash strings (a null or a leftover clear text) never matches.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || !hash.startsWith("$argon2")) return false;
    // Must be the same encoding as in hash_password, or passwords with Chinese characters would
    // stop matching.
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace vellidor
