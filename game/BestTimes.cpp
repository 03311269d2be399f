#include "BestTimes.h"

#include "KeptReplays.h"
#include "Replay.h"
#include "SaveFile.h"
#include "StoreLock.h"
#include "StoreNotes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {
// Where a new result would stand among others (1 is the best), or 0 past the ten best.
// Of equal results the one already there stays in front.
int rankAmong(const QList<TBestTime> &others, const TBestTime &result) {
    const auto before = std::count_if(others.begin(), others.end(), [&](const TBestTime &other) {
        return !RanksBefore(result, other);
    });
    return before < TBestTimes::Kept ? int(before) + 1 : 0;
}

// Which of this session's unwritten results stand among the ten best, beside the saved ones.
QList<TBestTime> standing(const QList<TBestTime> &saved, const QList<TBestTime> &unsaved) {
    std::vector<std::pair<TBestTime, bool>> all; // a result, and whether it is unwritten
    for (const TBestTime &result : saved)
        all.emplace_back(result, false);
    for (const TBestTime &result : unsaved)
        all.emplace_back(result, true);
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &a, const auto &b) { return RanksBefore(a.first, b.first); });
    QList<TBestTime> kept;
    for (std::size_t i = 0; i < all.size() && i < std::size_t(TBestTimes::Kept); ++i)
        if (all[i].second) kept.append(all[i].first);
    return kept;
}

// A date as a line on stderr gives it.
QString shownDate(const QDateTime &date) {
    return date.toString("yyyy-MM-dd HH:mm:ss");
}
} // namespace

struct TBestTimes::Store {
    // When a try to write comes: it decides how long the lock is waited for and what is said.
    enum When { AtLoss, InBackground, AtExit };

    ~Store() { delete retry.data(); }

    int save(When when, const TBestTime *result = nullptr);
    // The steps of a try, in their order.
    TStoreLock::Outcome takeLock(When when, std::optional<TStoreLock> &lock);
    bool judge(TBestTimesFile &file, TStoreLock::Outcome locked);
    void writeAll(QList<TBestTime> table);
    void keepStanding();
    void afterTry(When when, bool busy, bool fileTold);

    void retryLater(When when);
    void keepReplays(QList<TBestTime> &table);
    void report(const TBestTimesFile &file, const QString &path);
    void keepAside(TBestTimesFile &file);
    static bool write(const QList<TBestTime> &table, QString *why);
    void changed();

    QList<TBestTime> saved;   // the file's table as last read or written
    QList<TBestTime> unsaved; // this session's results in the table that are not written yet
    QString problem;          // why the latest try did not write
    // The replays of unsaved results, by name, until their table is written.
    QHash<QString, QByteArray> replays;
    // The last game's replay: what the file on disk is to this session.
    enum LastGame {
        FromBefore, // no game ended in this session: the file is another session's, if any
        Waiting,    // this session's waits in `lastGame`
        Kept,       // this session's is the file
        NotKept,    // this session's could not be written
    };
    LastGame last = FromBefore;
    QByteArray lastGame;
    TStoreNotes notes;
    int recorded = 0;
    int lastRank = 0;
    // Tries in the background, on the thread's event loop; the timer goes with the application.
    QPointer<QTimer> retry;
    std::chrono::milliseconds retryPause{0};
    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    std::vector<Watcher> watchers;
};

TBestTimes BestTimes;

TBestTimes::TBestTimes() : d_(std::make_unique<Store>()) {}
TBestTimes::~TBestTimes() = default;
TBestTimes::TBestTimes(TBestTimes &&other)
    : d_(std::exchange(other.d_, std::make_unique<Store>())) {}
TBestTimes &TBestTimes::operator=(TBestTimes &&other) {
    d_ = std::exchange(other.d_, std::make_unique<Store>());
    return *this;
}

QString TBestTimes::Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/morvane";
}

QString TBestTimes::FilePath() {
    return Folder() + "/best-times.json";
}

