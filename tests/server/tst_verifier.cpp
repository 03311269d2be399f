// The world table's verifier on real games, through the server's client and a real
// sandboxed worker: games as played verify, with the facts the server checks (seed, rules,
// god mode at any moment, how the game ended, seconds, balls, ticks, length); a game made
// into another (longer, other balls, another seed, a pointer move or reading changed, ticks
// outside the schedule) differs; what cannot be parsed is unusable with the reader's
// reason. All run one after another on one worker, as the server's are.
#include "RecordedGame.h"
#include "Replay.h"
#include "TestSupport.h"
#include "VerifierCases.h"
#include "VerifierProcess.h"

#include <QProcess>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(Verdict::Kind)

namespace {
using End = RecordedGameOptions::End;

std::string bytes(const QByteArray &b) {
    return b.toStdString();
}

VerifierProcess::Options workerOptions() {
    VerifierProcess::Options o;
    o.program = MORVANE_VERIFIER;
    return o;
}

struct Game {
    QByteArray file;
    TReplay replay;
    RecordedGameOutcome outcome;
};

Game play(const RecordedGameOptions &options) {
    Game g;
    g.file = RecordGame(options, &g.outcome);
    g.replay = ReplayIn(g.file);
    return g;
}

// Lost by a touch in the 13th second, with 7 balls.
RecordedGameOptions touchGame() {
    RecordedGameOptions o;
    o.seed = 14;
    o.path = {{20, 20}};
    o.endAtMs = 20'000;
    return o;
}

// Closed at 3 s, the pointer stepping toward a corner every 300 ms.
RecordedGameOptions closedGame() {
    RecordedGameOptions o;
    o.seed = 2;
    o.path = {{50, 60}, {40, 50}, {30, 30}, {20, 20}};
    o.stepMs = 300;
    o.end = End::Close;
    o.endAtMs = 3000;
    return o;
}
} // namespace

class VerifierTest : public StrictTest {
    Q_OBJECT

    std::unique_ptr<VerifierProcess> verifier_;

  private slots:
    void initTestCase() {
        QuietPlatformNotices();
        verifier_ = std::make_unique<VerifierProcess>(workerOptions());
    }

