// The replay file: what is written is read back, record for record, across chunks; a file of
// a newer layout, of other rules, unreadable, too large, cut short or altered is refused with
// a reason; a seeded mutator damages files in thousands of ways and none of them gets
// through unnoticed, crashes or allocates more than a chunk.
#include "ReplayMutator.h"
#include "TestSupport.h"

#include "Replay.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <random>

namespace {
// A finished replay together with the plain lists of what went into it, so a test can compare what
// a reader hands out with the records themselves and not with another product of the builder.
struct Sample {
    TReplay replay;
    std::vector<TReplayEvent> events;
    std::vector<TPointerChange> changes;
};

// A game's worth of records of every kind, in the order a game makes them: a pointer moving
// a pixel or two each millisecond, the rules reading it in bursts, keys, clicks, leaves and
// ticks run outside the schedule; long enough to fill several chunks.
Sample sample(int moves, std::uint64_t seed = 7) {
    // Everything random comes from this one generator, in a fixed order of draws, so the same
    // moves and seed give the same records. An extra draw anywhere changes all later ones.
    std::mt19937_64 rng(seed);
    Sample s;
    const TReplayStart start{true, false, 120, -40, 382, 489};
    TReplayBuilder builder(start);
    std::uint64_t tick = 0, read = 0;
    std::int64_t ms = 0;
    int x = 100, y = 100;
    for (int i = 0; i < moves; ++i) {
        ms += 1;
        // Every 20 ms the tick goes up by 6 and the read count by 5, so the events of ms 1 to 19
        // carry tick 0 and those of ms 20 to 39 carry tick 6. The change is taken before the
        // pointer steps on, so it holds the position the previous event left.
        if (ms % 20 == 0) {
            tick += 6;
            read += 5;
            const TPointerChange change{read, x, y};
            builder.AddPointerChange(change);
            s.changes.push_back(change);
        }
        x += int(rng() % 5) - 2;
        y += int(rng() % 3) - 1;
        // A move unless the draw below falls on 0 to 4, so about one event in 80 is of another
        // kind. The pointer has stepped on even then, and the next move carries both steps.
        TReplayEvent e{TReplayEvent::Move, tick, ms, x, y};
        switch (rng() % 400) {
        case 0:
            e = {TReplayEvent::Key, tick, ms, int(rng() % 0x10000), 0};
            break;
        case 1:
            e = {TReplayEvent::Click, tick, ms, 0, 0};
            break;
        case 2:
            e = {TReplayEvent::Leave, tick, ms, 0, 0};
            break;
        case 3:
            e = {TReplayEvent::ClockTick, tick, ms, 0, 0};
            break;
        case 4:
            e = {TReplayEvent::BallTick, tick, ms, int(rng() % 3001), 0};
            break;
        default:
            break;
        }
        builder.AddEvent(e);
        s.events.push_back(e);
    }
    // One hash for each full second, the same division as the seconds in the result below: the
    // reader refuses a file where the two differ. Samples under 1000 moves have none.
    for (int second = 0; second < moves / 1000; ++second)
        builder.AddSecondHash(rng());
    // The end lies 3 ticks after the last event, since no event may come later than the end. 3000
    // moves give 3 seconds, 5 balls, a last event at tick 900 and an end at 903.
    s.replay = builder.Finish(0x1234567890ABCDEFu,
                              {moves / 1000, 5 + moves / 5000, tick + 3, TGameEnd::Closed});
    return s;
}

// Writes the format number into bytes 8 and 9, low byte first, on a copy of the file. The checksum
// stays as it was, so the rows using this expect the format to be named as the reason and not the
// checksum.
QByteArray withFormat(QByteArray file, int format) {
    file[8] = char(format);
    file[9] = char(format >> 8);
    return file;
}
} // namespace

// Each test builds its own samples and shares nothing with the others, so they can run alone or in
// any order.
class ReplayFileTest : public StrictTest {
    Q_OBJECT

