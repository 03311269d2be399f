// The replays kept beside the best times: each game in the ten best keeps its replay and the
// last game played keeps one, whatever its end; a replay goes when its result leaves the table;
// a game lost has its replay on disk before the message shows, and that replay plays the game
// again. Replays that cannot be written leave the results whole; the names the table's file
// gives are untrusted; a copy killed between the steps of a write leaves no entry naming a
// missing replay, and what it left behind goes with the next write.
#include "StandInReplay.h"
#include "TestSupport.h"

#include "BestTimes.h"
#include "KeptReplays.h"
#include "Outside.h"
#include "Replay.h"
#include "Resimulation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace {
// What surrounds the replays' folder when a case runs.
enum class Place {
    Normal,
    ReplaysIsAFile,  // replays/ is a plain file: no replay can be written
    ReplaysReadOnly, // replays/ cannot be written, the table can
};

// How the case's game ends, as the store hears of it.
enum class Ends {
    Counted,    // lost without god mode: Record with its replay
    NotCounted, // god mode or closed: KeepLastGame
};
} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Ends)
Q_DECLARE_METATYPE(StoreTesting::Step)

namespace {
QString replaysFolder(const DataHome &home) {
    return home.Folder() + "/replays";
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// A table of games of these seconds as the game leaves it: each entry names its replay, and
// the replay is on disk. Returns the entries.
QList<TBestTime> keptTable(const DataHome &home, const QList<int> &seconds) {
    const TKeptReplays kept(home.Folder());
    QList<TBestTime> table;
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        TBestTime entry{seconds[i],
                        5 + seconds[i] / 5,
                        QDateTime(QDate(2026, 1, 2), QTime(10, int(i), 0), QTimeZone(3600)),
                        {}};
        entry.Replay = TKeptReplays::NewEntryName(entry.Seconds, entry.Date);
        QString why;
        if (!kept.Write(entry.Replay, FormatReplay(StandInReplay(entry.Seconds, entry.Objects)),
                        &why))
            qFatal("cannot write a replay: %s", qPrintable(why));
        table.append(entry);
    }
    WriteFile(home.File(), FormatBestTimes(table));
    return table;
}

// The result the replay at `path` holds, or -1 when it is not a whole replay.
int secondsOfReplay(const QString &path) {
    const TReplayFile file = ReadReplay(path);
    return file.kind == TReplayFile::Usable ? file.replay.Result.Seconds : -1;
}

// What must hold whenever no write runs: every entry of the table on disk that names a replay
// finds it whole, with its own result, and replays/ holds only those and the last game's.
// Empty when it holds, else what is wrong.
QString everyNameFindsItsReplay(const DataHome &home, bool lastGameKept) {
    const TBestTimesFile table = ReadBestTimes(home.File());
    if (table.kind != TBestTimesFile::Usable && table.kind != TBestTimesFile::Missing)
        return "the table is not usable: " + table.problem;
    QStringList expected;
    for (const TBestTime &entry : table.entries) {
        if (entry.Replay.isEmpty()) continue;
        expected.append(entry.Replay);
        const int seconds = secondsOfReplay(replaysFolder(home) + "/" + entry.Replay);
        if (seconds != entry.Seconds)
            return QString("the %1-second entry names %2, which holds %3")
                .arg(entry.Seconds)
                .arg(entry.Replay)
                .arg(seconds);
    }
    if (lastGameKept) expected.append(TKeptReplays::LastGameName);
    expected.sort();
    const QStringList there = filesIn(replaysFolder(home));
    if (there != expected)
        return QString("replays/ holds %1, not %2").arg(there.join(' '), expected.join(' '));
    return {};
}
} // namespace

class KeptReplaysTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    // A table as the game left it, then one game ends: which results keep a replay, which
    // replay goes, and which is the last game's.
    void keptCases_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<Ends>("ends");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("replaysKept"); // the new game's replays are on disk
        QTest::addColumn<QString>("message");

        const QString cannot = "^morvane: cannot keep replays in .*/morvane/replays \\(.*\\); the "
                               "results are kept without them$";
        QTest::newRow("the first game")
            << Place::Normal << QList<int>{} << Ends::Counted << 30 << QList<int>{30} << true << "";
        QTest::newRow("the eleventh best takes the tenth's replay with it")
            << Place::Normal << Range(100, 91) << Ends::Counted << 150
            << (QList<int>{150} + Range(100, 92)) << true << "";
        QTest::newRow("not among the ten best: the last game only")
            << Place::Normal << Range(100, 91) << Ends::Counted << 30 << Range(100, 91) << true
            << "";
        QTest::newRow("equal to the tenth: behind it, the last game only")
            << Place::Normal << Range(100, 91) << Ends::Counted << 91 << Range(100, 91) << true
            << "";
        QTest::newRow("equal to one in the middle: both keep theirs")
            << Place::Normal << QList<int>{40, 30, 20} << Ends::Counted << 30
            << QList<int>{40, 30, 30, 20} << true << "";
        QTest::newRow("god mode or closed: the last game only")
            << Place::Normal << QList<int>{40, 20} << Ends::NotCounted << 25 << QList<int>{40, 20}
            << true << "";
        QTest::newRow("replays/ is a file: the result without its replay")
            << Place::ReplaysIsAFile << QList<int>{40, 20} << Ends::Counted << 30
            << QList<int>{40, 30, 20} << false << cannot;
        QTest::newRow("replays/ read-only: the result without its replay")
            << Place::ReplaysReadOnly << QList<int>{40, 20} << Ends::Counted << 30
            << QList<int>{40, 30, 20} << false << cannot;
        QTest::newRow("replays/ read-only: no last game")
            << Place::ReplaysReadOnly << QList<int>{40, 20} << Ends::NotCounted << 25
            << QList<int>{40, 20} << false << cannot;
    }
    void keptCases() {
        QFETCH(Place, place);
        QFETCH(QList<int>, before);
        QFETCH(Ends, ends);
        QFETCH(int, seconds);
        QFETCH(QList<int>, after);
        QFETCH(bool, replaysKept);
        QFETCH(QString, message);
        DataHome home;
        const QString folder = replaysFolder(home);
        const QList<TBestTime> old = keptTable(home, before);
        // An earlier session's last game, which this game replaces.
        WriteFile(folder + "/" + TKeptReplays::LastGameName, FormatReplay(StandInReplay(3, 5)));
        if (place == Place::ReplaysIsAFile) {
            QDir(folder).removeRecursively();
            WriteFile(folder, "not a folder");
        }
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions readAndEnter =
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        const bool readOnly = place == Place::ReplaysReadOnly;

        if (!message.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
        TBestTimes store;
        store.Load();
        QCOMPARE(store.LastGameReplayPath(), place == Place::ReplaysIsAFile
                                                 ? QString()
                                                 : folder + "/" + TKeptReplays::LastGameName);
        const TBestTime result = TBestTimes::Now(seconds, 5 + seconds / 5);
        const TReplay replay = StandInReplay(seconds, result.Objects);
        {
            // The store runs without root's powers where replays/ is read-only, in folders
            // anyone may write otherwise.
            if (readOnly) {
                for (const QString &path : {home.Path(), home.Folder()})
                    QFile::setPermissions(path, all);
                QFile::setPermissions(home.File(), all);
                QFile::setPermissions(folder, readAndEnter);
            }
            std::optional<WithoutRootPowers> notRoot;
            if (readOnly) notRoot.emplace();
            if (ends == Ends::Counted)
                store.Record(result, &replay);
            else
                store.KeepLastGame(replay);
            notRoot.reset();
            if (readOnly) QFile::setPermissions(folder, all);
        }

        // The results are kept as ever, whatever happened to the replays.
        const TBestTimesFile file = ReadBestTimes(home.File());
        QCOMPARE(SecondsOf(file.entries), after);
        QCOMPARE(SecondsOf(store.Table()), after);
        QVERIFY(!store.Unsaved());
        // Each result that was in the table and still is keeps its replay; the new one has
        // one when replays could be written.
        const bool folderGone = place == Place::ReplaysIsAFile;
        QSet<QString> named;
        for (const TBestTime &entry : file.entries) {
            const bool isNew = std::none_of(old.begin(), old.end(), [&](const TBestTime &o) {
                return o.Seconds == entry.Seconds && o.Date == entry.Date;
            });
            QVERIFY2(!isNew || entry.Replay.isEmpty() != replaysKept,
                     qPrintable(QString("the new %1-second entry names '%2'")
                                    .arg(entry.Seconds)
                                    .arg(entry.Replay)));
            if (!isNew) QVERIFY(old.contains(entry));
            named.insert(entry.Replay);
        }
        for (const TBestTime &entry : store.Table()) {
            const QString path = store.ReplayPath(entry);
            QCOMPARE(path.isEmpty(), entry.Replay.isEmpty() || folderGone);
            if (!path.isEmpty()) QCOMPARE(path, folder + "/" + entry.Replay);
        }
        // A replay whose result left the table is gone.
        for (const TBestTime &entry : old)
            if (!folderGone)
                QCOMPARE(QFileInfo::exists(folder + "/" + entry.Replay),
                         named.contains(entry.Replay));

        const QString last = store.LastGameReplayPath();
        if (replaysKept) {
            QCOMPARE(last, folder + "/" + TKeptReplays::LastGameName);
            QCOMPARE(secondsOfReplay(last), seconds);
            QCOMPARE(ReadAll(last), FormatReplay(replay));
        } else {
            // The earlier game's replay is no longer the last game's.
            QCOMPARE(last, QString());
        }
        if (!folderGone) {
            const QString whatHolds = everyNameFindsItsReplay(home, replaysKept || readOnly);
            QVERIFY2(whatHolds.isEmpty(), qPrintable(whatHolds));
        }
    }

    // Games played through the playground: a lost one keeps its replay as its entry's and as
    // the last game's, on disk before the message shows; one with god mode, or closed mid-way,
    // enters no table but is the last game played. Each kept replay plays its game again.
    void gamesKeepTheirReplays_data() {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("counted");
        QTest::newRow("lost") << "lost" << true;
        QTest::newRow("lost with god mode on for a while") << "god" << false;
        QTest::newRow("closed mid-way") << "closed" << false;
    }
    void gamesKeepTheirReplays() {
        QFETCH(QString, end);
        QFETCH(bool, counted);
        DataHome home;
        PlaygroundFixture playground(41);
        MessageBoxCatcher messages;
        QString entryWhileOpen = "(not looked)", lastWhileOpen = "(not looked)";
        QByteArray bytesWhileOpen;
        messages.whileOpen = [&] {
            const QList<TBestTime> table = ReadBestTimes(home.File()).entries;
            entryWhileOpen = table.isEmpty() ? QString() : BestTimes.ReplayPath(table[0]);
            lastWhileOpen = BestTimes.LastGameReplayPath();
            bytesWhileOpen = ReadAll(lastWhileOpen);
        };
        if (end == "god") QTest::keyClick(playground.form, 'g');
        ClickPlayground(playground.form);
        PassSeconds(playground.form, 2); // no square moves meanwhile to find the pointer
        if (end == "god") QTest::keyClick(playground.form, 'g');
        if (end == "closed")
            CloseByFrame(playground.form);
        else
            LoseByLeaving(playground.form);
        QCOMPARE(messages.seen.size(), end == "closed" ? 0 : 1);
        const TReplay *played = PlayerOutside().LastReplay();
        QVERIFY(played);
        QCOMPARE(played->Result.Seconds, 2);

        const QString last = BestTimes.LastGameReplayPath();
        QCOMPARE(last, replaysFolder(home) + "/" + TKeptReplays::LastGameName);
        QCOMPARE(ReadAll(last), FormatReplay(*played));
        const QList<TBestTime> table = ReadBestTimes(home.File()).entries;
        QCOMPARE(table.size(), counted ? 1 : 0);
        if (counted) {
            QCOMPARE(ReadAll(BestTimes.ReplayPath(table[0])), FormatReplay(*played));
            QCOMPARE(entryWhileOpen, BestTimes.ReplayPath(table[0]));
        }
        if (end != "closed") {
            QCOMPARE(lastWhileOpen, last);
            QCOMPARE(bytesWhileOpen, FormatReplay(*played));
        }
        // The kept file plays the game again, to the same end.
        const TReplayFile file = ReadReplay(last);
        QCOMPARE(file.kind, TReplayFile::Usable);
        TResimulation again(file.replay);
        again.RunToEnd();
        QVERIFY2(again.Matches(), qPrintable(again.Divergence()));
        QCOMPARE(again.Seconds(), 2);
        QCOMPARE(again.Objects(), played->Result.Objects);
        const QString whatHolds = everyNameFindsItsReplay(home, true);
        QVERIFY2(whatHolds.isEmpty(), qPrintable(whatHolds));
    }

    // The name of a replay comes from a file anyone may edit: only a plain name of the game's
    // form is taken, and anything else leaves the result without a replay, the table whole,
    // the file where it would point untouched, and the name out of the next write.
    void replayNamesAreUntrusted_data() {
        QTest::addColumn<QByteArray>("name"); // as JSON
        QTest::addColumn<bool>("taken");
        const QByteArray good = "\"20260102-100000-40s-0123abcd.morvane-replay\"";
        QTest::newRow("of the game's form") << good << true;
        const auto refused = [](const char *row, const QByteArray &name) {
            QTest::newRow(row) << name << false;
        };
        refused("up and out", "\"../x\"");
        refused("up to the table", "\"../best-times.json\"");
        refused("absolute", "\"/tmp/x.morvane-replay\"");
        refused("into a folder", "\"a/20260102-100000-40s-0123abcd.morvane-replay\"");
        refused("a separator at the end", "\"20260102-100000-40s-0123abcd.morvane-replay/\"");
        refused("backslashes", "\"..\\\\..\\\\x.morvane-replay\"");
        refused("dot dot", "\"..\"");
        refused("empty", "\"\"");
        refused("very long",
                "\"20260102-100000-" + QByteArray(300, '4') + "s-0123abcd.morvane-replay\"");
        refused("more digits than any game's seconds",
                "\"20260102-100000-40000000000s-0123abcd.morvane-replay\"");
        refused("the last game's", "\"last-game.morvane-replay\"");
        refused("another extension", "\"20260102-100000-40s-0123abcd.json\"");
        refused("upper-case hex", "\"20260102-100000-40s-0123ABCD.morvane-replay\"");
        refused("a NUL inside", "\"20260102-100000-40s-0123abcd\\u0000.morvane-replay\"");
        refused("a line break", "\"20260102-100000-40s-0123abcd.morvane-replay\\n\"");
        refused("a number", "7");
        refused("null", "null");
        refused("an object", "{\"path\": \"../x\"}");
    }
    void replayNamesAreUntrusted() {
        QFETCH(QByteArray, name);
        QFETCH(bool, taken);
        DataHome home;
        const QString folder = replaysFolder(home);
        const QByteArray text = "{\"version\": 1, \"bestTimes\": [{\"seconds\": 40, \"objects\": "
                                "13, \"date\": \"2026-01-02T10:00:00+01:00\", \"replay\": " +
                                name + "}]}";
        WriteFile(home.File(), text);
        // Something lies where each name would point, were it taken as a path.
        const QByteArray bait = FormatReplay(StandInReplay(40, 13));
        WriteFile(folder + "/20260102-100000-40s-0123abcd.morvane-replay", bait);
        for (const QString &path : {home.Folder() + "/x", folder + "/last-game.morvane-replay",
                                    folder + "/a/20260102-100000-40s-0123abcd.morvane-replay"})
            WriteFile(path, bait);

        const TBestTimesFile file = ParseBestTimes(text);
        QCOMPARE(file.kind, TBestTimesFile::Usable);
        QCOMPARE(SecondsOf(file.entries), QList<int>{40});
        QCOMPARE(file.badReplayNames, taken ? 0 : 1);
        QCOMPARE(file.entries[0].Replay.isEmpty(), !taken);

        if (!taken)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^morvane: .*/best-times\\.json: 1 entries "
                                                    "name a replay by no name this game gives; "
                                                    "they are kept without one$"));
        TBestTimes store;
        store.Load();
        QCOMPARE(SecondsOf(store.Table()), QList<int>{40});
        QCOMPARE(store.ReplayPath(store.Table()[0]),
                 taken ? folder + "/20260102-100000-40s-0123abcd.morvane-replay" : QString());
        // A row given by hand is held to the same rule.
        TBestTime forged = store.Table()[0];
        forged.Replay = "../x";
        QCOMPARE(store.ReplayPath(forged), QString());

        const TReplay replay = StandInReplay(20, 9);
        store.Record(TBestTimes::Now(20, 9), &replay);
        const TBestTimesFile written = ReadBestTimes(home.File());
        QCOMPARE(SecondsOf(written.entries), (QList<int>{40, 20}));
        QCOMPARE(written.badReplayNames, 0);
        QCOMPARE(written.entries[0].Replay.isEmpty(), !taken);
        QVERIFY(!written.entries[1].Replay.isEmpty());
        // Nothing the name pointed at was touched; the bait of the game's form, named by no
        // entry when the name was refused, went as a leftover.
        QCOMPARE(ReadAll(home.Folder() + "/x"), bait);
        QCOMPARE(ReadAll(folder + "/a/20260102-100000-40s-0123abcd.morvane-replay"), bait);
        QCOMPARE(QFileInfo::exists(folder + "/20260102-100000-40s-0123abcd.morvane-replay"), taken);
    }

    // Files of older builds (no replay names) and of builds that know more (keys this one
    // does not) are read as they are; what this build writes keeps no key an older build
    // would stumble on.
    void olderAndNewerFiles() {
        const TBestTimesFile older = ParseBestTimes(BestTimesText({40, 20}));
        QCOMPARE(older.kind, TBestTimesFile::Usable);
        QCOMPARE(SecondsOf(older.entries), (QList<int>{40, 20}));
        for (const TBestTime &entry : older.entries)
            QCOMPARE(entry.Replay, QString());
        const TBestTimesFile newer = ParseBestTimes(
            R"({"version": 1, "player": {"name": "x"}, "bestTimes": [
                {"seconds": 40, "objects": 13, "date": "2026-01-02T10:00:00+01:00",
                 "replay": "20260102-100000-40s-0123abcd.morvane-replay", "checked": true}]})");
        QCOMPARE(newer.kind, TBestTimesFile::Usable);
        QCOMPARE(newer.entries[0].Replay, QString("20260102-100000-40s-0123abcd.morvane-replay"));
        // Written back as this build writes it, the name and nothing else beside the result.
        const QByteArray text = FormatBestTimes(newer.entries);
        QVERIFY(text.contains("\"replay\": \"20260102-100000-40s-0123abcd.morvane-replay\""));
        QCOMPARE(ParseBestTimes(text).entries, newer.entries);
    }

    // A copy of the game killed between the steps of a write: the table on disk names only
    // whole replays, and what the copy left behind goes with the next write.
    void killedBetweenTheSteps_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("tableWritten");
        QTest::newRow("the replays written, not the table") << "replays-written" << false;
        QTest::newRow("the table written, the evicted replay not removed")
            << "table-written" << true;
    }
    void killedBetweenTheSteps() {
        QFETCH(QString, step);
        QFETCH(bool, tableWritten);
        DataHome home;
        const QString folder = replaysFolder(home);
        const QList<TBestTime> old = keptTable(home, Range(100, 91));
        OtherCopy copy({"--crash-after", step, "150"});
        const QString ended = copy.EndedWell(); // waits for its end, at most 10 s
        QVERIFY2(!ended.isEmpty() && !ended.startsWith("exit 4:") && ended != "it runs on",
                 qPrintable("the copy was not stopped at its step: " + ended));

        const TBestTimesFile file = ReadBestTimes(home.File());
        QCOMPARE(file.kind, TBestTimesFile::Usable);
        QCOMPARE(SecondsOf(file.entries),
                 tableWritten ? QList<int>{150} + Range(100, 92) : Range(100, 91));
        for (const TBestTime &entry : file.entries)
            QVERIFY2(secondsOfReplay(folder + "/" + entry.Replay) == entry.Seconds,
                     qPrintable(entry.Replay));
        // Left behind: the new game's replay nothing names yet, or the evicted one.
        const QStringList there = filesIn(folder);
        QCOMPARE(there.size(), 12); // ten named, one left behind, the last game's
        QCOMPARE(QFileInfo::exists(folder + "/" + old.last().Replay), true);

        // The next write, by any copy, takes away what nothing names.
        TBestTimes store;
        store.Load();
        store.Record(TBestTimes::Now(2, 5)); // not among the ten best
        const QString whatHolds = everyNameFindsItsReplay(home, true);
        QVERIFY2(whatHolds.isEmpty(), qPrintable(whatHolds));
        QCOMPARE(QFileInfo::exists(folder + "/" + old.last().Replay), !tableWritten);
    }

    // What a stopped copy may leave in replays/ goes under the lock: replays nothing names,
    // and replays half written. Files the game does not make stay.
    void leftoversGo() {
        DataHome home;
        const QString folder = replaysFolder(home);
        keptTable(home, {40});
        const QString unnamed = folder + "/20250101-090000-12s-00c0ffee.morvane-replay";
        const QString half = folder + "/20250101-090000-12s-00c0ffee.morvane-replay.aB3dE9";
        const QString halfLast = folder + "/last-game.morvane-replay.Zz09yY";
        const QStringList theirs = {folder + "/notes.txt", folder + "/mine.morvane-replay",
                                    folder + "/mine.morvane-replay.bak"};
        for (const QString &path : QStringList{unnamed, half, halfLast} + theirs)
            WriteFile(path, "x");
        QDir().mkpath(folder + "/20250101-090000-12s-00c0ffee.morvane-replay.d");

        TBestTimes store;
        store.Load();
        for (const QString &path : {unnamed, half, halfLast})
            QVERIFY(QFileInfo::exists(path)); // reading takes nothing away
        store.Record(TBestTimes::Now(2, 5));
        for (const QString &path : {unnamed, half, halfLast})
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : theirs)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(folder + "/20250101-090000-12s-00c0ffee.morvane-replay.d").isDir());
        QCOMPARE(store.ReplayPath(store.Table()[0]).isEmpty(), false);
    }

    // A replay file gone from the folder: its row has no replay to watch, and the table stays
    // whole through the next write.
    void aMissingReplay() {
        DataHome home;
        const QList<TBestTime> old = keptTable(home, {40, 30});
        QVERIFY(QFile::remove(replaysFolder(home) + "/" + old[1].Replay));
        TBestTimes store;
        store.Load();
        QCOMPARE(store.ReplayPath(store.Table()[0]), replaysFolder(home) + "/" + old[0].Replay);
        QCOMPARE(store.ReplayPath(store.Table()[1]), QString());
        QCOMPARE(store.LastGameReplayPath(), QString());
        store.Record(TBestTimes::Now(2, 5));
        QCOMPARE(SecondsOf(ReadBestTimes(home.File()).entries), (QList<int>{40, 30, 2}));
        QCOMPARE(store.ReplayPath(store.Table()[0]), replaysFolder(home) + "/" + old[0].Replay);
        QCOMPARE(store.ReplayPath(store.Table()[1]), QString());
    }

    // While another copy holds the lock, a replay waits with its result: neither is on disk,
    // the queries say so, and both are written together once that copy lets go.
    void aReplayWaitsWithItsResult() {
        DataHome home;
        OtherCopy holder({"--hold", "60000"});
        QVERIFY(holder.Says("held"));
        TBestTimes store;
        store.Load();
        const TReplay replay = StandInReplay(30, 11);
        store.Record(TBestTimes::Now(30, 11), &replay);
        QVERIFY(store.Unsaved());
        QCOMPARE(SecondsOf(store.Table()), QList<int>{30});
        QCOMPARE(store.ReplayPath(store.Table()[0]), QString());
        QCOMPARE(store.LastGameReplayPath(), QString());
        QCOMPARE(filesIn(replaysFolder(home)), QStringList());
        holder.Tell();
        QVERIFY(holder.Says("released"));
        QTRY_VERIFY_WITH_TIMEOUT(!store.Unsaved(), 10000);
        QCOMPARE(secondsOfReplay(store.ReplayPath(store.Table()[0])), 30);
        QCOMPARE(secondsOfReplay(store.LastGameReplayPath()), 30);
        const QString whatHolds = everyNameFindsItsReplay(home, true);
        QVERIFY2(whatHolds.isEmpty(), qPrintable(whatHolds));
    }
};

QTEST_MAIN(KeptReplaysTest)
#include "tst_kept_replays.moc"
