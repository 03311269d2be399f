#pragma once

#include "StoreNotes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// Taking part in the world table, under [online]: off until the player says so.
struct TOnlineSettings {
    bool TakePart = false;
    QString Server;        // the server's address, https://... (http:// on the own network)
    QString Player;        // the name shown on the boards
    QString AuthorityFile; // a private certificate authority's file (PEM), when one is used
    friend bool operator==(const TOnlineSettings &, const TOnlineSettings &) = default;
};

// What a settings file holds, as far as the game can tell.
struct TSettingsFile {
    enum Kind {
        Missing,    // no file: every setting as it starts
        Usable,     // settings the game understands
        Damaged,    // not an INI file, a value the game cannot read, or too large
        Unreadable, // cannot be opened: left alone
    };
    Kind kind = Missing;
    bool muted = false;
    TOnlineSettings online;
    QString problem; // what is wrong with it, for the message
};

// Reads and checks a settings file; one larger than TSettings::LargestFile is damaged unread.
TSettingsFile ReadSettings(const QString &path);

// The player's settings, in morvane.conf under $XDG_CONFIG_HOME/morvane, written through
// QSettings: atomically (a new file renamed over the old) and under its lock, merged with
// what another copy of the game wrote meanwhile. It holds sound off and taking part in the
// world table. A damaged
// file is kept aside under a new name and the settings start afresh; one that cannot be read
// is left alone, and a setting that cannot be saved holds for the session. Each fault is one
// line on stderr.
class TSettings {
  public:
    static constexpr qint64 LargestFile = 64 * 1024;

    // Where the file lives, decided afresh from the environment at every use.
    static QString Folder();
    static QString FilePath();

    // The player switched the sound off. Read from the file at the first use.
    bool Muted();
    // Remembers the choice, in the file and for the session.
    void SetMuted(bool muted);

    // Taking part in the world table. Read from the file at the first use.
    TOnlineSettings Online();
    // Remembers them, in the file and for the session.
    void SetOnline(const TOnlineSettings &online);

  private:
    // Writes one group of values; a fault is one line on stderr, `holds` says what holds.
    void write(const QList<std::pair<QString, QVariant>> &values, const QString &holds);
    // Reads the file; keeps a damaged one aside. Returns whether the file may be written.
    bool read();
    void keepAside(TSettingsFile &file);

    std::optional<bool> muted_; // once read
    std::optional<TOnlineSettings> online_;
    TStoreNotes notes_;
};

// The game's one store of settings.
extern TSettings Settings;
