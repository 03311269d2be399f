#pragma once

#include <QByteArray>
#include <QString>

// The player's key for the world table: an Ed25519 key pair (libsodium), made the first time
// the player takes part and kept in player.key beside the best times, readable by the player
// alone. The public key is the player's account on the server; the file is all there is of
// it, so it is written whole or not at all, and a damaged one is kept aside (with one line on
// stderr) before a new key is made in its place.
class TPlayerKey {
  public:
    static constexpr qint64 LargestFile = 4096;
    static inline const QString FileName = "player.key";

    // The key file in `folder`: read, or made when missing or damaged. False, with why, when
    // no key can be had (the folder cannot be written, say); the key is then unusable.
    bool LoadOrMake(const QString &folder, QString *why);
    bool Usable() const { return secret_.size() == 64; }

    // The public key, 64 lowercase hex digits.
    QByteArray PublicHex() const;
    // The detached signature of `message`, 128 lowercase hex digits.
    QByteArray SignHex(const QByteArray &message) const;

  private:
    QByteArray secret_; // libsodium's secret key: the seed, then the public key
};

// What a key file holds: the seed of the key pair, or empty when it is not a key file.
QByteArray ParsePlayerKey(const QByteArray &bytes);
