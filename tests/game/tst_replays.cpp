// Recorded games play again exactly: games played through the real playground, as a player
// and the window system would (keys, leaving, a touch, god mode on and off, also with the
// pointer out, the colour flash, ticks running late, a long stall, a pointer that never
// rests, a game closed mid-way, ticks outside the schedule), are recorded, written, read
// back and re-simulated without drawing and with it; each ends the same, with the same state
// at every second, and a replay drawn shows the player's pictures. A replay of the first
// rules plays by them. A replay claiming another game, and damaged recordings, are caught.
#include "ReplayMutator.h"
#include "TestSupport.h"

#include "Effects.h"
#include "Outside.h"
#include "Replay.h"
#include "Resimulation.h"

#include <QSet>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// One step of a scripted game. Points are in the playground's client coordinates.
struct Act {
    enum Kind {
        Click,
        Wait,
        Late,
        Key,
        Move,
        Sweep,
        OntoBall,
        Leave,
        Close,
        Seconds,
        TickBall,
        FirstRules
    };
    Kind kind;
    int a = 0, b = 0;
};
using Script = QList<Act>;

Act click() {
    return {Act::Click};
}
Act wait(int ms) {
    return {Act::Wait, ms};
}
// Time passes on a loaded machine: every tick runs up to `lateness` late.
Act late(int ms, int lateness) {
    return {Act::Late, ms, lateness};
}
Act key(char k) {
    return {Act::Key, k};
}
Act move(int x, int y) {
    return {Act::Move, x, y};
}
// The pointer moves every millisecond for this long, round the middle.
Act sweep(int ms) {
    return {Act::Sweep, ms};
}
Act ontoBall(int i) {
    return {Act::OntoBall, i};
}
Act leave() {
    return {Act::Leave};
}
Act closeFrame() {
    return {Act::Close};
}
Act seconds(int n) {
    return {Act::Seconds, n};
}
Act tickBall(int i) {
    return {Act::TickBall, i};
}
// The game is played under the first rules, as by an older version of the game.
Act firstRules() {
    return {Act::FirstRules};
}

void movePointer(TForm1 *form, QPoint to) {
    MovePointerTo(form, to);
    QTest::mouseMove(form, to);
}

// Plays a script on a fresh playground; the loss message is dismissed when it shows. Returns
// the game's replay and what the live game ended with.
struct Played {
    TReplay replay;
    QList<QString> messages;
    QStringList sounds; // the effects the game asked for
};
Played play(const Script &script, std::uint64_t seed) {
    PlaygroundFixture playground(seed);
    MessageBoxCatcher messages;
    SoundRecorder sounds;
    TForm1 *form = playground.form;
    for (const Act &act : script) {
        if (!playground.form) break; // lost and closed
        switch (act.kind) {
        case Act::Click:
            ClickPlayground(form);
            break;
        case Act::Wait:
            SchedulerTesting::AdvanceTime(act.a);
            break;
        case Act::Late:
            SchedulerTesting::AdvanceTimeLate(std::chrono::milliseconds(act.a),
                                              std::chrono::milliseconds(act.b));
            break;
        case Act::Key:
            QTest::keyClick(form, char(act.a));
            break;
        case Act::Move:
            movePointer(form, {act.a, act.b});
            break;
        case Act::Sweep:
            for (int ms = 0; ms < act.a && playground.form; ++ms) {
                movePointer(form, {191 + (ms * 7) % 60 - 30, 244 + (ms * 3) % 40 - 20});
                SchedulerTesting::AdvanceTime(1);
            }
            break;
        case Act::OntoBall: {
            if (GameState.BallCount == 0) break;
            const TKugel *ball = GameState.Balls[std::size_t(act.a % GameState.BallCount)];
            movePointer(form, {ball->x, ball->y});
            SchedulerTesting::AdvanceTime(40);
            break;
        }
        case Act::Leave:
            LeavePlaygroundTo(form, {-30, 100});
            SchedulerTesting::AdvanceTime(40);
            break;
        case Act::Close:
            CloseByFrame(form);
            break;
        case Act::Seconds:
            PassSeconds(form, act.a);
            break;
        case Act::TickBall:
            if (GameState.BallCount > 0)
                Tick(GameState.Balls[std::size_t(act.a % GameState.BallCount)]);
            break;
        case Act::FirstRules:
            GameState.GodModeOffOutsideLoses = false;
            break;
        }
    }
    if (playground.form && GameState.BallCount != 0) CloseByFrame(playground.form);
    Played played;
    if (const TReplay *replay = PlayerOutside().LastReplay()) played.replay = *replay;
    for (const MessageBoxCatcher::Seen &seen : messages.seen)
        played.messages.append(seen.text);
    played.sounds = sounds.Played();
    return played;
}

