// The effects a game asks for, recorded in place of a sound device: each at the moment its
// rule fires, once, and nothing else; and the game plays the same whether sound is on or off.
#include "Effects.h"
#include "TestSupport.h"

#include <QTest>

namespace {
const QString kStart = Effect::GameStart;
const QString kBall = Effect::NewBall;
const QString kTouch = Effect::LostByTouch;
const QString kLeft = Effect::LostByLeaving;

QStringList repeated(const QString &effect, int times) {
    QStringList list;
    for (int i = 0; i < times; ++i)
        list.append(effect);
    return list;
}

// Where every ball of the running game stands.
QList<QPoint> ballPlaces() {
    QList<QPoint> places;
    for (TKugel *ball : CurrentBalls())
        places.append({ball->x, ball->y});
    return places;
}
} // namespace

class GameSoundsTest : public StrictTest {
    Q_OBJECT

  private slots:
    // A game of some seconds lost one way or the other: the start, a new square at every
    // fifth second as it joins, the loss as it happens (before its message shows), and
    // nothing while the message is open and the other squares stop, nor after.
    void eachEffectOnceAtItsEvent_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("how");
        for (int seconds : {0, 4, 5, 12})
            for (const char *how : {"touch", "leaving"})
                QTest::addRow("%s after %ds", how, seconds) << seconds << QString(how);
    }
    void eachEffectOnceAtItsEvent() {
        QFETCH(int, seconds);
        QFETCH(QString, how);
        PlaygroundFixture playground;
        SoundRecorder sound;
        MessageBoxCatcher messages;
        QStringList whileOpen;
        messages.whileOpen = [&] {
            whileOpen = sound.Played();
            SchedulerTesting::AdvanceTime(100); // the other squares stop themselves
        };

        ClickPlayground(playground.form);
        QCOMPARE(sound.Played(), QStringList{kStart});
        for (int second = 1; second <= seconds; ++second) {
            PassSeconds(playground.form, 1);
            QCOMPARE(sound.Played(), QStringList{kStart} + repeated(kBall, second / 5));
        }
        const QStringList beforeLoss = sound.Played();
        if (how == "touch")
            LoseByTouch(GameState.Balls[0]);
        else
            LoseByLeaving(playground.form);
        QCOMPARE(messages.seen.size(), 1);
        const QStringList expected = beforeLoss + QStringList{how == "touch" ? kTouch : kLeft};
        QCOMPARE(whileOpen, expected);
        SchedulerTesting::AdvanceTime(1000);
        QCOMPARE(sound.Played(), expected);
    }

    // Clicks on a running game, a double click, and the keys and modes that change nothing
    // a player should hear: only the start and the squares joining.
    void nothingElseSounds() {
        PlaygroundFixture playground;
        SoundRecorder sound;
        MessageBoxCatcher messages;
        DoubleClickPlayground(playground.form);
        ClickPlayground(playground.form);
        for (char key : {'g', 'c', 'x', 'G', ' '})
            QTest::keyClick(playground.form, key);
        QVERIFY(GameState.GodMode);
        LeavePlaygroundTo(playground.form, {-40, 100}); // allowed in god mode
        SchedulerTesting::AdvanceTime(11'000);
        QVERIFY(messages.seen.isEmpty());
        QCOMPARE(sound.Played(), (QStringList{kStart, kBall, kBall}));
    }

    // Closing the playground mid-game ends it without a word, and without a sound.
    void closingMidGameIsSilent() {
        PlaygroundFixture playground;
        SoundRecorder sound;
        ClickPlayground(playground.form);
        PassSeconds(playground.form, 2);
        QVERIFY(playground.form->close());
        SchedulerTesting::AdvanceTime(1000);
        QCOMPARE(sound.Played(), QStringList{kStart});
    }

    // Leaving an idle playground is forgotten by the next game, and so is its sound: that
    // game, lost by a touch, sounds like one.
    void theLossSoundsAsItWasLost_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("loss");
        QTest::newRow("left while idle, then touched") << "leave idle, touch" << kTouch;
        QTest::newRow("touched, then left before the next tick") << "touch, leave" << kTouch;
        QTest::newRow("left in god mode, then touched") << "god leave, touch" << kTouch;
    }
    void theLossSoundsAsItWasLost() {
        QFETCH(QString, script);
        QFETCH(QString, loss);
        PlaygroundFixture playground;
        SoundRecorder sound;
        MessageBoxCatcher messages;
        if (script == "leave idle, touch") {
            LeavePlaygroundTo(playground.form, {500, 100});
            playground.PointTo(191, 244);
        }
        ClickPlayground(playground.form);
        if (script == "god leave, touch") {
            QTest::keyClick(playground.form, 'g');
            LeavePlaygroundTo(playground.form, {-40, 100});
            playground.PointTo(191, 244);
            QTest::mouseMove(playground.form, {191, 244}); // back, and the playground hears of it
            QTest::keyClick(playground.form, 'g');
        }
        MoveOntoPointer(GameState.Balls[1]);
        if (script == "touch, leave") {
            Tick(GameState.Balls[1]); // the touch, seen; the loss waits for the next tick
            SendLeave(playground.form);
        }
        SchedulerTesting::AdvanceTime(40);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(sound.Played(), (QStringList{kStart, loss}));
    }

    // A full table takes no more squares, and none is heard joining.
    void fullTableAddsNoSound() {
        PlaygroundFixture playground;
        SoundRecorder sound;
        GameState.GodMode = true;
        ClickPlayground(playground.form);
        GameState.Seconds = 100000; // every clock tick now wants a new square
        while (GameState.BallCount < TGameState::Capacity)
            playground.form->ZeitTimer(playground.form->Zeit);
        sound.Clear();
        PassSeconds(playground.form, 3);
        QCOMPARE(GameState.BallCount, TGameState::Capacity);
        QCOMPARE(sound.Played(), QStringList());
    }

    // Sound is an output only: the same game, seeded alike, plays out the same muted or not,
    // and a muted game asks the output for nothing.
    void soundChangesNothingInTheGame() {
        QList<QPoint> places[2];
        QStringList played[2];
        for (bool muted : {false, true}) {
            PlaygroundFixture playground(7);
            SoundRecorder sound;
            MessageBoxCatcher messages;
            Sound.SetMuted(muted);
            GameState.GodMode = true;
            ClickPlayground(playground.form);
            SchedulerTesting::AdvanceTime(6'020);
            places[muted] = ballPlaces();
            GameState.GodMode = false;
            LoseByLeaving(playground.form);
            QCOMPARE(messages.seen.size(), 1);
            played[muted] = sound.Played();
        }
        QCOMPARE(places[0].size(), 6);
        QCOMPARE(places[1], places[0]);
        QCOMPARE(played[0], (QStringList{kStart, kBall, kLeft}));
        QCOMPARE(played[1], QStringList());
    }
};

MORVANE_TEST_MAIN_ON_SCALED_SCREENS(GameSoundsTest, 1)
#include "tst_game_sounds.moc"
