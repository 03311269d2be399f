/*
 * Keeps finished runs on disk, one JSON file each, named after the SHA-256 of the run's replay, so
 * that the same replay put twice lands on the same file. Make builds a run, Put stores it, Waiting
 * reads the stored runs back and checks them, and Remove deletes one by its hash. Putting,
 * removing and setting damaged files aside take the best times' lock; plain reading does not.
 */
#include "Outbox.h"

#include "BestTimes.h"
#include "SaveFile.h"
#include "StoreLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
using namespace std::chrono_literals;

constexpr int kFormat = 1;

QString lockPath() {
    // The best times' own lock: one copy at a time writes any of the store's files.
    return TBestTimes::FilePath() + ".lock";
}

// Capitals are refused, as toHex writes small letters and the hashes are compared byte for byte.
bool isHex(const QByteArray &text, qsizetype length) {
    if (text.size() != length) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
} // namespace

bool IsSha256Hex(const QByteArray &text) {
    return isHex(text, 64);
}

TOutbox::TOutbox(const QString &folder) : folder_(folder) {}

TOutboxRun TOutbox::Make(int seconds, int objects, const QByteArray &ticket,
                         const QByteArray &replay) {
    TOutboxRun run;
    run.Sha256 = QCryptographicHash::hash(replay, QCryptographicHash::Sha256).toHex();
    run.Seconds = seconds;
    run.Objects = objects;
    run.Ticket = ticket;
    run.Ended = QDateTime::currentDateTimeUtc();
    run.Replay = replay;
    return run;
}

// The hash is left out because the file's name carries it. JSON text cannot hold raw bytes, so the
// replay goes in as Base64, a third longer: 3000 bytes become 4000 characters.
QByteArray FormatOutboxRun(const TOutboxRun &run) {
    QJsonObject o;
    o["format"] = kFormat;
    o["seconds"] = run.Seconds;
    o["objects"] = run.Objects;
    o["ticket"] = QString::fromLatin1(run.Ticket);
    o["ended"] = run.Ended.toUTC().toString(Qt::ISODate);
    o["replay"] = QString::fromLatin1(run.Replay.toBase64());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// On failure the run returned has an empty Sha256, which is how Waiting tells it from a good one;
// why is set only then and must not be null.
TOutboxRun ParseOutboxRun(const QByteArray &sha256, const QByteArray &bytes, QString *why) {
    const auto damaged = [why](const QString &problem) {
        *why = problem;
        return TOutboxRun{};
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return damaged("not a JSON object");
    const QJsonObject o = document.object();
    if (o.value("format").toInt(-1) != kFormat) return damaged("not of format 1");
    const QJsonValue seconds = o.value("seconds"), objects = o.value("objects");
    // toInt gives -1 for 12.5 or a number too large for int, so these are refused with the
    // negative ones; zero passes.
    if (!seconds.isDouble() || !objects.isDouble() || seconds.toInt(-1) < 0 ||
        objects.toInt(-1) < 0)
        return damaged("no result");
    const QByteArray ticket = o.value("ticket").toString().toLatin1();
    if (!o.value("ticket").isString() || !(ticket.isEmpty() || isHex(ticket, 32)))
        return damaged("a ticket of the wrong form");
    // Malformed Base64 decodes to nothing here, so the one check for an empty replay catches it
    // along with a missing key.
    const QByteArray replay = QByteArray::fromBase64(o.value("replay").toString().toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (replay.isEmpty()) return damaged("no replay");
    if (QCryptographicHash::hash(replay, QCryptographicHash::Sha256).toHex() != sha256)
        return damaged("its replay is not the one it is named after");
    TOutboxRun run;
    run.Sha256 = sha256;
    run.Seconds = seconds.toInt();
    run.Objects = objects.toInt();
    run.Ticket = ticket;
    run.Ended = QDateTime::fromString(o.value("ended").toString(), Qt::ISODate);
    run.Replay = replay;
    return run;
}

QString TOutbox::pathOf(const QByteArray &sha256) const {
    return folder_ + "/" + QString::fromLatin1(sha256) + Extension;
}

TOutbox::Outcome TOutbox::Put(const TOutboxRun &run, std::chrono::milliseconds wait,
                              QString *why) const {
    if (!QDir().mkpath(folder_)) {
        *why = "the folder cannot be made";
        return Failed;
    }
    TStoreLock lock(lockPath());
    // Busy is kept apart from Failed so that the caller can tell a lock held elsewhere, which may
    // come free, from a write that cannot be done.
    switch (lock.Take(wait)) {
    case TStoreLock::Held:
        break;
    case TStoreLock::Busy:
        *why = lock.Problem();
        return Busy;
    case TStoreLock::Refused:
        *why = lock.Problem();
        return Failed;
    }
    return SaveWhole(pathOf(run.Sha256), FormatOutboxRun(run), why) ? Written : Failed;
}

QList<TOutboxRun> TOutbox::Waiting() const {
    QList<TOutboxRun> runs;
    // Time sorts newest first and Reversed turns that round, so when MostRead cuts the list the
    // oldest files are the ones read.
    const QFileInfoList files =
        QDir(folder_).entryInfoList({"*" + Extension}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        if (runs.size() >= MostRead) break;
        const QByteArray sha256 = info.completeBaseName().toLatin1();
        QString problem;
        TOutboxRun run;
        if (!IsSha256Hex(sha256)) {
            problem = "not named as the game names a run";
        } else if (info.size() > LargestFile) {
            problem = "too large";
        } else {
            QFile in(info.filePath());
            if (!in.open(QIODevice::ReadOnly)) continue; // left alone; tried again next time
            run = ParseOutboxRun(sha256, in.read(LargestFile + 1), &problem);
        }
        if (!run.Sha256.isEmpty()) {
            runs.append(run);
            continue;
        }
        TStoreLock lock(lockPath());
        // When the lock is not had within 100 ms the file stays where it is, and the next call
        // meets it again.
        if (lock.Take(100ms) == TStoreLock::Held)
            KeepDamagedAside(info.filePath(), &problem, "it is not sent");
    }
    return runs;
}

void TOutbox::Remove(const QByteArray &sha256) const {
    // The hash becomes part of a path, so nothing but 64 hex digits gets that far.
    if (!IsSha256Hex(sha256)) return;
    TStoreLock lock(lockPath());
    if (lock.Take(100ms) != TStoreLock::Held) return; // it goes at a later answer
    QFile::remove(pathOf(sha256));
}