  private slots:
    void whatIsWrittenIsReadBack() {
        const Sample s = sample(200'000);
        QVERIFY2(s.replay.Chunks.size() >= 3, "the sample is meant to span several chunks");
        const QByteArray file = FormatReplay(s.replay);
        const TReplayFile read = ParseReplay(file);
        QCOMPARE(read.kind, TReplayFile::Usable);
        QVERIFY(read.problem.isEmpty());
        const TReplay &r = read.replay;
        // The sample sets neither version nor rules; both must have been filled in on the way
        // through the builder.
        QCOMPARE(r.GameVersion, QString(MORVANE_VERSION));
        QCOMPARE(r.Rules, kReplayRules);
        QCOMPARE(r.Seed, s.replay.Seed);
        QCOMPARE(r.Start, s.replay.Start);
        QCOMPARE(r.Result, s.replay.Result);
        QCOMPARE(r.SecondHashes, s.replay.SecondHashes);
        QCOMPARE(r.Events, qint64(s.events.size()));
        QCOMPARE(r.PointerChanges, qint64(s.changes.size()));

        // Events and pointer changes are read back as two separate sequences, each in the order it
        // was added.
        TReplayEvents events(r);
        TReplayEvent e;
        for (const TReplayEvent &expected : s.events) {
            QVERIFY(events.Next(e));
            QCOMPARE(e, expected);
        }
        QVERIFY(!events.Next(e));
        // Running out of events must be a plain end, not a stop at a record that could not be
        // read.
        QVERIFY(events.Problem().isEmpty());
        TPointerChanges changes(r);
        TPointerChange p;
        for (const TPointerChange &expected : s.changes) {
            QVERIFY(changes.Next(p));
            QCOMPARE(p, expected);
        }
        QVERIFY(!changes.Next(p));
        // Written again, the same bytes.
        QCOMPARE(FormatReplay(r), file);
    }

    void aGameWithoutRecordsIsAReplayToo() {
        TReplayBuilder builder({false, true, 0, 0, 382, 489});
        // Zero seconds go with zero hashes, and 5 is the smallest number of balls a result may
        // have.
        const TReplay empty = builder.Finish(1, {0, 5, 0, TGameEnd::Lost});
        const TReplayFile read = ParseReplay(FormatReplay(empty));
        QCOMPARE(read.kind, TReplayFile::Usable);
        QCOMPARE(read.replay.Result, empty.Result);
        QCOMPARE(read.replay.Start, empty.Start);
    }

    // Rows that change a parsed replay and format it again get a fitting checksum, so the refusal
    // has to come from the check the row is about. Rows that change the bytes directly keep the
    // old checksum unless they call FixChecksum.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const QByteArray good = FormatReplay(sample(3000).replay);
        QTest::newRow("empty") << QByteArray() << int(TReplayFile::Damaged) << "not a replay";
        QTest::newRow("a text file") << QByteArray("{\"version\": 1, \"bestTimes\": []}\n")
                                     << int(TReplayFile::Damaged) << "not a replay";
        QTest::newRow("cut in the header")
            << good.left(12) << int(TReplayFile::Damaged) << "not a replay";
        QTest::newRow("cut in the hashes")
            << good.left(good.size() - 3) << int(TReplayFile::Damaged) << "checksum";
        QTest::newRow("a newer layout")
            << withFormat(good, 2) << int(TReplayFile::Newer) << "newer version of the game";
        QTest::newRow("format 0") << withFormat(good, 0) << int(TReplayFile::Damaged) << "header";
        QByteArray checksum = good;
        checksum[13] = char(checksum[13] ^ 0x10);
        QTest::newRow("a wrong checksum")
            << checksum << int(TReplayFile::Damaged) << "checksum does not match";
        TReplay otherRules = ParseReplay(good).replay;
        otherRules.Rules = "morvane-0";
        QTest::newRow("other rules")
            << FormatReplay(otherRules) << int(TReplayFile::OtherRules) << "rules \"morvane-0\"";
        // A name is UTF-8 on one line: other bytes would read as another name, or break the
        // line of the message that names it.
        QByteArray notUtf8 = good;
        // Offset 8 is the digit after "morvane-", and 0xFF occurs nowhere in UTF-8. The text
        // searched for must be the rules name the sample was written with: were it not found,
        // indexOf would give -1 and byte 7 would be overwritten instead.
        notUtf8[notUtf8.indexOf("morvane-1") + 8] = char(0xFF);
        FixChecksum(notUtf8);
        QTest::newRow("rules named in bytes that are not UTF-8")
            << notUtf8 << int(TReplayFile::Damaged) << "names of its game or rules are damaged";
        TReplay twoLines = ParseReplay(good).replay;
        twoLines.Rules = "morvane-1\nmorvane-2";
        QTest::newRow("rules named on two lines")
            << FormatReplay(twoLines) << int(TReplayFile::Damaged) << "names";
        TReplay tab = ParseReplay(good).replay;
        tab.GameVersion = "1.0\t0";
        QTest::newRow("a version with a control character")
            << FormatReplay(tab) << int(TReplayFile::Damaged) << "names";
        TReplay fewerHashes = ParseReplay(good).replay;
        // Leaves 2 hashes for a game of 3 seconds.
        fewerHashes.SecondHashes.removeLast();
        QTest::newRow("a hash short of its seconds")
            << FormatReplay(fewerHashes) << int(TReplayFile::Damaged) << "hashes";
        TReplay noBalls = ParseReplay(good).replay;
        noBalls.Result.Objects = 4;
        QTest::newRow("fewer balls than a game starts with")
            << FormatReplay(noBalls) << int(TReplayFile::Damaged) << "result is impossible";
        TReplay hugePlayground = ParseReplay(good).replay;
        hugePlayground.Start.ClientWidth = 100'000;
        QTest::newRow("a playground of impossible size")
            << FormatReplay(hugePlayground) << int(TReplayFile::Damaged) << "starting state";
        TReplay moreEvents = ParseReplay(good).replay;
        // 3001 events are counted while the chunks still hold 3000.
        moreEvents.Events += 1;
        QTest::newRow("one event more counted than held")
            << FormatReplay(moreEvents) << int(TReplayFile::Damaged) << "number of events";
        TReplay early = ParseReplay(good).replay;
        // From ms 20 on the events carry tick 6 or more, past an end at tick 1.
        early.Result.Ticks = 1;
        QTest::newRow("events after the end")
            << FormatReplay(early) << int(TReplayFile::Damaged) << "after the end";
    }
    void refusedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const TReplayFile read = ParseReplay(bytes);
        QCOMPARE(int(read.kind), kind);
        // Only a part of the message is compared, enough to tell which check refused the file.
        QVERIFY2(read.problem.contains(reason), qPrintable(read.problem));
    }

    void filesThatCannotBeReadOrAreTooLarge() {
        QTemporaryDir dir;
        const TReplayFile missing = ReadReplay(dir.filePath("none.morvane-replay"));
        QCOMPARE(missing.kind, TReplayFile::Unreadable);
        QVERIFY2(missing.problem.startsWith("it cannot be read"), qPrintable(missing.problem));
        // A folder exists but cannot be read as a file, so it counts as unreadable like a missing
        // one.
        QCOMPARE(ReadReplay(dir.path()).kind, TReplayFile::Unreadable);

        // A sparse file: large on paper, nothing on disk, and never read.
        QFile large(dir.filePath("large"));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(kLargestReplay + 1));
        large.close();
        const TReplayFile tooLarge = ReadReplay(large.fileName());
        // One byte over the limit is reported as damaged, not as unreadable.
        QCOMPARE(tooLarge.kind, TReplayFile::Damaged);
        QVERIFY2(tooLarge.problem.contains("larger"), qPrintable(tooLarge.problem));

        QFile good(dir.filePath("good"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(FormatReplay(sample(100).replay));
        // Closing flushes what QFile still buffers; without it the reader could find a shorter
        // file.
        good.close();
        QCOMPARE(ReadReplay(good.fileName()).kind, TReplayFile::Usable);
    }

    // Thousands of damaged files: each is refused with a reason, or (where the damage went
    // past the checksum into values a game may have) read whole without a fault.
    void mutatedFilesAreRefusedOrReadWhole() {
        // A long game, one under a second without hashes, and one without any records. The seed
        // modulo 3 picks among them, so each is damaged 1000 times.
        const QList<QByteArray> files = {FormatReplay(sample(30'000, 1).replay),
                                         FormatReplay(sample(500, 2).replay),
                                         FormatReplay(sample(0, 3).replay)};
        int refused = 0, read = 0;
        for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
            // A fresh mutator for each seed lets a failure be repeated from the seed and the
            // description in its message, without the runs before it.
            ReplayMutator mutator(seed);
            const ReplayMutator::Mutant m = mutator.Mutate(files[qsizetype(seed % 3)]);
            const TReplayFile parsed = ParseReplay(m.bytes);
            const QString where = QString("seed %1: %2").arg(seed).arg(m.how);
            if (parsed.kind != TReplayFile::Usable) {
                QVERIFY2(!parsed.problem.isEmpty(), qPrintable(where));
                ++refused;
                continue;
            }
            // A mutant may be accepted only if the mutator did not mark its damage as one that has
            // to be noticed.
            QVERIFY2(!m.mustBeRefused, qPrintable(where));
            ++read;
            TReplayEvents events(parsed.replay);
            TReplayEvent e;
            qint64 count = 0;
            while (events.Next(e))
                ++count;
            // An accepted file must hold what it promises: the walk ends without a problem and
            // gives as many events as the file counts.
            QVERIFY2(events.Problem().isEmpty() && count == parsed.replay.Events,
                     qPrintable(where));
        }
        qInfo("%d damaged files refused, %d read whole", refused, read);
        // Keeps the test from passing emptily: if more than a third of the 3000 mutants were
        // accepted, the damage would hardly be testing the refusals.
        QVERIFY(refused > 2000);
    }
};

QTEST_MAIN(ReplayFileTest)
#include "tst_replay_file.moc"
