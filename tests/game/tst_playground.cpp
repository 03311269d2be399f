// The playground's game flow through its real window events: starting, the clock,
// losing by touch and by leaving (also by god mode switched off with the pointer out), keys,
// the pointer marker, and the table's capacity.
#include "TestSupport.h"

#include "Effects.h"

#include <QEnterEvent>

#include <QPointer>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString kIdleCaption = "Click on Playground to start !";
} // namespace

class PlaygroundTest : public StrictTest {
    Q_OBJECT

  private slots:
    void startsIdle() {
        PlaygroundFixture playground;
        QCOMPARE(playground.form->windowTitle(), kIdleCaption);
        QCOMPARE(QSize(playground.form->ClientWidth(), playground.form->ClientHeight()),
                 QSize(382, 489));
        QCOMPARE(playground.form->size(), QSize(382, 489));
        QCOMPARE(playground.form->Color(), clSilver);
        QCOMPARE(playground.form->cursor().shape(), Qt::CrossCursor);
        QVERIFY(!playground.form->Zeit->Enabled());
        QCOMPARE(GameState.BallCount, 0);
    }

    void clickStartsOneGame() {
        PlaygroundFixture playground;
        GameState.HitPending = true; // left over from an earlier game
        ClickPlayground(playground.form);
        QCOMPARE(GameState.BallCount, 5);
        QVERIFY(!GameState.HitPending);
        QVERIFY(playground.form->Zeit->Enabled());
        QCOMPARE(playground.form->windowTitle(), kIdleCaption); // until the first second
        const QList<TKugel *> balls = CurrentBalls();
        for (TKugel *ball : balls)
            QVERIFY(ball->MoveTimer && ball->MoveTimer->Enabled());

        ClickPlayground(playground.form);
        DoubleClickPlayground(playground.form);
        QCOMPARE(CurrentBalls(), balls);
    }

    void doubleClickOnIdlePlaygroundStartsOneGame() {
        PlaygroundFixture playground;
        int clicks = 0, doubleClicks = 0;
        QObject::connect(playground.form, &TForm::OnClick, [&] { ++clicks; });
        QObject::connect(playground.form, &TForm::OnDblClick, [&] { ++doubleClicks; });
        DoubleClickPlayground(playground.form);
        QCOMPARE(clicks, 1); // the release that ends the pair is no click of its own
        QCOMPARE(doubleClicks, 1);
        QCOMPARE(GameState.BallCount, 5);
    }