TBestTime TBestTimes::Now(int seconds, int objects) {
    const QDateTime now = WholeSeconds(QDateTime::currentDateTime());
    return {seconds, objects, now.toOffsetFromUtc(now.offsetFromUtc()), {}};
}

void TBestTimes::Load() {
    const QString path = FilePath();
    const TBestTimesFile file = ReadBestTimes(path);
    if (file.kind == TBestTimesFile::Damaged)
        d_->notes.Tell("damaged",
                       QString("morvane: %1 is damaged (%2); the best times start empty, "
                               "and it is kept aside when a result is saved")
                           .arg(path, file.problem));
    d_->report(file, path);
    d_->saved = file.entries;
    d_->changed();
}

QList<TBestTime> TBestTimes::Table() const {
    return BestOf(d_->saved + d_->unsaved);
}

int TBestTimes::Record(const TBestTime &result, const TReplay *replay) {
    ++d_->recorded;
    TBestTime entry = result;
    entry.Replay.clear();
    if (replay) {
        const QByteArray bytes = FormatReplay(*replay);
        entry.Replay = TKeptReplays::NewEntryName(result.Seconds, result.Date);
        d_->replays.insert(entry.Replay, bytes);
        d_->lastGame = bytes;
        d_->last = Store::Waiting;
    }
    d_->lastRank = d_->save(Store::AtLoss, &entry);
    d_->changed();
    return d_->lastRank;
}

void TBestTimes::KeepLastGame(const TReplay &replay) {
    d_->lastGame = FormatReplay(replay);
    d_->last = Store::Waiting;
    d_->save(Store::AtLoss);
    d_->changed();
}

QString TBestTimes::ReplayPath(const TBestTime &row) const {
    if (!TKeptReplays::IsEntryName(row.Replay) || d_->replays.contains(row.Replay)) return {};
    const QString path = TKeptReplays(Folder()).PathOf(row.Replay);
    return QFileInfo(path).isFile() ? path : QString();
}

QString TBestTimes::LastGameReplayPath() const {
    if (d_->last == Store::Waiting || d_->last == Store::NotKept) return {};
    const QString path = TKeptReplays(Folder()).PathOf(TKeptReplays::LastGameName);
    return QFileInfo(path).isFile() ? path : QString();
}

void TBestTimes::SaveBeforeExit() {
    if (d_->retry) d_->retry->stop();
    if (d_->unsaved.isEmpty() && d_->last != Store::Waiting) return;
    d_->save(Store::AtExit);
    if (d_->unsaved.isEmpty() && d_->last != Store::Waiting) return;
    QStringList lost;
    for (const TBestTime &result : d_->unsaved)
        lost.append(QString("%1sec (%2)").arg(result.Seconds).arg(shownDate(result.Date)));
    if (d_->last == Store::Waiting) lost.append("the last game's replay");
    qWarning("morvane: cannot save the best times in %s (%s); not kept: %s", qPrintable(Folder()),
             qPrintable(d_->problem), qPrintable(lost.join(", ")));
}

int TBestTimes::Recorded() const {
    return d_->recorded;
}

int TBestTimes::LastRank() const {
    return d_->lastRank;
}

bool TBestTimes::Unsaved() const {
    return !d_->unsaved.isEmpty();
}

void TBestTimes::WhenChanged(QObject *context, std::function<void()> changed) {
    d_->watchers.push_back({context, std::move(changed)});
}

// One try to write this session's unwritten results, with `result` among them when given;
// returns its rank. Under the lock it reads the file, keeps a damaged one aside, merges and
// writes; without, it still reads, since other copies replace the file whole.
int TBestTimes::Store::save(When when, const TBestTime *result) {
    problem.clear();
    std::optional<TStoreLock> lock;
    const TStoreLock::Outcome locked = takeLock(when, lock);
    TBestTimesFile file = ReadBestTimes(FilePath());
    const bool fileTold = judge(file, locked);

    saved = file.entries;
    const int rank = result ? rankAmong(BestOf(saved + unsaved), *result) : 0;
    if (result) unsaved.append(*result);
    if (problem.isEmpty()) writeAll(BestOf(saved + unsaved));
    keepStanding();
    afterTry(when, locked == TStoreLock::Busy && !fileTold, fileTold);
    return rank;
}

