#include "Settings.h"

#include "EnglishReasons.h"
#include "SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cerrno>

TSettings Settings;

namespace {
const QString kMutedKey = "sound/muted";
const QString kTakePartKey = "online/take-part";
const QString kServerKey = "online/server";
const QString kPlayerKey = "online/player";
const QString kAuthorityKey = "online/certificate-authority";
// QSettings takes the same lock while it writes.
constexpr int kLockWaitMilliseconds = 3000;

QString lockPath(const QString &path) {
    return path + ".lock";
}

// What keeps a file from being an INI file: not text, a section without its "]", or a line
// that is neither a comment nor a "key=value". Empty when it is one.
QString iniProblem(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0')) return "not a text file";
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') ? !line.contains(']') : !line.contains('='))
            return QString("line %1 is no INI line").arg(i + 1);
    }
    return {};
}
// True or false as the file writes it; empty when it is neither.
std::optional<bool> boolOf(const QVariant &value) {
    const QString text = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool
                             ? value.toString().toLower()
                             : QString();
    if (text != "true" && text != "false") return std::nullopt;
    return text == "true";
}

// The [online] group; what is wrong with it, empty when nothing is.
QString readOnline(const QSettings &settings, TOnlineSettings &online) {
    if (settings.contains(kTakePartKey)) {
        const std::optional<bool> on = boolOf(settings.value(kTakePartKey));
        if (!on) return QString("%1 is neither true nor false").arg(kTakePartKey);
        online.TakePart = *on;
    }
    for (const auto &[key, value] :
         {std::pair{kServerKey, &online.Server}, std::pair{kPlayerKey, &online.Player},
          std::pair{kAuthorityKey, &online.AuthorityFile}}) {
        if (!settings.contains(key)) continue;
        const QVariant read = settings.value(key);
        if (read.typeId() != QMetaType::QString) return QString("%1 is not a text").arg(key);
        *value = read.toString();
    }
    return {};
}
} // namespace

TSettingsFile ReadSettings(const QString &path) {
    TSettingsFile file;
    const QFileInfo info(path);
    if (!info.exists()) return file;
    const auto fault = [&file](TSettingsFile::Kind kind, const QString &problem) {
        file.kind = kind;
        file.problem = problem;
        return file;
    };
    if (!info.isFile()) return fault(TSettingsFile::Unreadable, "not a plain file");
    if (info.size() > TSettings::LargestFile)
        return fault(TSettingsFile::Damaged,
                     QString("larger than 64 kB: %1 bytes").arg(info.size()));
    QFile in(path);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return fault(TSettingsFile::Unreadable, FileReason(in, errno));
    // QSettings makes keys of almost anything, and reports a fault in a file only the first
    // time it reads it in a run; so the file's form is checked here.
    const QByteArray bytes = in.read(TSettings::LargestFile + 1);
    in.close();
    const QString problem = iniProblem(bytes);
    if (!problem.isEmpty()) return fault(TSettingsFile::Damaged, problem);

    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::FormatError)
        return fault(TSettingsFile::Damaged, "not in the INI format");
    // The file was read above. QSettings keeps a change this run could not write for every
    // QSettings of the file, and tries again to write it on reading: an AccessError here says
    // that the file cannot be written, which SetMuted says.
    if (settings.contains(kMutedKey)) {
        // As the file has it: text; as this run wrote it, QSettings may still hold the value.
        const std::optional<bool> muted = boolOf(settings.value(kMutedKey));
        if (!muted)
            return fault(TSettingsFile::Damaged,
                         QString("%1 is neither true nor false").arg(kMutedKey));
        file.muted = *muted;
    }
    if (const QString problem = readOnline(settings, file.online); !problem.isEmpty())
        return fault(TSettingsFile::Damaged, problem);
    file.kind = TSettingsFile::Usable;
    return file;
}

QString TSettings::Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/morvane";
}

QString TSettings::FilePath() {
    return Folder() + "/morvane.conf";
}

bool TSettings::Muted() {
    if (!muted_) read();
    return muted_.value_or(false);
}

void TSettings::SetMuted(bool muted) {
    // The file is read again first: it may have been damaged or changed since.
    const bool writable = read();
    muted_ = muted;
    if (writable)
        write({{kMutedKey, muted}},
              QString("sound stays %1 for this session only").arg(muted ? "off" : "on"));
}

TOnlineSettings TSettings::Online() {
    if (!online_) read();
    return online_.value_or(TOnlineSettings{});
}

void TSettings::SetOnline(const TOnlineSettings &online) {
    const bool writable = read();
    online_ = online;
    if (writable)
        write({{kTakePartKey, online.TakePart},
               {kServerKey, online.Server},
               {kPlayerKey, online.Player},
               {kAuthorityKey, online.AuthorityFile}},
              "taking part in the world table holds for this session only");
}

void TSettings::write(const QList<std::pair<QString, QVariant>> &values, const QString &holds) {
    QString problem;
    if (!QDir().mkpath(Folder())) {
        problem = "the folder cannot be made";
    } else {
        QSettings settings(FilePath(), QSettings::IniFormat);
        for (const auto &[key, value] : values)
            settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError) problem = "it cannot be written";
    }
    if (!problem.isEmpty())
        notes_.Tell("unsaved", QString("morvane: cannot save the settings in %1 (%2); %3")
                                   .arg(FilePath(), problem, holds));
}

bool TSettings::read() {
    TSettingsFile file = ReadSettings(FilePath());
    if (file.kind == TSettingsFile::Damaged) keepAside(file);
    switch (file.kind) {
    case TSettingsFile::Missing:
    case TSettingsFile::Usable:
        if (!muted_) muted_ = file.muted;
        if (!online_) online_ = file.online;
        return true;
    case TSettingsFile::Damaged:
        notes_.Tell("stuck",
                    QString("morvane: %1 is damaged (%2) and cannot be kept aside; it is left "
                            "as it is and the settings hold for this session only")
                        .arg(FilePath(), file.problem));
        break;
    case TSettingsFile::Unreadable:
        notes_.Tell("unreadable",
                    QString("morvane: %1 cannot be read (%2); it is left as it is and the "
                            "settings hold for this session only")
                        .arg(FilePath(), file.problem));
        break;
    }
    if (!muted_) muted_ = false;
    if (!online_) online_ = TOnlineSettings{};
    return false;
}

// Moves a damaged file to a name of its own beside it, under the lock QSettings writes under;
// on success the settings start afresh.
void TSettings::keepAside(TSettingsFile &file) {
    const QString path = FilePath();
    QLockFile lock(lockPath(path));
    if (!lock.tryLock(kLockWaitMilliseconds)) {
        // Only a lock that exists is held; in a folder that cannot be written none is made.
        file.problem += lock.error() == QLockFile::LockFailedError ? ", and its lock is held"
                        : lock.error() == QLockFile::PermissionError
                            ? ", not allowed to write there"
                            : ", its lock cannot be made";
        return;
    }
    file = ReadSettings(path); // another copy may have moved it meanwhile
    if (file.kind != TSettingsFile::Damaged) return;
    if (KeepDamagedAside(path, &file.problem, "the settings start afresh")) file = TSettingsFile{};
}
