/*
 * Keeps an Ed25519 seed on disk and derives the key pair from it at each load. LoadOrMake holds
 * the lock while it reads the file, sets a damaged one aside and writes a new one, so one process
 * at a time decides which seed counts. fileOf and ParsePlayerKey mirror each other and must change
 * together. PublicHex and SignHex work from the secret that a successful LoadOrMake leaves in
 * memory, and return empty bytes without it.
 */
#include "PlayerKey.h"

#include "SaveFile.h"
#include "StoreLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <sodium.h>
#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;

// Changing this line makes existing key files unreadable: they would be set aside and the player
// would get a new key, and with it a new account.
const QByteArray kHeader = "morvane-player-key 1\n";

QByteArray fileOf(const QByteArray &seed) {
    return kHeader + "ed25519-seed " + seed.toHex() + "\n";
}

// Written whole and readable by the player alone from the first byte on.
bool saveSecret(const QString &path, const QByteArray &bytes, QString *why) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *why = out.errorString();
        return false;
    }
    // The mode is set on the temporary file before a byte of the key goes in. Without commit() the
    // temporary file is dropped and a file already at the path stays as it was.
    if (::fchmod(out.handle(), S_IRUSR | S_IWUSR) != 0 || out.write(bytes) != bytes.size() ||
        !out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}
} // namespace

QByteArray ParsePlayerKey(const QByteArray &bytes) {
    if (!bytes.startsWith(kHeader)) return {};
    const QByteArray rest = bytes.mid(kHeader.size());
    const QByteArray prefix = "ed25519-seed ";
    if (!rest.startsWith(prefix) || !rest.endsWith('\n')) return {};
    const QByteArray hex = rest.mid(prefix.size()).chopped(1);
    if (hex.size() != 2 * crypto_sign_SEEDBYTES) return {};
    // Checked by hand because fromHex skips characters that are not hex digits and would return a
    // shorter seed.
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    return QByteArray::fromHex(hex);
}

bool TPlayerKey::LoadOrMake(const QString &folder, QString *why) {
    // Cleared first, so that a failing return leaves the key unusable even after an earlier
    // success.
    secret_.clear();
    if (sodium_init() < 0) {
        *why = "libsodium cannot start";
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *why = "the folder cannot be made";
        return false;
    }
    const QString path = folder + "/" + FileName;
    // Two copies starting at once must not make two keys.
    TStoreLock lock(path + ".lock");
    if (lock.Take(500ms) != TStoreLock::Held) {
        *why = lock.Problem();
        return false;
    }
    QByteArray seed;
    if (QFileInfo::exists(path)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            *why = in.errorString();
            return false;
        }
        // Asks for one byte over the limit, so a file that is too large shows itself without being
        // read whole.
        const QByteArray bytes = in.read(LargestFile + 1);
        in.close();
        seed = ParsePlayerKey(bytes);
        if (seed.isEmpty()) {
            QString problem = bytes.size() > LargestFile ? "too large" : "not a key file";
            if (!KeepDamagedAside(path, &problem, "a new key is made")) {
                *why = problem;
                return false;
            }
        } else {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    if (seed.isEmpty()) {
        seed.resize(crypto_sign_SEEDBYTES);
        randombytes_buf(seed.data(), std::size_t(seed.size()));
        // A seed that could not be saved is not used: it would be gone at the next start.
        if (!saveSecret(path, fileOf(seed), why)) return false;
    }
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                             reinterpret_cast<unsigned char *>(secret.data()),
                             reinterpret_cast<const unsigned char *>(seed.constData()));
    secret_ = secret;
    return true;
}

QByteArray TPlayerKey::PublicHex() const {
    if (!Usable()) return {};
    return secret_.mid(crypto_sign_SEEDBYTES).toHex();
}

QByteArray TPlayerKey::SignHex(const QByteArray &message) const {
    if (!Usable()) return {};
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         std::size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(secret_.constData()));
    return signature.toHex();
}