// Makes the folder and takes the lock, waiting for it as long as `when` allows.
TStoreLock::Outcome TBestTimes::Store::takeLock(When when, std::optional<TStoreLock> &lock) {
    if (!QDir().mkpath(Folder())) {
        problem = "the folder cannot be made";
        return TStoreLock::Refused;
    }
    lock.emplace(FilePath() + ".lock");
    const TStoreLock::Outcome locked = lock->Take(when == AtLoss   ? WaitAtLoss
                                                  : when == AtExit ? WaitAtExit
                                                                   : std::chrono::milliseconds(0));
    if (locked != TStoreLock::Held) problem = lock->Problem();
    return locked;
}

// Keeps a damaged file aside while the lock is held, and reports what is wrong with the file.
// True when the file's own fault is reported, which then says enough of why nothing is written.
bool TBestTimes::Store::judge(TBestTimesFile &file, TStoreLock::Outcome locked) {
    const QString path = FilePath();
    bool told = false;
    if (file.kind == TBestTimesFile::Damaged && locked == TStoreLock::Held) keepAside(file);
    // While another copy holds the lock, a damaged file waits for the next try.
    if (file.kind == TBestTimesFile::Damaged && locked != TStoreLock::Busy) {
        if (!problem.isEmpty()) file.problem += ", " + problem;
        notes.Tell("stuck", QString("morvane: %1 is damaged (%2) and cannot be kept aside; it is "
                                    "left as it is and this session's results are kept in memory "
                                    "only")
                                .arg(path, file.problem));
        problem = "it is damaged: " + file.problem;
        told = true;
    }
    report(file, path);
    if (file.kind == TBestTimesFile::Unknown || file.kind == TBestTimesFile::Unreadable) {
        problem = "it is left alone: " + file.problem;
        told = true;
    }
    return told;
}

// Under the lock: the replays first, then the table that names them, then what it no longer
// names goes; a crash between any two steps leaves only files that nothing names.
void TBestTimes::Store::writeAll(QList<TBestTime> table) {
    const auto step = [](StoreTesting::Step done) {
        if (StoreTesting::AfterStep) StoreTesting::AfterStep(done);
    };
    keepReplays(table);
    step(StoreTesting::Step::ReplaysWritten);
    if (table != saved && !write(table, &problem)) return;
    saved = table;
    unsaved.clear();
    step(StoreTesting::Step::TableWritten);
    QSet<QString> named;
    for (const TBestTime &entry : std::as_const(saved))
        named.insert(entry.Replay);
    TKeptReplays(Folder()).RemoveLeftovers(named);
    step(StoreTesting::Step::LeftoversGone);
}

// What is not written yet waits while it stands among the ten best; a replay waits as long as
// its result does, and goes with it.
void TBestTimes::Store::keepStanding() {
    unsaved = standing(saved, unsaved);
    QSet<QString> waiting;
    for (const TBestTime &entry : std::as_const(unsaved))
        waiting.insert(entry.Replay);
    replays.removeIf([&waiting](const auto &replay) { return !waiting.contains(replay.key()); });
}

// After a try, what still waits is tried again soon while another copy holds the lock; else
// one line says why it waits, unless the file's fault said so or the program ends, which
// names what is lost.
void TBestTimes::Store::afterTry(When when, bool busy, bool fileTold) {
    const bool pending = !unsaved.isEmpty() || last == Waiting;
    if (pending && busy) {
        retryLater(when);
    } else {
        if (retry) retry->stop();
        retryPause = {};
    }
    if (!pending || busy || fileTold || when == AtExit) return;
    notes.Tell("unsaved", !unsaved.isEmpty()
                              ? QString("morvane: cannot save the best times in %1 (%2); this "
                                        "session's results are kept in memory only")
                                    .arg(Folder(), problem)
                              : QString("morvane: cannot save the last game's replay in %1 (%2); "
                                        "it is kept in memory only")
                                    .arg(Folder(), problem));
}

