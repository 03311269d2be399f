#include "BestTimes.h"

#include "GameState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

TBestTimes BestTimes;

namespace {
// Another copy of the game holds the lock only while it reads, merges and writes.
constexpr int kLockWaitMilliseconds = 3000;

QDateTime wholeSeconds(QDateTime date) {
    return date.addMSecs(-date.time().msec());
}

// ISO 8601 with the offset always written out, "+00:00" too.
QString isoWithOffset(const QDateTime &date) {
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return date.toOffsetFromUtc(offset).toString("yyyy-MM-dd'T'HH:mm:ss") +
           (offset < 0 ? '-' : '+') +
           QString("%1:%2")
               .arg(minutes / 60, 2, 10, QChar('0'))
               .arg(minutes % 60, 2, 10, QChar('0'));
}

// A JSON number that is a whole number from low to high.
bool wholeIn(const QJsonValue &value, double low, double high, int *out) {
    const double v = value.toDouble();
    if (!(v >= low && v <= high) || v != std::floor(v)) return false;
    *out = int(v);
    return true;
}

// The ten best of some results, best first; equal results keep their order.
QList<TBestTime> bestOf(QList<TBestTime> results) {
    std::stable_sort(results.begin(), results.end(), RanksBefore);
    if (results.size() > TBestTimes::Kept) results.resize(TBestTimes::Kept);
    return results;
}

// Where a new result would stand among others (1 is the best), or 0 past the ten best.
// Of equal results the one already there stays in front.
int rankAmong(const QList<TBestTime> &others, const TBestTime &result) {
    const auto before = std::count_if(others.begin(), others.end(), [&](const TBestTime &other) {
        return !RanksBefore(result, other);
    });
    return before < TBestTimes::Kept ? int(before) + 1 : 0;
}

QString lockProblem(QLockFile::LockError error) {
    switch (error) {
    case QLockFile::LockFailedError:
        return "another copy of the game holds the lock";
    case QLockFile::PermissionError:
        return "not allowed to write there";
    default:
        return "the lock file cannot be made";
    }
}
} // namespace

bool RanksBefore(const TBestTime &a, const TBestTime &b) {
    if (a.Seconds != b.Seconds) return a.Seconds > b.Seconds;
    return a.Date < b.Date;
}

QByteArray FormatBestTimes(const QList<TBestTime> &table) {
    QString text =
        QString("{\n    \"version\": %1,\n    \"bestTimes\": [").arg(TBestTimes::Version);
    for (qsizetype i = 0; i < table.size(); ++i)
        text += QString("%1\n        {\"seconds\": %2, \"objects\": %3, \"date\": \"%4\"}")
                    .arg(i ? "," : "")
                    .arg(table[i].Seconds)
                    .arg(table[i].Objects)
                    .arg(isoWithOffset(table[i].Date));
    text += table.isEmpty() ? "]\n}\n" : "\n    ]\n}\n";
    return text.toUtf8();
}

