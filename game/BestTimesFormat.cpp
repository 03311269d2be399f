/*
 * Turns the table of best times into JSON text and back, and keeps it sorted and cut to its limit.
 * ReadBestTimes settles whether the file exists, is a plain file, opens and is small enough, then
 * hands its bytes to ParseBestTimes, which checks shape, version and values and passes the good
 * entries through BestOf. Nothing here prints, locks or writes a file: the outcome travels back in
 * the kind, problem text and counters of TBestTimesFile.
 */
#include "BestTimesFormat.h"

#include "BestTimes.h"
#include "EnglishReasons.h"
#include "GameState.h"
#include "KeptReplays.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// ISO 8601 with the offset always written out, "+00:00" too.
QString isoWithOffset(const QDateTime &date) {
    // The sign is written apart from the digits, so both parts are computed from the absolute
    // offset: -12600 seconds gives 210 minutes, written as -03:30.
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
    // Written as a negated range so that NaN fails too; 12.5 fails the floor test. The check comes
    // before the cast, since converting a double outside int's range is undefined, and on failure
    // out keeps its value.
    if (!(v >= low && v <= high) || v != std::floor(v)) return false;
    *out = int(v);
    return true;
}
} // namespace

QDateTime WholeSeconds(QDateTime date) {
    return date.addMSecs(-date.time().msec());
}

// Two results with equal seconds and the same moment rank neither way, whatever their objects,
// which is the strict order std::stable_sort needs.
bool RanksBefore(const TBestTime &a, const TBestTime &b) {
    if (a.Seconds != b.Seconds) return a.Seconds > b.Seconds;
    return a.Date < b.Date;
}

QList<TBestTime> BestOf(QList<TBestTime> results) {
    std::stable_sort(results.begin(), results.end(), RanksBefore);
    if (results.size() > TBestTimes::Kept) results.resize(TBestTimes::Kept);
    return results;
}

QByteArray FormatBestTimes(const QList<TBestTime> &table) {
    QString text =
        QString("{\n    \"version\": %1,\n    \"bestTimes\": [").arg(TBestTimes::Version);
    for (qsizetype i = 0; i < table.size(); ++i) {
        // A name of the game's form needs no escaping in JSON; no other is written.
        const QString &replay = table[i].Replay;
        text +=
            QString("%1\n        {\"seconds\": %2, \"objects\": %3, \"date\": \"%4\"%5}")
                .arg(i ? "," : "")
                .arg(table[i].Seconds)
                .arg(table[i].Objects)
                .arg(isoWithOffset(table[i].Date))
                .arg(TKeptReplays::IsEntryName(replay) ? QString(", \"replay\": \"%1\"").arg(replay)
                                                       : QString());
    }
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
            QString("not JSON: %1 at byte %2").arg(JsonReason(error.error)).arg(error.offset));
    if (!document.isObject()) return damaged("not a JSON object");
    const QJsonObject root = document.object();

    // A file that says nothing of its version is none of ours; one of any version but ours,
    // whatever its form, is another game's to read.
    if (!root.contains("version")) return damaged("no version");
    const QJsonValue version = root.value("version");
    // A version of 1.0 passes, while 2 or the text "1" makes the file Unknown.
    if (!version.isDouble() || version.toDouble() != TBestTimes::Version) {
        file.kind = TBestTimesFile::Unknown;
        // QJsonDocument holds only an array or an object, so the value is wrapped in an array and
        // the brackets are cut off again: [2] becomes 2.
        const QByteArray written =
            QJsonDocument(QJsonArray{version}).toJson(QJsonDocument::Compact);
        file.problem = "version " + QString::fromUtf8(written.mid(1, written.size() - 2));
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
        // The types are checked before the values because a text would read as 0 and pass for a
        // real zero seconds. A wrong type rejects the whole file; a bad value below drops just its
        // entry.
        for (const char *key : {"seconds", "objects"})
            if (!entry.value(key).isDouble())
                return damaged(QString("entry %1 has no number \"%2\"").arg(number).arg(key));
        if (!entry.value("date").isString())
            return damaged(QString("entry %1 has no text \"date\"").arg(number));

        TBestTime result;
        result.Date = QDateTime::fromString(entry.value("date").toString(), Qt::ISODate);
        // Objects must lie from 5 to 3001, so 4 or 3002 drops the entry; it counts once even when
        // several values are bad.
        if (!wholeIn(entry.value("seconds"), 0, INT_MAX, &result.Seconds) ||
            !wholeIn(entry.value("objects"), TGameState::StartingBalls, TGameState::Capacity,
                     &result.Objects) ||
            !result.Date.isValid()) {
            ++file.outOfRange;
            continue;
        }
        result.Date = WholeSeconds(result.Date);
        if (entry.contains("replay")) {
            const QJsonValue replay = entry.value("replay");
            if (replay.isString() && TKeptReplays::IsEntryName(replay.toString()))
                result.Replay = replay.toString();
            else
                ++file.badReplayNames;
        }
        results.append(result);
    }
    file.kind = TBestTimesFile::Usable;
    // Counted before BestOf cuts the list: 12 good entries give 2, and 7 give 0.
    file.beyondKept = int(std::max<qsizetype>(0, results.size() - TBestTimes::Kept));
    file.entries = BestOf(results);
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
    // Cleared so that FileReason is not handed an error number left by an earlier call.
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) {
        file.kind = TBestTimesFile::Unreadable;
        file.problem = FileReason(in, errno);
        return file;
    }
    // One byte past the limit is asked for, so that a file of exactly 1048576 bytes passes while a
    // longer one shows itself.
    const QByteArray text = in.read(TBestTimes::LargestFile + 1);
    if (text.size() > TBestTimes::LargestFile) return tooLarge(text.size()); // it grew
    return ParseBestTimes(text);
}