// Under the lock, before the table is written: puts on disk the replays of the table's new
// entries and the last game's. An entry whose replay cannot be written goes into the table
// without it; the last game's replay that cannot be written takes the one before with it,
// which is no longer the last game's.
void TBestTimes::Store::keepReplays(QList<TBestTime> &table) {
    const TKeptReplays kept(Folder());
    QString why;
    for (TBestTime &entry : table) {
        const auto replay = replays.constFind(entry.Replay);
        if (replay == replays.cend() || kept.Write(entry.Replay, *replay, &why)) continue;
        for (TBestTime &result : unsaved)
            if (result.Replay == entry.Replay) result.Replay.clear();
        replays.erase(replay);
        entry.Replay.clear();
    }
    if (last == Waiting) {
        if (kept.Write(TKeptReplays::LastGameName, lastGame, &why)) {
            last = Kept;
        } else {
            last = NotKept;
            kept.RemoveLastGame();
        }
        lastGame.clear();
    }
    if (!why.isEmpty())
        notes.Tell("replays",
                   QString("morvane: cannot keep replays in %1 (%2); the results are kept "
                           "without them")
                       .arg(kept.Folder(), why));
}

// Another copy holds the lock: tries again soon, then less and less often.
void TBestTimes::Store::retryLater(When when) {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || when == AtExit) return;
    if (!retry) {
        retry = new QTimer(application);
        retry->setSingleShot(true);
        QObject::connect(retry, &QTimer::timeout, [this] {
            save(InBackground);
            changed();
        });
    }
    retryPause = when == InBackground && retryPause > std::chrono::milliseconds(0)
                     ? std::min(2 * retryPause, LongestRetry)
                     : FirstRetry;
    retry->start(retryPause);
}

void TBestTimes::Store::report(const TBestTimesFile &file, const QString &path) {
    switch (file.kind) {
    case TBestTimesFile::Unknown:
        notes.Tell("unknown",
                   QString("morvane: %1 has %2, which this game does not know; it is left "
                           "untouched and this session's results are kept in memory only")
                       .arg(path, file.problem));
        break;
    case TBestTimesFile::Unreadable:
        notes.Tell("unreadable", QString("morvane: %1 cannot be read (%2); it is left as it is and "
                                         "this session's results are kept in memory only")
                                     .arg(path, file.problem));
        break;
    case TBestTimesFile::Usable:
        if (file.outOfRange > 0 || file.beyondKept > 0)
            notes.Tell("ignored",
                       QString("morvane: %1: ignored %2 entries with values out of range "
                               "and %3 beyond the ten best")
                           .arg(path)
                           .arg(file.outOfRange)
                           .arg(file.beyondKept));
        if (file.badReplayNames > 0)
            notes.Tell("replay names",
                       QString("morvane: %1: %2 entries name a replay by no name this "
                               "game gives; they are kept without one")
                           .arg(path)
                           .arg(file.badReplayNames));
        break;
    default:
        break;
    }
}

// Moves a damaged file to a name of its own beside the store; on success the table
// starts empty.
void TBestTimes::Store::keepAside(TBestTimesFile &file) {
    if (KeepDamagedAside(FilePath(), &file.problem, "the best times start empty"))
        file = TBestTimesFile{};
}

bool TBestTimes::Store::write(const QList<TBestTime> &table, QString *why) {
    return SaveWhole(FilePath(), FormatBestTimes(table), why);
}

void TBestTimes::Store::changed() {
    std::erase_if(watchers, [](const Watcher &watcher) { return !watcher.context; });
    const std::vector<Watcher> now = watchers; // a call may add watchers
    for (const Watcher &watcher : now)
        if (watcher.context) watcher.changed();
}