// Re-simulates a replay to its end; empty when it matched, else what differed.
QString resimulate(const TReplay &replay, bool drawing, QStringList *messages = nullptr) {
    TResimulation game(replay);
    game.SetDrawing(drawing);
    if (messages) game.OnMessage = [messages](const String &text) { messages->append(text); };
    game.RunToEnd();
    if (!game.Matches())
        return QString("second %1: %2").arg(game.DivergedAt()).arg(game.Divergence());
    const TReplayResult &r = replay.Result;
    if (game.Seconds() != r.Seconds || game.Objects() != r.Objects || game.Ticks() != r.Ticks)
        return "the re-simulation ended with another result";
    return {};
}
} // namespace

class ReplaysTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    void recordedGamesPlayAgain_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("seconds");
        // Balls that move find a pointer at rest soon: god mode keeps the longer games going
        // until they are meant to end.
        QTest::newRow("lost by leaving")
            << Script{key('g'), click(), wait(2300), key('g'), leave()} << int(TGameEnd::Lost) << 2;
        QTest::newRow("lost by a touch")
            << Script{click(), ontoBall(2), wait(100)} << int(TGameEnd::Lost) << 0;
        QTest::newRow("every key")
            << Script{key('g'), click(),  key('c'),   wait(700), key('G'), key('C'),
                      key('x'), key(' '), wait(1400), key('c'),  key('g'), leave()}
            << int(TGameEnd::Lost) << 2;
        // Leaving counts once until the pointer is back: it comes back before the last leave.
        QTest::newRow("god mode on and off")
            << Script{click(),    key('g'),       wait(3000), ontoBall(1), ontoBall(3), leave(),
                      wait(2000), move(191, 244), key('g'),   wait(200),   leave()}
            << int(TGameEnd::Lost) << 5;
        // Out of god mode the pointer belongs on the playground: god mode switched off while
        // it is out loses as leaving would; back in first, the game plays on.
        QTest::newRow("god mode off with the pointer out")
            << Script{key('g'), click(), wait(1200), leave(), wait(900), key('g'), wait(40)}
            << int(TGameEnd::Lost) << 2;
        QTest::newRow("god mode off and on again with the pointer out")
            << Script{key('g'), click(), wait(1200), leave(), key('g'), key('g'), wait(40)}
            << int(TGameEnd::Lost) << 1;
        QTest::newRow("god mode off with the pointer back")
            << Script{key('g'),       click(),  leave(),  wait(900),
                      move(100, 420), key('g'), wait(40), closeFrame()}
            << int(TGameEnd::Closed) << 0;
        QTest::newRow("the colour flash and a new ball")
            << Script{key('g'), key('c'),  click(),  wait(6100),
                      key('c'), wait(300), key('g'), leave()}
            << int(TGameEnd::Lost) << 6;
        // Three new balls arrive while ticks run late: each starts from its clock tick's
        // deadline, not from whenever that tick ran.
        QTest::newRow("ticks running late")
            << Script{key('g'),       click(),        late(6000, 37), move(40, 60), late(6000, 23),
                      move(300, 400), late(4000, 31), key('g'),       leave()}
            << int(TGameEnd::Lost) << 16;
        QTest::newRow("a long stall pauses the game")
            << Script{key('g'),       click(),         wait(1500),  late(3000, 700),
                      move(100, 100), late(2000, 450), closeFrame()}
            << int(TGameEnd::Closed) << -1;
        QTest::newRow("a pointer that never rests")
            << Script{key('g'), click(), sweep(3500), key('g'), leave()} << int(TGameEnd::Lost)
            << 3;
        QTest::newRow("closed mid-way")
            << Script{key('g'), click(), wait(2500), move(30, 30), closeFrame()}
            << int(TGameEnd::Closed) << 2;
        QTest::newRow("ticks outside the schedule")
            << Script{key('g'),  click(),     seconds(40), tickBall(3), tickBall(11),
                      wait(600), tickBall(0), key('g'),    leave()}
            << int(TGameEnd::Lost) << 40;
    }
    void recordedGamesPlayAgain() {
        QFETCH(Script, script);
        QFETCH(int, end);
        QFETCH(int, seconds);
        const Played played = play(script, 17);
        const TReplay &replay = played.replay;
        QCOMPARE(int(replay.Result.End), end);
        if (seconds >= 0) QCOMPARE(replay.Result.Seconds, seconds);
        QCOMPARE(replay.SecondHashes.size(), replay.Result.Seconds);
        QVERIFY(replay.Result.Ticks > 0);

        const TReplayFile file = ParseReplay(FormatReplay(replay));
        QCOMPARE(file.kind, TReplayFile::Usable);
        QStringList messages;
        const SoundRecorder sounds;
        const QString quiet = resimulate(file.replay, false, &messages);
        QVERIFY2(quiet.isEmpty(), qPrintable(quiet));
        // The loss message is the game's, given to whoever shows the replay; none for a close.
        QCOMPARE(messages, played.messages);
        const QString drawn = resimulate(file.replay, true);
        QVERIFY2(drawn.isEmpty(), qPrintable("with drawing, " + drawn));
        // The live game's effects were asked of the player's side; a game played again is
        // silent, drawn or not.
        QVERIFY(played.sounds.startsWith(Effect::GameStart));
        QCOMPARE(sounds.Played(), QStringList{});
    }

    // A replay of the first rules plays again by them: god mode switched off with the pointer
    // out let the game go on. Named by today's rules, the same inputs lose at that key.
    void aReplayOfTheFirstRulesPlaysByThem() {
        const Played played = play({firstRules(), key('g'), click(), wait(1200), leave(), wait(900),
                                    key('g'), wait(1500), closeFrame()},
                                   17);
        TReplay first = played.replay;
        QCOMPARE(first.Result.End, TGameEnd::Closed);
        QCOMPARE(first.Result.Seconds, 3);
        first.Rules = kFirstReplayRules;
        const TReplayFile file = ParseReplay(FormatReplay(first));
        QCOMPARE(file.kind, TReplayFile::Usable);
        const QString replayed = resimulate(file.replay, false);
        QVERIFY2(replayed.isEmpty(), qPrintable(replayed));

        TReplay today = first;
        today.Rules = kReplayRules;
        TResimulation game(today);
        game.RunToEnd();
        QVERIFY(!game.Matches());
        QVERIFY2(game.Divergence().startsWith("the game was lost at second 2"),
                 qPrintable(game.Divergence()));
    }

    // The picture: a replay drawn from its start shows at chosen moments, pixel for pixel,
    // what the player's playground showed at the same moments of the game: the squares, the
    // marker, god mode's text, the colour flash, a new ball, and the last picture before the
    // loss.
    void theReplayShowsWhatThePlayerSaw() {
        struct Shot {
            std::int64_t ms; // since the game started
            QString what;
            QImage picture;
        };
        QList<Shot> shots;
        QImage lostLive;
        TReplay replay;
        {
            PlaygroundFixture playground(29);
            TForm1 *form = playground.form;
            MessageBoxCatcher messages;
            messages.whileOpen = [&] { lostLive = form->Canvas->Image().copy(); };
            std::int64_t now = 0;
            const auto wait = [&](int ms) {
                SchedulerTesting::AdvanceTime(ms);
                now += ms;
            };
            // What shows once the events of a moment have reached the playground; the next
            // event comes a millisecond later, so that a replay stopped at the moment has
            // seen the same ones.
            const auto shoot = [&](const QString &what) {
                shots.append({now, what, form->Canvas->Image().copy()});
                wait(1);
            };
            QTest::keyClick(form, 'g');
            ClickPlayground(form);
            wait(1000);
            shoot("god mode's text and the squares");
            movePointer(form, {100, 150});
            wait(499);
            shoot("the marker moved");
            QTest::keyClick(form, 'c');
            wait(1000);
            shoot("the colour flash");
            for (int ms = 0; ms < 300; ++ms) {
                movePointer(form, {150 + ms % 90, 200 + (ms * 7) % 60});
                wait(1);
            }
            shoot("the flash and a restless marker");
            wait(2400);
            shoot("a new ball at the fifth second");
            movePointer(form, {191, 244});
            wait(150);
            shoot("the marker back in the middle");
            QTest::keyClick(form, 'c');
            QTest::keyClick(form, 'g');
            shoot("god mode and the flash off: wiped");
            // A square may find the pointer first; else leaving ends the game.
            if (playground.form) LeavePlaygroundTo(form, {-30, 100});
            wait(40);
            QCOMPARE(messages.seen.size(), 1);
            replay = *PlayerOutside().LastReplay();
        }
        QVERIFY(!lostLive.isNull());
        QCOMPARE(replay.Result.Seconds, 5);
        QCOMPARE(replay.Result.Objects, 6);

        TResimulation game(ParseReplay(FormatReplay(replay)).replay);
        game.SetDrawing(true);
        QImage lostReplayed;
        game.OnMessage = [&](const String &) {
            lostReplayed = game.Playground()->Canvas->Image().copy();
        };
        QSet<QRgb> colours; // the flash paints squares in many colours
        for (const Shot &shot : shots) {
            game.RunUntil(shot.ms);
            QVERIFY2(!game.Ended(), qPrintable(shot.what));
            const QImage replayed = game.Playground()->Canvas->Image();
            QVERIFY2(replayed == shot.picture,
                     qPrintable(QString("at %1 ms, %2: %3")
                                    .arg(shot.ms)
                                    .arg(shot.what)
                                    .arg(SurfaceDifferences(replayed, shot.picture))));
            for (int y = 0; y < replayed.height(); y += 3)
                for (int x = 0; x < replayed.width(); x += 3)
                    colours.insert(replayed.pixel(x, y));
        }
        game.RunToEnd();
        QVERIFY2(game.Matches(), qPrintable(game.Divergence()));
        QVERIFY(!lostReplayed.isNull());
        QVERIFY2(lostReplayed == lostLive,
                 qPrintable("at the loss: " + SurfaceDifferences(lostReplayed, lostLive)));
        // The pictures are the game's, not empty ones that would be equal anyway.
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
        QVERIFY(shots[0].picture != shots[1].picture);
    }

    // A re-simulation in steps of virtual time stops where it is told and ends the same.
    void aGameReplaysInSteps() {
        const Played played =
            play({key('g'), click(), sweep(1500), wait(2000), key('g'), leave()}, 5);
        TResimulation game(played.replay);
        std::int64_t last = -1;
        for (std::int64_t ms = 0; !game.Ended(); ms += 33) {
            game.RunUntil(ms);
            QVERIFY(game.Now() <= ms);
            QVERIFY(game.Now() >= last);
            last = game.Now();
            QVERIFY(ms < 100'000);
        }
        QVERIFY2(game.Matches(), qPrintable(game.Divergence()));
        QCOMPARE(game.Seconds(), played.replay.Result.Seconds);
    }

    // What the player's session holds stays as it was around a re-simulation.
    void aReplayLeavesThePlayersGameAlone() {
        const Played played = play({click(), wait(1500), leave()}, 3);
        GameState.GodMode = true;
        GameState.MarkerX = 77;
        RandSeed(99);
        const TRandomState random = RandomState();
        const int armed = SchedulerTesting::ArmedTimers();
        {
            TResimulation game(played.replay);
            game.RunUntil(700);
            QCOMPARE(GameState.BallCount, 0);
            QVERIFY(GameState.GodMode);
            QCOMPARE(GameState.MarkerX, 77);
            QCOMPARE(RandomState(), random);
            QCOMPARE(SchedulerTesting::ArmedTimers(), armed);
            game.RunToEnd();
            QVERIFY(game.Matches());
        }
        QCOMPARE(RandomState(), random);
        QCOMPARE(SchedulerTesting::ArmedTimers(), armed);
        GameState = TGameState{};
    }

    void aReplayClaimingAnotherGameFails_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("second");
        QTest::newRow("a longer game claimed") << 0 << 4;
        QTest::newRow("another seed") << 1 << 1;
        QTest::newRow("a hash changed") << 2 << 2;
        QTest::newRow("the leave taken out") << 3 << 4;
    }
    void aReplayClaimingAnotherGameFails() {
        QFETCH(int, edit);
        QFETCH(int, second);
        const Played played = play({key('g'), click(), wait(3500), key('g'), leave()}, 8);
        TReplay forged = played.replay;
        QCOMPARE(forged.Result.Seconds, 3);
        switch (edit) {
        case 0: // two seconds more, with hashes for them
            forged.Result.Seconds += 2;
            forged.Result.Ticks += 2 * 51 * forged.Result.Objects;
            forged.SecondHashes << 1 << 2;
            break;
        case 1:
            forged.Seed ^= 1;
            break;
        case 2:
            forged.SecondHashes[1] ^= 1;
            break;
        case 3: { // the same game without its events: the pointer never leaves
            TReplayBuilder builder(forged.Start);
            TPointerChanges changes(forged);
            TPointerChange p;
            while (changes.Next(p))
                builder.AddPointerChange(p);
            for (std::uint64_t h : forged.SecondHashes)
                builder.AddSecondHash(h);
            forged = builder.Finish(forged.Seed, forged.Result);
            break;
        }
        }
        const TReplayFile file = ParseReplay(FormatReplay(forged));
        QCOMPARE(file.kind, TReplayFile::Usable);
        TResimulation game(file.replay);
        game.RunToEnd();
        QVERIFY(!game.Matches());
        QCOMPARE(game.DivergedAt(), second);
        QVERIFY(!game.Divergence().isEmpty());
    }

    // Real recordings damaged thousands of ways: refused, or re-simulated to an end in
    // bounded time; a forged one never passes.
    void damagedRecordingsAreRefusedOrCaught() {
        const QList<QByteArray> files = {
            FormatReplay(play({click(), sweep(1200), wait(1000), leave()}, 21).replay),
            FormatReplay(play({key('c'), click(), wait(5200), closeFrame()}, 22).replay),
            FormatReplay(
                play({key('g'), click(), seconds(12), tickBall(4), key('g'), leave()}, 23).replay)};
        int refused = 0, caught = 0, matched = 0;
        for (std::uint64_t seed = 1; seed <= 600; ++seed) {
            ReplayMutator mutator(seed);
            const ReplayMutator::Mutant m = mutator.Mutate(files[qsizetype(seed % 3)]);
            const QString where = QString("seed %1: %2").arg(seed).arg(m.how);
            const TReplayFile file = ParseReplay(m.bytes);
            if (file.kind != TReplayFile::Usable) {
                ++refused;
                continue;
            }
            QVERIFY2(!m.mustBeRefused, qPrintable(where));
            TResimulation game(file.replay);
            game.RunToEnd();
            QVERIFY2(game.Ended(), qPrintable(where));
            QVERIFY2(!(m.forged && game.Matches()), qPrintable(where));
            ++(game.Matches() ? matched : caught);
        }
        qInfo("%d refused, %d re-simulated and caught, %d re-simulated whole", refused, caught,
              matched);
        QVERIFY(refused > 300 && caught > 50);
    }
};

QTEST_MAIN(ReplaysTest)
#include "tst_replays.moc"