    void clockCountsAndAddsBalls_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 1 << "Time: 1sec Objects: 5";
        QTest::newRow("4") << 4 << "Time: 4sec Objects: 5";
        QTest::newRow("5") << 5 << "Time: 5sec Objects: 6";
        QTest::newRow("10") << 10 << "Time: 10sec Objects: 7";
    }
    void clockCountsAndAddsBalls() {
        QFETCH(int, seconds);
        QFETCH(QString, caption);
        PlaygroundFixture playground;
        GameState.GodMode = true; // nothing ends this game
        ClickPlayground(playground.form);
        SchedulerTesting::AdvanceTime(seconds * 1000);
        QCOMPARE(playground.form->windowTitle(), caption);
        QCOMPARE(GameState.Seconds, seconds);
        QCOMPARE(GameState.BallCount, 5 + seconds / 5);
        for (TKugel *ball : CurrentBalls())
            QVERIFY(ball->MoveTimer->Enabled());
    }

    void touchStopsEveryBallAndLosesOnce() {
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        int stoppedWhileOpen = 0;
        messages.whileOpen = [&] {
            // The other balls go on ticking inside the message, and each stops itself at its
            // first tick there.
            SchedulerTesting::AdvanceTime(20);
            for (int i = 1; i < 5; ++i)
                stoppedWhileOpen += GameState.Balls[std::size_t(i)]->MoveTimer->Enabled() ? 0 : 1;
        };
        GameState.GodMode = true;
        ClickPlayground(playground.form);
        SchedulerTesting::AdvanceTime(3000);
        GameState.GodMode = false;
        const QList<TKugel *> balls = CurrentBalls();

        MoveOntoPointer(GameState.Balls[0]);
        Tick(balls[0]);
        QVERIFY(GameState.HitPending);
        QVERIFY(messages.seen.isEmpty());
        Tick(balls[0]); // stops, and reports the loss

        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].title, QString("Mor-Vane"));
        QCOMPARE(messages.seen[0].text, QString("You managed it for 3sec ..."));
        QCOMPARE(stoppedWhileOpen, 4);
        QCOMPARE(GameState.BallCount, 0);
        QCOMPARE(GameState.Seconds, 0);
        QVERIFY(GameState.HitPending); // until the next game
        QVERIFY(!playground.form->Zeit->Enabled());
        QVERIFY(!playground.form->isVisible());
        for (TKugel *ball : balls) {
            QVERIFY(!ball->MoveTimer->Enabled());
            QCOMPARE(QPoint(ball->vx, ball->vy), QPoint(0, 0));
        }
        SchedulerTesting::AdvanceTime(1000);
        QCOMPARE(messages.seen.size(), 1);
    }

    void lossBeforeTheFirstSecond() {
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        ClickPlayground(playground.form);
        MoveOntoPointer(GameState.Balls[2]);
        SchedulerTesting::AdvanceTime(100);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, QString("You managed it for 0sec ..."));
    }

    void leavingThePlayground_data() {
        QTest::addColumn<bool>("godMode");
        QTest::addColumn<bool>("lost");
        QTest::newRow("counts as a touch") << false << true;
        QTest::newRow("is allowed in god mode") << true << false;
    }
    void leavingThePlayground() {
        QFETCH(bool, godMode);
        QFETCH(bool, lost);
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        GameState.GodMode = godMode;
        ClickPlayground(playground.form);
        LeavePlaygroundTo(playground.form, {-40, 100}); // straight out, with no move in between
        QCOMPARE(GameState.HitPending, lost);
        SchedulerTesting::AdvanceTime(40);
        QCOMPARE(messages.seen.size(), lost ? 1 : 0);
        QCOMPARE(GameState.BallCount, lost ? 0 : 5);
    }

    // While a button is held the window system keeps the pointer's events to the playground
    // after the pointer has gone, and tells of the leave only once the button is released.
    // The first event outside loses the game, with the button still down, as the leave does
    // without a button; nothing is drawn for the pointer outside, and the leave that follows
    // the release loses nothing more: one message, one result.
    void leavingWithAButtonHeld_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("outside");
        QTest::addColumn<QPoint>("edge"); // the playground's pixel nearest to it
        QTest::addColumn<bool>("godMode");
        QTest::newRow("left, over the right edge")
            << Qt::LeftButton << QPoint(390, 100) << QPoint(381, 100) << false;
        QTest::newRow("right, through the top")
            << Qt::RightButton << QPoint(100, -8) << QPoint(100, 0) << false;
        QTest::newRow("middle, far out to the left")
            << Qt::MiddleButton << QPoint(-150, 300) << QPoint(0, 300) << false;
        QTest::newRow("left, just below")
            << Qt::LeftButton << QPoint(200, 489) << QPoint(200, 488) << false;
        QTest::newRow("none, as the window system tells")
            << Qt::NoButton << QPoint(390, 100) << QPoint(381, 100) << false;
        QTest::newRow("left, in god mode")
            << Qt::LeftButton << QPoint(390, 100) << QPoint(381, 100) << true;
    }
    void leavingWithAButtonHeld() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, outside);
        QFETCH(QPoint, edge);
        QFETCH(bool, godMode);
        const DataHome home;
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        TForm1 *form = playground.form;
        int leaves = 0;
        QObject::connect(form, &TForm::OnMouseLeave, [&] { ++leaves; });
        GameState.GodMode = godMode;
        ClickPlayground(form);
        PassSeconds(form, 2);
        const QPoint inside(150, 200);
        QTest::mouseMove(form, inside);
        bool held = false;
        const auto release = [&] {
            if (std::exchange(held, false)) QTest::mouseRelease(form, button, {}, outside);
        };
        const auto releaseIfFailed = qScopeGuard(release); // no button stays down for the next test
        MovePointerTo(form, outside);
        if (button == Qt::NoButton) {
            SendLeave(form);
        } else {
            QTest::mousePress(form, button, {}, inside);
            held = true;
            QTest::mouseMove(form, outside);
            QTest::mouseMove(form, 2 * outside - edge); // further out
        }
        QCOMPARE(GameState.HitPending, !godMode);
        QCOMPARE(leaves, 1);
        QCOMPARE(QPoint(GameState.MarkerX, GameState.MarkerY), inside);
        QCOMPARE(form->Canvas->Pixel(inside.x(), inside.y()), clRed);
        QCOMPARE(form->Canvas->Pixel(edge.x(), edge.y()), clSilver);

        // The player lets go, with the message open unless god mode keeps the game going; then
        // the window system tells of the leave.
        const auto letGo = [&] {
            release();
            SendLeave(form);
        };
        if (godMode) {
            SchedulerTesting::AdvanceTime(40);
            letGo();
        } else {
            messages.whileOpen = letGo;
        }
        SchedulerTesting::AdvanceTime(40);
        QCOMPARE(leaves, 1);
        QCOMPARE(messages.seen.size(), godMode ? 0 : 1);
        QCOMPARE(GameState.BallCount, godMode ? 5 : 0);
        SchedulerTesting::AdvanceTime(1000);
        QCOMPARE(messages.seen.size(), godMode ? 0 : 1);
        if (!godMode) QCOMPARE(messages.seen[0].text, QString("You managed it for 2sec ..."));
        QCOMPARE(SecondsOf(ReadBestTimes(home.File()).entries),
                 godMode ? QList<int>{} : QList<int>{2});
    }

    // Out of god mode the pointer belongs on the playground, whichever comes first: god mode
    // switched off while the pointer is out loses the game as leaving would, and counts as a
    // loss by leaving; once the pointer is back (a move, its coming in, a click), god mode
    // goes off and the game plays on. The steps: g, a click, the pointer leaving, a move back
    // in, the pointer coming in with no move (as on Wayland).
    void godModeOffWithThePointerOutside_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("lost");
        using L = QStringList;
        QTest::newRow("out, then g off") << L{"g", "click", "leave", "g"} << true;
        QTest::newRow("g on mid-game, out, then off") << L{"click", "g", "leave", "g"} << true;
        QTest::newRow("g off and on again while out") << L{"g", "click", "leave", "g", "g"} << true;
        QTest::newRow("back, out again, then g off")
            << L{"g", "click", "leave", "move", "leave", "g"} << true;
        QTest::newRow("back by a move, then g off")
            << L{"g", "click", "leave", "move", "g"} << false;
        QTest::newRow("back by coming in, then g off")
            << L{"g", "click", "leave", "enter", "g"} << false;
        QTest::newRow("back by a click, then g off")
            << L{"g", "click", "leave", "click", "g"} << false;
        QTest::newRow("never out") << L{"g", "click", "g"} << false;
        QTest::newRow("g off while out before the game, forgotten by it")
            << L{"g", "leave", "g", "move", "click"} << false;
    }
    void godModeOffWithThePointerOutside() {
        QFETCH(QStringList, steps);
        QFETCH(bool, lost);
        const DataHome home;
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        SoundRecorder sounds;
        TForm1 *form = playground.form;
        const QPoint back(100, 420); // away from where a ball could catch it in a few ticks
        for (const QString &step : steps) {
            if (step == "g") QTest::keyClick(form, 'g');
            if (step == "click") ClickPlayground(form, back);
            if (step == "leave") LeavePlaygroundTo(form, {-40, 100});
            if (step == "move") {
                MovePointerTo(form, back);
                QTest::mouseMove(form, back);
            }
            if (step == "enter") {
                MovePointerTo(form, back);
                QEnterEvent enter(back, back, form->mapToGlobal(back));
                QApplication::sendEvent(form, &enter);
            }
        }
        QCOMPARE(GameState.HitPending, lost);
        SchedulerTesting::AdvanceTime(40);
        QCOMPARE(messages.seen.size(), lost ? 1 : 0);
        QCOMPARE(GameState.BallCount, lost ? 0 : 5);
        if (lost) QCOMPARE(sounds.Played().last(), Effect::LostByLeaving);
        // God mode was on in the game: it never counts.
        QCOMPARE(BestTimes.Recorded(), 0);
        QCOMPARE(ReadBestTimes(home.File()).kind, TBestTimesFile::Missing);
    }

    void leavingWhileIdleIsForgottenByTheNextGame() {
        PlaygroundFixture playground;
        LeavePlaygroundTo(playground.form, {500, 100});
        QVERIFY(GameState.HitPending);
        playground.PointTo(191, 244);
        ClickPlayground(playground.form);
        QVERIFY(!GameState.HitPending);
        SchedulerTesting::AdvanceTime(100);
        QCOMPARE(GameState.BallCount, 5);
    }

    void touchJustBeforeANewBallStillLoses() {
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        ClickPlayground(playground.form);
        GameState.Seconds = 4; // the next clock tick adds a ball
        GameState.HitPending = true;
        playground.form->ZeitTimer(playground.form->Zeit);
        QCOMPARE(GameState.BallCount, 6);
        QVERIFY(GameState.HitPending);
        Tick(GameState.Balls[5]);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, QString("You managed it for 5sec ..."));
    }

    void keys_data() {
        QTest::addColumn<char>("key");
        QTest::addColumn<bool>("godMode");
        QTest::addColumn<bool>("randomColours");
        QTest::newRow("g") << 'g' << true << false;
        QTest::newRow("c") << 'c' << false << true;
        QTest::newRow("G") << 'G' << false << false;
        QTest::newRow("C") << 'C' << false << false;
        QTest::newRow("x") << 'x' << false << false;
        QTest::newRow("space") << ' ' << false << false;
    }
    void keys() {
        QFETCH(char, key);
        QFETCH(bool, godMode);
        QFETCH(bool, randomColours);
        PlaygroundFixture playground;
        TCanvas *c = playground.form->Canvas;
        c->Pen.Color = clBlack;
        c->Brush.Color = clLime;
        c->Rectangle(0, 0, 382, 489);

        QTest::keyClick(playground.form, key);
        QCOMPARE(GameState.GodMode, godMode);
        QCOMPARE(GameState.RandomColours, randomColours);
        QCOMPARE(c->Pixel(191, 244), clSilver); // every key repaints
        QCOMPARE(c->Pixel(0, 0), clSilver);

        QTest::keyClick(playground.form, key); // and toggles back
        QVERIFY(!GameState.GodMode && !GameState.RandomColours);
    }

    // Escape before the game starts goes back to the menu; in a game no key ends it, not
    // Escape nor the menu's shortcuts.
    void keysThatCouldEndAGame_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape, idle") << int(Qt::Key_Escape) << 0 << false << true;
        QTest::newRow("Escape, playing") << int(Qt::Key_Escape) << 0 << true << false;
        QTest::newRow("Return, idle") << int(Qt::Key_Return) << 0 << false << false;
        for (const bool playing : {false, true}) {
            const char *const when = playing ? "playing" : "idle";
            QTest::addRow("Ctrl+Q, %s", when)
                << int(Qt::Key_Q) << int(Qt::ControlModifier) << playing << false;
            QTest::addRow("Ctrl+N, %s", when)
                << int(Qt::Key_N) << int(Qt::ControlModifier) << playing << false;
        }
        QTest::newRow("Return, playing") << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("space, playing") << int(Qt::Key_Space) << 0 << true << false;
    }
    void keysThatCouldEndAGame() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, playing);
        QFETCH(bool, closes);
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        if (playing) ClickPlayground(playground.form);
        QTest::keyClick(playground.form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(!playground.form->isVisible(), closes);
        QCOMPARE(GameState.BallCount, playing ? 5 : 0);
        QCOMPARE(playground.form->Zeit->Enabled(), playing);
        QVERIFY(messages.seen.isEmpty());
    }

    void godModeTextGoesWithTheKey() {
        PlaygroundFixture playground;
        ClickPlayground(playground.form);
        QTest::keyClick(playground.form, 'g');
        SchedulerTesting::AdvanceTime(20);
        QCOMPARE(playground.form->Canvas->Pixel(10, 10), clRed);
        QTest::keyClick(playground.form, 'g');
        QCOMPARE(playground.form->Canvas->Pixel(10, 10), clSilver);
    }

    void markerFollowsThePointer() {
        PlaygroundFixture playground;
        TCanvas *c = playground.form->Canvas;
        QTest::mouseMove(playground.form, {60, 70});
        QCOMPARE(QPoint(GameState.MarkerX, GameState.MarkerY), QPoint(60, 70));
        QCOMPARE(c->Pixel(60, 70), clRed);
        QCOMPARE(c->Pixel(46, 70), clRed);
        QCOMPARE(c->Pixel(44, 70), clSilver);

        QTest::mouseMove(playground.form, {200, 300});
        QCOMPARE(c->Pixel(60, 70), clSilver);
        QCOMPARE(c->Pixel(200, 300), clRed);
    }

    // On Wayland the window is told where the pointer came in, and of no move until it moves.
    void markerShowsAsThePointerComesIn() {
        PlaygroundFixture playground;
        const QPoint in(100, 120);
        QEnterEvent enter(in, in, playground.form->mapToGlobal(in));
        QApplication::sendEvent(playground.form, &enter);
        QCOMPARE(QPoint(GameState.MarkerX, GameState.MarkerY), in);
        QCOMPARE(playground.form->Canvas->Pixel(in.x(), in.y()), clRed);
    }

    void fullTableAddsNoMoreBalls() {
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        GameState.GodMode = true;
        ClickPlayground(playground.form);
        GameState.Seconds = 100000; // every clock tick now wants a new ball
        while (GameState.BallCount < TGameState::Capacity)
            playground.form->ZeitTimer(playground.form->Zeit);
        playground.form->ZeitTimer(playground.form->Zeit);
        QCOMPARE(GameState.BallCount, 3001);
        QCOMPARE(GameState.Seconds, 100000 + 3001 - 5 + 1); // nothing past the table overwrote it
        QCOMPARE(playground.form->windowTitle(),
                 QString("Time: %1sec Objects: 3001").arg(GameState.Seconds));
        QVERIFY(playground.form->Zeit->Enabled());

        // The full game keeps running on its own timers: every ball moves, the clock counts.
        SchedulerTesting::AdvanceTime(2000);
        QCOMPARE(GameState.BallCount, 3001);
        QCOMPARE(GameState.Seconds, 100000 + 3001 - 5 + 1 + 2);
        QCOMPARE(TKugel::Alive(), 3001);
        QCOMPARE(SchedulerTesting::ArmedTimers(), 3001 + 1);
        QVERIFY(messages.seen.isEmpty());

        // And it is lost like any other, releasing all its balls.
        GameState.GodMode = false;
        GameState.HitPending = true;
        SchedulerTesting::AdvanceTime(20);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(GameState.BallCount, 0);
        QCOMPARE(SchedulerTesting::ArmedTimers(), 0);
        ReleaseDeferred();
        QCOMPARE(TKugel::Alive(), 0);
    }

    // The player closes the playground through its frame in the middle of a game.
    void closingEndsTheGameSilently() {
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        GameState.GodMode = true;
        ClickPlayground(playground.form);
        SchedulerTesting::AdvanceTime(6000);
        QList<QPointer<TKugel>> balls;
        for (TKugel *ball : CurrentBalls())
            balls.append(ball);
        QCOMPARE(balls.size(), 6);

        QVERIFY(playground.form->close());
        QCOMPARE(GameState.BallCount, 0);
        QCOMPARE(GameState.Seconds, 0);
        QVERIFY(!playground.form->Zeit->Enabled());
        QCOMPARE(SchedulerTesting::ArmedTimers(), 0); // no ball runs on
        for (const QPointer<TKugel> &ball : balls)
            QCOMPARE(QPoint(ball->vx, ball->vy), QPoint(0, 0));
        QCOMPARE(std::count(GameState.Balls.begin(), GameState.Balls.end(), nullptr),
                 qsizetype(TGameState::Capacity));

        ReleaseDeferred(); // the window and its balls go once control is back in the loop
        QVERIFY(playground.form.isNull());
        QVERIFY(GameState.Form1.isNull());
        for (const QPointer<TKugel> &ball : balls)
            QVERIFY(ball.isNull());
        SchedulerTesting::AdvanceTime(2000);
        QVERIFY(messages.seen.isEmpty());
    }

    // However quickly the message is dismissed, the balls that have not ticked inside it
    // stop with the game; the ball that reported the loss finishes its tick, then all go.
    void lossReleasesEveryBallAfterTheLosingTick_data() {
        QTest::addColumn<int>("millisecondsWhileOpen");
        QTest::newRow("dismissed at once") << 0;
        QTest::newRow("after the other balls stopped") << 40;
    }
    void lossReleasesEveryBallAfterTheLosingTick() {
        QFETCH(int, millisecondsWhileOpen);
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        messages.whileOpen = [&] { SchedulerTesting::AdvanceTime(millisecondsWhileOpen); };
        ClickPlayground(playground.form);
        QList<QPointer<TKugel>> balls;
        for (TKugel *ball : CurrentBalls())
            balls.append(ball);
        GameState.HitPending = true;
        TKugel *loser = balls[3];
        Tick(loser); // stops, reports the loss, and draws once more after the message

        QCOMPARE(messages.seen.size(), 1);
        QVERIFY(!balls[3].isNull()); // still alive: its tick only just returned
        QCOMPARE(playground.form->Canvas->Pixel(loser->x, loser->y), loser->Farbe);
        QCOMPARE(SchedulerTesting::ArmedTimers(), 0);
        QCOMPARE(GameState.Balls[0], nullptr);
        ReleaseDeferred();
        for (const QPointer<TKugel> &ball : balls)
            QVERIFY(ball.isNull());
        QCOMPARE(TKugel::Alive(), 0);
        QVERIFY(playground.form.isNull()); // closed by the loss, and freed
    }

    // Dragged to a monitor of twice the density in the middle of a game, the playground keeps
    // its size in logical pixels, and once the balls have moved the window shows the whole
    // canvas at the new density; and so on the way back.
    void movedToAScreenOfAnotherDensityMidGame() {
        PlaygroundFixture playground;
        TForm1 *form = playground.form;
        GameState.GodMode = true;
        ClickPlayground(form);
        SchedulerTesting::AdvanceTime(2000);
        for (qreal factor : {2.0, 1.0}) {
            QScreen *screen = ScreenScaledBy(factor);
            form->move(screen->geometry().topLeft() + QPoint(60, 40));
            PlaygroundFixture::DeliverEvents();
            QCOMPARE(form->screen(), screen);
            QCOMPARE(form->size(), QSize(382, 489));
            QCOMPARE(form->windowHandle()->size(), QSize(382, 489));
            SchedulerTesting::AdvanceTime(40); // the balls move on the new screen
            // Held still for a moment, so that their last move is shown too.
            for (TKugel *ball : CurrentBalls())
                ball->MoveTimer->SetEnabled(false);
            SchedulerTesting::AdvanceTime(form->FramePeriod() + 1ms);
            QCOMPARE(form->Canvas->Image().size(), QSize(382, 489) * factor);
            const QString difference =
                SurfaceDifferences(WindowSurface(form), form->Canvas->Image());
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            for (TKugel *ball : CurrentBalls())
                ball->MoveTimer->SetEnabled(true);
        }
    }

    // A ball whose playground went without ending the game has nothing left to draw on.
    void ballWithoutPlaygroundStops() {
        PlaygroundFixture playground;
        ClickPlayground(playground.form);
        const QList<TKugel *> balls = CurrentBalls();
        delete playground.form.data();
        QVERIFY(GameState.Form1.isNull());
        Tick(balls[0]);
        QVERIFY(!balls[0]->MoveTimer->Enabled());
        SchedulerTesting::AdvanceTime(20);
        QCOMPARE(SchedulerTesting::ArmedTimers(), 0);
    }
};

MORVANE_TEST_MAIN_ON_SCALED_SCREENS(PlaygroundTest, 1, 2)
#include "tst_playground.moc"