    // Games as played: the facts are the game's own, as it showed them at its end.
    void gamesAsPlayedVerify_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("objects");
        QTest::addColumn<bool>("godModeEver");
        const auto row = [](const char *name, const RecordedGameOptions &options, bool god) {
            const Game g = play(options);
            QTest::newRow(name) << g.file << g.outcome.lost << g.outcome.seconds
                                << g.outcome.objects << god;
        };
        row("lost by a touch", touchGame(), false);
        row("closed", closedGame(), false);
        RecordedGameOptions o;
        o.seed = 3;
        o.path = {{100, 100}, {120, 110}, {140, 130}, {200, 200}};
        o.godModeOnAtMs = 500;
        o.godModeOffAtMs = 1500;
        o.end = End::Leave;
        o.endAtMs = 2500;
        row("god mode for a second, then lost by leaving", o, true);
        o = {};
        o.seed = 5;
        o.path = {{30, 30}};
        o.godModeAtStart = true;
        o.godModeOffAtMs = 1000;
        o.end = End::Leave;
        o.endAtMs = 1200;
        row("god mode from before the start", o, true);
        // After the last second's hash: only the game's end tells.
        o = {};
        o.seed = 4;
        o.path = {{20, 20}};
        o.godModeOnAtMs = 2300;
        o.end = End::Close;
        o.endAtMs = 2400;
        row("god mode on after the last whole second, then closed", o, true);
    }
    void gamesAsPlayedVerify() {
        QFETCH(QByteArray, file);
        QFETCH(bool, lost);
        QFETCH(int, seconds);
        QFETCH(int, objects);
        QFETCH(bool, godModeEver);
        const TReplay replay = ReplayIn(file);
        const Verdict v = verifier_->Verify(bytes(file), seconds);
        QCOMPARE(VerdictKindName(v.kind), "verified");
        QCOMPARE(v.reason, std::string());
        QVERIFY(v.parsed);
        QCOMPARE(v.seed, replay.Seed);
        QCOMPARE(v.rules, std::string("morvane-1"));
        QCOMPARE(v.gameVersion, std::string(MORVANE_VERSION));
        QCOMPARE(v.lost, lost);
        QCOMPARE(v.seconds, seconds);
        QCOMPARE(v.objects, objects);
        QCOMPARE(v.godModeEver, godModeEver);
        QCOMPARE(v.ticks, replay.Result.Ticks);
        QVERIFY(v.ticks > 0);
        // The clock counts whole seconds of the game's time.
        QVERIFY2(v.gameMs >= seconds * 1000 && v.gameMs < (seconds + 1) * 1000,
                 qPrintable(QString::number(v.gameMs)));
    }

    // Made into another game: the re-simulation parts from it.
    void forgedGamesDiffer_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("divergedAt"); // 0: not checked
        QTest::addColumn<QString>("reason");
        const Game touch = play(touchGame());
        const Game closed = play(closedGame());

        TReplay r = touch.replay;
        r.Result.Seconds += 2;
        r.SecondHashes << 1 << 2;
        QTest::newRow("two seconds longer, hashes added, checksum mended")
            << FormatReplay(r) << 14 << "the game was lost at second 13";
        r = touch.replay;
        ++r.Result.Objects;
        QTest::newRow("a ball more") << FormatReplay(r) << 14 << "with 8 balls";
        r = touch.replay;
        r.Seed ^= 1;
        QTest::newRow("another seed") << FormatReplay(r) << 1 << "state of the game differs";
        r = touch.replay;
        r.SecondHashes[6] ^= 1;
        QTest::newRow("one second's hash") << FormatReplay(r) << 7 << "state of the game differs";
        r = closed.replay;
        r.Result.End = TGameEnd::Lost;
        QTest::newRow("closed, claimed lost")
            << FormatReplay(r) << 4 << "the replay says it was lost";

        // The last of each before the first second: what the state holds at that second's
        // hash. (One overwritten before a hash, without changing what the balls did, leaves
        // no trace: the state is compared at whole seconds and at the end.)
        const auto moved = [](QList<TReplayEvent> &events, QList<TPointerChange> &) {
            for (qsizetype i = events.size() - 1; i >= 0; --i)
                if (events[i].kind == TReplayEvent::Move) {
                    events[i].A += 30;
                    return;
                }
            qFatal("the game has no pointer move");
        };
        QTest::newRow("the last pointer move changed")
            << FormatReplay(Rebuilt(closed.replay, moved)) << 1 << "state of the game differs";
        const auto read = [](QList<TReplayEvent> &, QList<TPointerChange> &changes) {
            if (changes.isEmpty()) qFatal("the game has no pointer reading");
            changes.last().Y += 40;
        };
        QTest::newRow("the last pointer reading changed")
            << FormatReplay(Rebuilt(closed.replay, read)) << 1 << "state of the game differs";
        const auto tick = [](QList<TReplayEvent> &events, QList<TPointerChange> &) {
            TReplayEvent e;
            e.kind = TReplayEvent::ClockTick;
            e.tick = 100;
            e.ms = 400;
            events.append(e);
        };
        QTest::newRow("a clock tick outside the schedule")
            << FormatReplay(Rebuilt(touch.replay, tick)) << 0 << "outside the timers' schedule";
    }
    void forgedGamesDiffer() {
        QFETCH(QByteArray, file);
        QFETCH(int, divergedAt);
        QFETCH(QString, reason);
        const TReplay claims = ReplayIn(file);
        const Verdict v = verifier_->Verify(bytes(file), claims.Result.Seconds);
        QCOMPARE(VerdictKindName(v.kind), "differs");
        QVERIFY2(QString::fromStdString(v.reason).contains(reason), v.reason.c_str());
        if (divergedAt) QCOMPARE(v.divergedAt, divergedAt);
        // What it claims, for the server's log.
        QVERIFY(v.parsed);
        QCOMPARE(v.seed, claims.Seed);
        QCOMPARE(v.seconds, claims.Result.Seconds);
        QCOMPARE(v.objects, claims.Result.Objects);
    }

    // What the game cannot read: the reader's own reason.
    void unreadableReplaysAreUnusable_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("parsed");
        const Game touch = play(touchGame());
        TReplay r = touch.replay;
        r.Rules = "morvane-0";
        QTest::newRow("other rules") << FormatReplay(r) << "rules \"morvane-0\"" << true;
        QByteArray damaged = touch.file;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
        QTest::newRow("a bit flipped") << damaged << "checksum does not match" << false;
        QByteArray newer = touch.file;
        newer[8] = 2;
        QTest::newRow("a newer layout") << newer << "newer version of the game" << false;
        QTest::newRow("seconds edited in place, checksum mended")
            << SecondsEditedInPlace(touch.file) << "its result is impossible" << false;
        QTest::newRow("cut short") << touch.file.left(touch.file.size() - 3) << "checksum" << false;
        QTest::newRow("empty") << QByteArray() << "not a replay of this game" << false;
        QTest::newRow("not a replay")
            << QByteArray("GIF89a not a replay at all") << "not a replay of this game" << false;
    }
    void unreadableReplaysAreUnusable() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QFETCH(bool, parsed);
        const Verdict v = verifier_->Verify(bytes(file), 13);
        QCOMPARE(VerdictKindName(v.kind), "unusable");
        QVERIFY2(QString::fromStdString(v.reason).contains(reason), v.reason.c_str());
        QCOMPARE(v.parsed, parsed);
        if (parsed) QCOMPARE(v.rules, std::string("morvane-0"));
    }

    // Every job above ran on the first worker: none failed on the way.
    void oneWorkerDidItAll() {
        QCOMPARE(verifier_->WorkersStarted(), 1);
        QVERIFY(verifier_->WorkerPid() > 0);
    }

    // A replay larger than any the game reads never reaches a worker.
    void tooLargeIsRefusedUnsent() {
        VerifierProcess fresh(workerOptions());
        const Verdict v = fresh.Verify(std::string(64 * 1024 * 1024 + 1, 'x'), 10);
        QCOMPARE(VerdictKindName(v.kind), "unusable");
        QCOMPARE(fresh.WorkersStarted(), 0);
    }

    // The worker itself, spoken to directly: a huge length prefix is answered "unusable" and
    // the worker ends, as it cannot find the next frame; end of input in the middle of a
    // frame ends it without an answer.
    void workerAtTheEdgesOfItsFraming_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("answers");
        const QByteArray ready = QByteArray("\x08\0\0\0ready=1\n", 12);
        QTest::newRow("huge length prefix")
            << QByteArray("\xFF\xFF\xFF\xFF", 4) << ready + "unusable:larger than any replay";
        QTest::newRow("length prefix cut short") << QByteArray("\x10\0", 2) << ready;
        QTest::newRow("longer than what follows")
            << QByteArray("\x40\0\0\0\x89MORVRP\n", 12) << ready;
        QTest::newRow("nothing") << QByteArray() << ready;
    }
    void workerAtTheEdgesOfItsFraming() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, answers);
        QProcess worker;
        worker.start(MORVANE_VERIFIER, QStringList());
        QVERIFY(worker.waitForStarted(10'000));
        worker.write(input);
        worker.closeWriteChannel();
        QVERIFY(worker.waitForFinished(10'000));
        QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(worker.exitCode(), 0);
        const QByteArray out = worker.readAllStandardOutput();
        const qsizetype colon = answers.indexOf(':');
        if (colon < 0) {
            QCOMPARE(out, answers);
            return;
        }
        // The ready frame, then one answer frame holding the verdict and reason named.
        const QByteArray ready = answers.left(answers.indexOf("unusable"));
        QVERIFY(out.startsWith(ready));
        const QByteArray answer = out.mid(ready.size());
        QVERIFY(answer.size() > 4);
        const quint32 length = quint8(answer[0]) | quint8(answer[1]) << 8 |
                               quint8(answer[2]) << 16 | quint32(quint8(answer[3])) << 24;
        QCOMPARE(qsizetype(length), answer.size() - 4);
        QVERIFY2(answer.contains("verdict=unusable\n"), answer.constData());
        QVERIFY2(answer.contains(answers.mid(colon + 1)), answer.constData());
    }
};

QTEST_MAIN(VerifierTest)
#include "tst_verifier.moc"