TBestTimesFile ParseBestTimes(const QByteArray &text) {
    TBestTimesFile file;
    const auto damaged = [&file](const QString &problem) {
        file.kind = TBestTimesFile::Damaged;
        file.problem = problem;
        file.entries.clear();
        return file;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return damaged(
            QString("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject()) return damaged("not a JSON object");
    const QJsonObject root = document.object();

    const QJsonValue version = root.value("version");
    if (!version.isDouble()) return damaged("no version number");
    const double v = version.toDouble();
    if (v != std::floor(v) || v < TBestTimes::Version)
        return damaged(QString("unknown version %1").arg(v));
    if (v > TBestTimes::Version) {
        file.kind = TBestTimesFile::Newer;
        file.problem = QString("version %1").arg(v);
        return file;
    }

    const QJsonValue list = root.value("bestTimes");
    if (!list.isArray()) return damaged("no bestTimes list");
    QList<TBestTime> results;
    int number = 0;
    for (const QJsonValue &item : list.toArray()) {
        ++number;
        if (!item.isObject()) return damaged(QString("entry %1 is not an object").arg(number));
        const QJsonObject entry = item.toObject();
        for (const char *key : {"seconds", "objects"})
            if (!entry.value(key).isDouble())
                return damaged(QString("entry %1 has no number \"%2\"").arg(number).arg(key));
        if (!entry.value("date").isString())
            return damaged(QString("entry %1 has no text \"date\"").arg(number));

        TBestTime result;
        result.Date = QDateTime::fromString(entry.value("date").toString(), Qt::ISODate);
        if (!wholeIn(entry.value("seconds"), 0, INT_MAX, &result.Seconds) ||
            !wholeIn(entry.value("objects"), TGameState::StartingBalls, TGameState::Capacity,
                     &result.Objects) ||
            !result.Date.isValid()) {
            ++file.outOfRange;
            continue;
        }
        result.Date = wholeSeconds(result.Date);
        results.append(result);
    }
    file.kind = TBestTimesFile::Usable;
    file.beyondKept = int(std::max<qsizetype>(0, results.size() - TBestTimes::Kept));
    file.entries = bestOf(results);
    return file;
}

TBestTimesFile ReadBestTimes(const QString &path) {
    TBestTimesFile file;
    const QFileInfo info(path);
    if (!info.exists()) return file;
    if (!info.isFile()) {
        file.kind = TBestTimesFile::Unreadable;
        file.problem = "not a plain file";
        return file;
    }
    const auto tooLarge = [&file](qint64 bytes) {
        file.kind = TBestTimesFile::Damaged;
        file.problem = QString("larger than 1 MB: %1 bytes").arg(bytes);
        return file;
    };
    if (info.size() > TBestTimes::LargestFile) return tooLarge(info.size());
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.kind = TBestTimesFile::Unreadable;
        file.problem = in.errorString();
        return file;
    }
    const QByteArray text = in.read(TBestTimes::LargestFile + 1);
    if (text.size() > TBestTimes::LargestFile) return tooLarge(text.size()); // it grew
    return ParseBestTimes(text);
}

QString TBestTimes::Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/morvane";
}

QString TBestTimes::FilePath() {
    return Folder() + "/best-times.json";
}

TBestTime TBestTimes::Now(int seconds, int objects) {
    const QDateTime now = wholeSeconds(QDateTime::currentDateTime());
    return {seconds, objects, now.toOffsetFromUtc(now.offsetFromUtc())};
}

QList<TBestTime> TBestTimes::Table() {
    const TBestTimesFile file = read(false);
    return bestOf(file.entries + unsaved_);
}

int TBestTimes::Record(const TBestTime &result) {
    ++recorded_;
    // Why the result cannot go to the file; a file left alone has been reported already.
    QString problem;
    bool reported = false;
    QLockFile lock(FilePath() + ".lock");
    bool locked = false;
    if (!QDir().mkpath(Folder())) {
        problem = "the folder cannot be made";
    } else {
        locked = lock.tryLock(kLockWaitMilliseconds);
        if (!locked) problem = lockProblem(lock.error());
    }
    const TBestTimesFile file = read(locked);
    if (file.kind != TBestTimesFile::Missing && file.kind != TBestTimesFile::Usable) {
        problem = file.problem;
        reported = true;
    }

    const QList<TBestTime> others = bestOf(file.entries + unsaved_);
    lastRank_ = rankAmong(others, result);
    if (problem.isEmpty() && (lastRank_ > 0 || !unsaved_.isEmpty())) {
        if (write(bestOf(others + QList<TBestTime>{result}), &problem)) unsaved_.clear();
    }
    if (!problem.isEmpty()) {
        unsaved_ = bestOf(unsaved_ + QList<TBestTime>{result});
        if (!reported)
            tell("unsaved", QString("morvane: cannot save the best times in %1 (%2); this "
                                    "session's results are kept in memory only")
                                .arg(Folder(), problem));
    }
    return lastRank_;
}

// Reads the file. A damaged one is kept aside, under the lock, so that two copies of the
// game that find it at once do not both move it.
TBestTimesFile TBestTimes::read(bool locked) {
    const QString path = FilePath();
    TBestTimesFile file = ReadBestTimes(path);
    if (file.kind == TBestTimesFile::Damaged) {
        std::optional<QLockFile> lock;
        if (!locked) {
            lock.emplace(path + ".lock");
            locked = lock->tryLock(kLockWaitMilliseconds);
            if (locked) file = ReadBestTimes(path); // another copy may have moved it meanwhile
        }
        if (file.kind == TBestTimesFile::Damaged) {
            if (locked)
                keepAside(file);
            else
                file.problem += ", " + lockProblem(lock->error());
        }
        if (file.kind == TBestTimesFile::Damaged)
            tell("stuck", QString("morvane: %1 is damaged (%2) and cannot be kept aside; it is "
                                  "left as it is and this session's results are kept in "
                                  "memory only")
                              .arg(path, file.problem));
    }
    switch (file.kind) {
    case TBestTimesFile::Newer:
        tell("newer", QString("morvane: %1 comes from a newer game (%2); it is left untouched "
                              "and this session's results are kept in memory only")
                          .arg(path, file.problem));
        break;
    case TBestTimesFile::Unreadable:
        tell("unreadable", QString("morvane: %1 cannot be read (%2); it is left as it is and "
                                   "this session's results are kept in memory only")
                               .arg(path, file.problem));
        break;
    case TBestTimesFile::Usable:
        if (file.outOfRange > 0 || file.beyondKept > 0)
            tell("ignored", QString("morvane: %1: ignored %2 entries with values out of range "
                                    "and %3 beyond the ten best")
                                .arg(path)
                                .arg(file.outOfRange)
                                .arg(file.beyondKept));
        break;
    default:
        break;
    }
    return file;
}

// Moves a damaged file to a name of its own beside the store; on success the table
// starts empty.
void TBestTimes::keepAside(TBestTimesFile &file) {
    const QString path = FilePath();
    const QString stem =
        path + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QFile damaged(path);
    for (int n = 1; n <= 100; ++n) {
        const QString aside = n == 1 ? stem : QString("%1-%2").arg(stem).arg(n);
        if (QFileInfo::exists(aside)) continue;
        if (!damaged.rename(aside)) break;
        qWarning("morvane: %s was damaged (%s); it is kept as %s and the best times start "
                 "empty",
                 qPrintable(path), qPrintable(file.problem), qPrintable(aside));
        file = TBestTimesFile{};
        return;
    }
    file.problem += ", " + damaged.errorString();
}

bool TBestTimes::write(const QList<TBestTime> &table, QString *problem) {
    // Unbuffered, so that a short write (a full disk) shows here; a file not committed goes.
    QSaveFile out(FilePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *problem = out.errorString();
        return false;
    }
    // A short write is tried again for the rest, which then says what stopped it.
    const QByteArray text = FormatBestTimes(table);
    for (qint64 done = 0, n = 0; done < text.size(); done += n) {
        n = out.write(text.constData() + done, text.size() - done);
        if (n <= 0) {
            *problem = out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        *problem = out.errorString();
        return false;
    }
    return true;
}

// One line on stderr for each kind of fault, once a session.
void TBestTimes::tell(const QString &kind, const QString &line) {
    if (told_.contains(kind)) return;
    told_.insert(kind);
    qWarning("%s", qPrintable(line));
}
