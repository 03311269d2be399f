// A ball on its own: the pointer test, walls and corners, placement away from the
// pointer, and what it leaves on the canvas.
#include "Random.h"
#include "TestSupport.h"

#include <QTest>

// Checks one ball against a playground of 382 x 489 pixels. Table-driven cases feed positions,
// speeds and radii into the hit test and into Tick, and compare exact results; the others check
// random placement over many seeds and read back canvas pixels. Ball and pointer share the global
// GameState, so a case builds its PlaygroundFixture before it sets flags or makes a ball.
// Positions are centres, and a ball covers its radius to each side.
class BallTest : public StrictTest {
    Q_OBJECT

  private slots:
    void pointerHitTest_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("hit");
        // Pointer at (100, 100): a hit is any overlap of the ball's square with the open
        // catch square 85 < p < 115.
        QTest::newRow("centre on the pointer") << 100 << 100 << 14 << true;
        QTest::newRow("upper-left corner inside") << 120 << 120 << 10 << true;
        QTest::newRow("lower-right corner inside") << 85 << 100 << 10 << true;
        QTest::newRow("centre on the catch boundary") << 115 << 100 << 10 << true;
        // The square spans 81 to 119 across and 99 to 137 down, so its corners and its centre all
        // lie outside the catch square. A test of corners alone would miss this hit.
        QTest::newRow("square covers the area below the pointer") << 100 << 118 << 19 << true;
        QTest::newRow("only the lower-left corner inside") << 120 << 80 << 10 << true;
        // 125 - 10 = 115 is the open end of the catch square, so touching is no hit. Below, 134 -
        // 19 = 115 misses too, while 133 - 19 = 114 hits.
        QTest::newRow("edges touching on the right") << 125 << 100 << 10 << false;
        QTest::newRow("edges touching below") << 100 << 134 << 19 << false;
        QTest::newRow("one pixel of overlap below") << 100 << 133 << 19 << true;
        QTest::newRow("edges touching up and left") << 75 << 75 << 10 << false;
        QTest::newRow("far away") << 300 << 400 << 19 << false;
    }
    void pointerHitTest() {
        PlaygroundFixture playground;
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, radius);
        QFETCH(bool, hit);
        TKugel ball;
        ball.x = x;
        ball.y = y;
        ball.radius = std::int8_t(radius);
        // Written straight into GameState after the ball is made, so the result rests on these
        // numbers and not on where the cursor is.
        GameState.PointerX = 100;
        GameState.PointerY = 100;
        QCOMPARE(ball.PointerHitTest(), hit);
    }

    void pointerPositionIsInClientCoordinates() {
        PlaygroundFixture playground;
        for (QPoint p : {QPoint(0, 0), QPoint(37, 412), QPoint(381, 488)}) {
            playground.PointTo(p.x(), p.y());
            PointerPosition();
            QCOMPARE(QPoint(GameState.PointerX, GameState.PointerY), p);
        }
    }

    void walls_data() {
        QTest::addColumn<QList<int>>("start"); // x, y, vx, vy, radius
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<int>>("end"); // x, y, vx, vy
        // The playground is 382 x 489.
        QTest::newRow("free flight") << QList{100, 100, 3, -2, 10} << 1 << QList{103, 98, 3, -2};
        // 2 + 3 = 5 is nearer the wall than the radius, so x becomes 10 and vx changes sign,
        // although the ball was already heading inwards.
        QTest::newRow("left wall, first tick")
            << QList{2, 100, 3, 1, 10} << 1 << QList{10, 101, -3, 1};
        // The reversed speed takes x to 7, which is corrected to 10 again, and the second change
        // of sign sends the ball away for good.
        QTest::newRow("left wall, second tick")
            << QList{2, 100, 3, 1, 10} << 2 << QList{10, 102, 3, 1};
        QTest::newRow("left wall, then away")
            << QList{2, 100, 3, 1, 10} << 3 << QList{13, 103, 3, 1};
        QTest::newRow("top wall") << QList{100, 12, 1, -4, 10} << 1 << QList{101, 10, 1, 4};
        QTest::newRow("right wall") << QList{370, 100, 5, 1, 10} << 1 << QList{372, 101, -5, 1};
        // 477 + 2 + 10 = 489 equals the height and does not bounce; starting at 478 gives 490,
        // which does.
        QTest::newRow("bottom edge exactly on the wall")
            << QList{100, 477, 1, 2, 10} << 1 << QList{101, 479, 1, 2};
        QTest::newRow("bottom wall one pixel further")
            << QList{100, 478, 1, 2, 10} << 1 << QList{101, 479, 1, -2};
        // Both coordinates reach 8 and both speeds turn, but only x is put back to 10.
        QTest::newRow("top-left corner corrects x only")
            << QList{12, 12, -4, -4, 10} << 1 << QList{10, 8, 4, 4};
        // The move gives (375, 482). Only y is put back, to 479, so the right edge stays at 385,
        // beyond the width.
        QTest::newRow("bottom-right corner corrects y only")
            << QList{370, 477, 5, 5, 10} << 1 << QList{375, 479, -5, -5};
    }
    void walls() {
        PlaygroundFixture playground;
        QFETCH(QList<int>, start);
        QFETCH(int, ticks);
        QFETCH(QList<int>, end);
        GameState.GodMode = true; // the pointer plays no part here
        TKugel ball;
        ball.x = start[0];
        ball.y = start[1];
        ball.vx = start[2];
        ball.vy = start[3];
        ball.radius = std::int8_t(start[4]);
        for (int i = 0; i < ticks; ++i)
            Tick(&ball);
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<int>{ball.x, ball.y, ball.vx, ball.vy}), end);
        QVERIFY(!GameState.HitPending);
    }

    void touchRaisesHitPendingUnlessGodMode() {
        for (bool god : {false, true}) {
            PlaygroundFixture playground;
            GameState.GodMode = god;
            TKugel ball;
            ball.x = 150; // the pointer rests at (191, 244); the ball flies into it
            ball.y = 200;
            ball.vx = 5;
            ball.vy = 5;
            ball.radius = 15;
            ball.Start();
            // After three moves the right edge is at 180 and the lower one at 230, past the catch
            // square's 176 and 229, so five ticks are enough.
            for (int i = 0; i < 5 && !GameState.HitPending; ++i)
                Tick(&ball);
            QCOMPARE(GameState.HitPending, !god);
        }
    }

    void placementNeverTouchesThePointer() {
        PlaygroundFixture playground;
        const QList<QPoint> pointers = {{191, 244}, {0, 0}, {15, 15}, {30, 20}, {381, 488}};
        for (QPoint p : pointers) {
            playground.PointTo(p.x(), p.y());
            for (int seed = 1; seed <= 300; ++seed) {
                // Seeding comes before construction because the constructor draws the position,
                // speed, radius and colour; a failing seed can then be repeated.
                RandSeed(std::uint64_t(seed));
                TKugel ball;
                PointerPosition();
                QVERIFY2(!ball.PointerHitTest(), qPrintable(QString("seed %1").arg(seed)));
                QVERIFY(ball.radius >= 10 && ball.radius <= 19);
                QVERIFY(ball.x >= 0 && ball.x < 382 - 2 * ball.radius);
                QVERIFY(ball.y >= 0 && ball.y < 489 - 2 * ball.radius);
                QVERIFY(ball.vx >= 1 && ball.vx <= 5 && ball.vy >= 1 && ball.vy <= 5);
                QVERIFY(ball.Farbe < 9999999u);
            }
        }
    }

    void drawingOutlinesFillsAndErases() {
        PlaygroundFixture playground;
        TCanvas *c = playground.form->Canvas;
        TKugel ball;
        ball.Farbe = 0x00AA55;
        ball.radius = 10;
        ball.x = 100;
        ball.y = 100;
        // Draw erases the square around (xo, yo), so the old position must be set along with the
        // new one.
        ball.xo = 100;
        ball.yo = 100;
        ball.Start();
        ball.Draw();
        // With radius 10 the square covers pixels 90 to 109, outline included; 110 is the first
        // one outside.
        QCOMPARE(c->Pixel(90, 90), clBlack);
        QCOMPARE(c->Pixel(109, 109), clBlack);
        QCOMPARE(c->Pixel(95, 104), 0x00AA55u);
        QCOMPARE(c->Pixel(110, 100), clSilver); // right and bottom edges unpainted
        QCOMPARE(c->Pixel(100, 110), clSilver);

        ball.x = 130;
        ball.Draw();
        QCOMPARE(c->Pixel(95, 104), clSilver); // the old square is gone
        QCOMPARE(c->Pixel(125, 104), 0x00AA55u);

        ball.StopMovement();                    // the clock is idle: stops without a loss
        QCOMPARE(c->Pixel(130, 100), clSilver); // the inscribed circle is wiped...
        QCOMPARE(c->Pixel(120, 90), clBlack);   // ...and the corners stay
        QCOMPARE(ball.vx, 0);
        QVERIFY(!ball.MoveTimer->Enabled());
    }

    void godModeTextAndRandomColours() {
        PlaygroundFixture playground;
        TCanvas *c = playground.form->Canvas;
        TKugel ball;
        ball.xo = ball.x = 200;
        ball.yo = ball.y = 300;
        ball.Draw();
        QCOMPARE(c->Pixel(10, 10), clSilver);
        GameState.GodMode = true;
        ball.Draw();
        QCOMPARE(c->Pixel(10, 10), clRed);

        GameState.RandomColours = true;
        QSet<TColor> fills;
        for (int i = 0; i < 5; ++i) {
            ball.Draw();
            fills.insert(c->Pixel(200, 300));
        }
        // Five draws may repeat one colour, but the ball's own must not appear.
        QVERIFY(fills.size() >= 4);
        QVERIFY(!fills.contains(ball.Farbe));
    }
};

// Supplies main, which runs the private slots; the include after it brings in the meta-object code
// that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(BallTest)
#include "tst_ball.moc"
