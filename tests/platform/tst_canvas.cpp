// Drawing on a form's canvas: the raster rule, outline and fill, text on the brush
// colour, and the wipe to the form's colour; and that drawings reach the window exactly, at
// any scale factor. How fast they reach it is tst_pacing's.
#include "Form.h"

#include "SilverForm.h"
#include "TestSupport.h"

#include <QTest>
#include <functional>

using namespace std::chrono_literals;

namespace {
constexpr qreal kFactors[] = {1, 1.25, 1.5, 2, 3};

// Drawing sequences as the game makes them; frame() lets a frame be shown.
using Frame = std::function<void()>;
struct Sequence {
    const char *name;
    void (*draw)(TCanvas &c, const Frame &frame);
};

void box(TCanvas &c, QRect r, TColor pen, TColor fill) {
    c.Pen.Color = pen;
    c.Brush.Color = fill;
    c.Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}
void ellipse(TCanvas &c, QRect r, TColor colour) {
    c.Pen.Color = colour;
    c.Brush.Color = colour;
    c.Ellipse(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

const Sequence kSequences[] = {
    {"a ball moving",
     [](TCanvas &c, const Frame &frame) {
         QRect old(0, 0, 0, 0);
         for (int step = 0; step < 15; ++step) {
             const QRect now(30 + 3 * step, 12 + 2 * step, 22, 22);
             box(c, old.translated(-11, -11).adjusted(0, 0, 22, 22), clSilver, clSilver);
             box(c, now, clBlack, 0x3366AA);
             old = QRect(now.topLeft() + QPoint(11, 11), QSize(0, 0));
             frame();
         }
     }},
    {"the marker moving",
     [](TCanvas &c, const Frame &frame) {
         QPoint old(0, 0);
         for (QPoint to : {QPoint(20, 20), QPoint(21, 20), QPoint(23, 22), QPoint(50, 40),
                           QPoint(51, 41), QPoint(80, 60), QPoint(79, 61)}) {
             ellipse(c, QRect(old - QPoint(15, 15), QSize(30, 30)), clSilver);
             ellipse(c, QRect(to - QPoint(15, 15), QSize(30, 30)), clRed);
             old = to;
             frame();
         }
     }},
    {"text covered and written again",
     [](TCanvas &c, const Frame &frame) {
         c.Brush.Color = clRed;
         c.TextOut(10, 10, "GodMode enabled ...");
         frame();
         box(c, QRect(30, 12, 15, 18), clBlack, clLime);
         frame();
         c.Brush.Color = clRed;
         c.TextOut(10, 10, "GodMode enabled ...");
         frame();
         c.Clear(clSilver);
         c.Brush.Color = clRed;
         c.TextOut(13, 27, "GodMode enabled ...");
         frame();
     }},
    {"across the edges",
     [](TCanvas &c, const Frame &frame) {
         box(c, QRect(-6, -4, 18, 14), clBlack, clLime);
         ellipse(c, QRect(90, 70, 20, 20), clRed);
         box(c, QRect(-3, 60, 11, 25), clBlack, 0x123456);
         ellipse(c, QRect(85, -5, 20, 17), clRed);
         frame();
         box(c, QRect(-6, -4, 18, 14), clSilver, clSilver);
         ellipse(c, QRect(90, 70, 20, 20), clSilver);
         frame();
     }},
    {"many drawings in one frame",
     [](TCanvas &c, const Frame &frame) {
         for (int i = 0; i < 40; ++i) {
             const QPoint at((i * 37) % 95 - 5, (i * 23) % 75 - 5);
             if (i % 3 == 0)
                 ellipse(c, QRect(at, QSize(13 + i % 7, 11 + i % 5)), i % 2 ? clRed : clSilver);
             else
                 box(c, QRect(at, QSize(9 + i % 11, 12 + i % 4)), clBlack, TColor(0x10203 * i));
         }
         frame();
     }},
    {"a ball stopped",
     [](TCanvas &c, const Frame &frame) {
         box(c, QRect(40, 30, 26, 26), clBlack, 0x00AA55);
         frame();
         ellipse(c, QRect(40, 30, 26, 26), clSilver);
         frame();
         box(c, QRect(40, 30, 26, 26), clBlack, 0x00AA55);
         frame();
     }},
};
} // namespace

class CanvasTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    // A copy takes the source's pixels in the area only, one for one at the same density and
    // scaled at another; what it copied is shown.
    void copyFromAnotherCanvas_data() {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::newRow("1x to 1x") << 1.0 << 1.0;
        QTest::newRow("2x to 2x") << 2.0 << 2.0;
        QTest::newRow("1.5x to 1.5x") << 1.5 << 1.5;
        QTest::newRow("1x to 2x") << 1.0 << 2.0;
    }
    void copyFromAnotherCanvas() {
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        TCanvas source, target;
        source.Resize(40, 30, from, clSilver);
        target.Resize(40, 30, to, clWhite);
        box(source, QRect(2, 3, 20, 15), clBlack, clLime);
        box(source, QRect(25, 20, 10, 8), clBlack, clRed);
        target.TakeDirty();
        const QRegion area(QRect(0, 0, 24, 20));
        target.CopyFrom(source, area);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const TColor expected = area.contains(QPoint(x, y)) ? source.Pixel(x, y) : clWhite;
                if (target.Pixel(x, y) != expected)
                    QFAIL(qPrintable(QString("pixel (%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(target.Pixel(x, y), 0, 16)
                                         .arg(expected, 0, 16)));
            }
        if (from == to) {
            QImage sourcePart = source.Image().copy(QRectF(0, 0, 24 * to, 20 * to).toRect());
            QCOMPARE(target.Image().copy(QRectF(0, 0, 24 * to, 20 * to).toRect()), sourcePart);
        }
        QVERIFY(target.TakeDirty().contains(QRect(0, 0, 24, 20)));
    }

    // A surface made while drawings are discarded (a re-simulation sizes its playground so)
    // holds the form's colour once drawing starts, not whatever memory it was given; that is
    // no wipe of the game's, which a viewer counts.
    void aSurfaceMadeWhileDiscardingStartsBlank() {
        SilverForm form;
        form.Canvas->SetDiscarding(true);
        form.SetClientWidth(1000);
        form.SetClientHeight(900);
        DrawBox(form, {5, 5}, clRed);
        const long clears = form.Canvas->Clears();
        form.Canvas->SetDiscarding(false);
        QCOMPARE(form.Canvas->Clears(), clears);
        const QImage &image = form.Canvas->Image();
        QCOMPARE(image.size(), QSize(1000, 900));
        int other = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                other += (image.pixel(x, y) & 0xFFFFFF) != 0xC0C0C0;
        QCOMPARE(other, 0);
        // Drawing goes on as ever from there.
        DrawBox(form, {5, 5}, clRed);
        QCOMPARE(QColor(image.pixel(8, 8)), QColor(Qt::red));
    }

    void rectangleLeavesRightAndBottomEdges() {
        SilverForm form;
        TCanvas *c = form.Canvas;
        c->Pen.Color = clBlack;
        c->Brush.Color = 0x123456;
        c->Rectangle(10, 20, 30, 40);

        QCOMPARE(c->Pixel(10, 20), clBlack);   // outline, top-left
        QCOMPARE(c->Pixel(29, 39), clBlack);   // outline, last painted pixel
        QCOMPARE(c->Pixel(29, 20), clBlack);   // right outline column
        QCOMPARE(c->Pixel(11, 21), 0x123456u); // fill
        QCOMPARE(c->Pixel(28, 38), 0x123456u); // fill, last inner pixel
        QCOMPARE(c->Pixel(30, 25), clSilver);  // right edge not painted
        QCOMPARE(c->Pixel(20, 40), clSilver);  // bottom edge not painted
        QCOMPARE(c->Pixel(9, 19), clSilver);
    }

    // Boxes anywhere, also across the surface's edges (a ball may overlap a wall), on
    // plain and high-density surfaces: outline, fill and untouched background.
    void rectanglesAnywhereAndAtAnyDensity_data() {
        QTest::addColumn<QRect>("box"); // x1, y1 as top-left; x2, y2 as right and bottom
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : {1.0, 2.0}) {
            const QByteArray r = ratio == 1.0 ? " 1x" : " 2x";
            QTest::newRow("inside" + r) << QRect(QPoint(5, 4), QPoint(17, 12)) << ratio;
            QTest::newRow("over top-left" + r) << QRect(QPoint(-6, -3), QPoint(6, 5)) << ratio;
            QTest::newRow("over bottom-right" + r)
                << QRect(QPoint(33, 25), QPoint(47, 36)) << ratio;
            QTest::newRow("outline only" + r) << QRect(QPoint(8, 8), QPoint(10, 10)) << ratio;
            QTest::newRow("one pixel" + r) << QRect(QPoint(3, 7), QPoint(4, 8)) << ratio;
            QTest::newRow("one pixel wide" + r) << QRect(QPoint(3, 7), QPoint(4, 12)) << ratio;
            QTest::newRow("one pixel high" + r) << QRect(QPoint(3, 7), QPoint(9, 8)) << ratio;
            QTest::newRow("larger than the surface" + r)
                << QRect(QPoint(-5, -5), QPoint(50, 40)) << ratio;
            QTest::newRow("over left and right" + r)
                << QRect(QPoint(-2, 10), QPoint(41, 20)) << ratio;
            QTest::newRow("outside" + r) << QRect(QPoint(-20, 2), QPoint(-1, 9)) << ratio;
        }
    }
    void rectanglesAnywhereAndAtAnyDensity() {
        QFETCH(QRect, box);
        QFETCH(qreal, ratio);
        const int x1 = box.left(), y1 = box.top(), x2 = box.right(), y2 = box.bottom();
        TCanvas c;
        c.Resize(40, 30, ratio, clSilver);
        c.Pen.Color = clRed;
        c.Brush.Color = 0x123456;
        c.Rectangle(x1, y1, x2, y2);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inBox = x >= x1 && x < x2 && y >= y1 && y < y2;
                const bool edge = x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1;
                const TColor expected = !inBox ? clSilver : edge ? clRed : 0x123456u;
                if (c.Pixel(x, y) != expected)
                    QFAIL(qPrintable(
                        QString("pixel (%1, %2) is %3").arg(x).arg(y).arg(c.Pixel(x, y), 0, 16)));
            }
        }
    }

    void coloursKeepRedInTheLowestByte() {
        SilverForm form;
        form.Canvas->Pen.Color = clRed;
        form.Canvas->Brush.Color = clRed;
        form.Canvas->Rectangle(0, 0, 4, 4);
        QImage shot = form.grab().toImage();
        QCOMPARE(shot.pixelColor(1, 1), QColor(255, 0, 0));
    }

    void ellipseStaysInsideItsBox() {
        SilverForm form;
        TCanvas *c = form.Canvas;
        c->Pen.Color = clRed;
        c->Brush.Color = clRed;
        c->Ellipse(20, 20, 50, 50);
        QCOMPARE(c->Pixel(35, 35), clRed); // centre
        QCOMPARE(c->Pixel(20, 35), clRed); // left end of the middle row
        QCOMPARE(c->Pixel(49, 35), clRed); // right end
        QCOMPARE(c->Pixel(50, 35), clSilver);
        QCOMPARE(c->Pixel(35, 50), clSilver);
        QCOMPARE(c->Pixel(20, 20), clSilver); // corners of the box stay
        QCOMPARE(c->Pixel(49, 49), clSilver);
    }

    // The inscribed ellipse of boxes of any shape: painted only inside its box, touching all
    // four sides, each row one run, the same mirrored left to right and top to bottom, and
    // outlined in the pen colour exactly where a painted pixel has an unpainted neighbour.
    void ellipsesOfAnySize_data() {
        QTest::addColumn<QRect>("box");
        QTest::newRow("the marker") << QRect(10, 8, 30, 30);
        QTest::newRow("odd") << QRect(5, 5, 21, 21);
        QTest::newRow("wide") << QRect(2, 20, 45, 9);
        QTest::newRow("tall") << QRect(30, 1, 7, 38);
        QTest::newRow("tiny") << QRect(4, 4, 3, 2);
        QTest::newRow("one pixel") << QRect(7, 7, 1, 1);
    }
    void ellipsesOfAnySize() {
        QFETCH(QRect, box);
        TCanvas c;
        c.Resize(50, 40, 1, clSilver);
        c.Pen.Color = clRed;
        c.Brush.Color = clLime;
        c.Ellipse(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
        auto painted = [&](int x, int y) { return c.Pixel(x, y) != clSilver; };
        QRect ink;
        for (int y = 0; y < 40; ++y) {
            int runs = 0;
            for (int x = 0; x < 50; ++x) {
                if (!painted(x, y)) continue;
                ink |= QRect(x, y, 1, 1);
                if (x == 0 || !painted(x - 1, y)) ++runs;
                const QPoint mirror(box.left() + box.right() - x, box.top() + box.bottom() - y);
                QVERIFY(painted(mirror.x(), y) && painted(x, mirror.y()));
                const bool edge = !painted(x - 1, y) || !painted(x + 1, y) || !painted(x, y - 1) ||
                                  !painted(x, y + 1);
                QCOMPARE(c.Pixel(x, y), edge ? clRed : clLime);
            }
            QVERIFY(runs <= 1);
        }
        QCOMPARE(ink, box);
    }

    void textSitsOnTheBrushColour() {
        SilverForm form;
        TCanvas *c = form.Canvas;
        c->Brush.Color = clRed;
        c->TextOut(10, 10, "GodMode enabled ...");
        QCOMPARE(c->Pixel(10, 10), clRed);
        int ink = 0, background = 0;
        for (int y = 10; y < 20; ++y) {
            for (int x = 10; x < 60; ++x) {
                const TColor p = c->Pixel(x, y);
                QVERIFY2(p != clSilver, "the whole box behind the text is red");
                (p == clRed ? background : ink) += 1;
            }
        }
        QVERIFY2(ink > 20, "the text itself is drawn");
        QVERIFY(background > 100);
        QCOMPARE(c->Pixel(9, 10), clSilver);

        c->Brush.Color = clLime; // a new background is not served from the cache
        c->TextOut(10, 10, "GodMode enabled ...");
        QCOMPARE(c->Pixel(10, 10), clLime);
    }

    // The text is drawn again wherever something has covered it since: by a box over
    // part of it, by a wipe, or when it moves.
    void textIsRestoredAfterBeingCovered() {
        SilverForm form;
        TCanvas *c = form.Canvas;
        c->Brush.Color = clRed;
        c->TextOut(10, 10, "GodMode enabled ...");
        QList<TColor> original;
        for (int x = 10; x < 60; ++x)
            original.append(c->Pixel(x, 14));
        auto textIsWhole = [&] {
            for (int x = 10; x < 60; ++x)
                if (c->Pixel(x, 14) != original[x - 10]) return false;
            return true;
        };

        c->Pen.Color = clBlack;
        c->Brush.Color = clLime;
        c->Rectangle(30, 12, 45, 30); // over part of the text
        c->Brush.Color = clRed;
        c->TextOut(10, 10, "GodMode enabled ...");
        QVERIFY(textIsWhole());

        form.Refresh();
        c->TextOut(10, 10, "GodMode enabled ...");
        QVERIFY(textIsWhole());

        c->TextOut(12, 10, "GodMode enabled ..."); // moved: drawn at the new place
        for (int x = 12; x < 62; ++x)
            QCOMPARE(c->Pixel(x, 14), original[x - 12]);
        c->TextOut(10, 10, "GodMode enabled ...");
        QVERIFY(textIsWhole());
    }

    void refreshWipesToTheFormColour() {
        SilverForm form;
        form.Canvas->Pen.Color = clBlack;
        form.Canvas->Brush.Color = clWhite;
        form.Canvas->Rectangle(0, 0, 100, 80);
        QCOMPARE(form.Canvas->Pixel(50, 40), clWhite);
        form.Refresh();
        for (QPoint p : {QPoint(0, 0), QPoint(50, 40), QPoint(99, 79)})
            QCOMPARE(form.Canvas->Pixel(p.x(), p.y()), clSilver);
    }

    // What the window is given equals the canvas, device pixel for device pixel, after any
    // drawing sequence, at any scale factor.
    void windowShowsExactlyTheCanvas_data() {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<int>("sequence");
        for (qreal factor : kFactors)
            for (int i = 0; i < int(std::size(kSequences)); ++i)
                QTest::addRow("%s at %g", kSequences[i].name, factor) << factor << i;
    }
    void windowShowsExactlyTheCanvas() {
        QFETCH(qreal, factor);
        QFETCH(int, sequence);
        ManualClock clock;
        SilverForm form;
        ShowOn(form, factor);
        QCOMPARE(form.devicePixelRatioF(), factor);
        kSequences[sequence].draw(*form.Canvas,
                                  [&] { SchedulerTesting::AdvanceTime(FrameTime(form)); });
        SchedulerTesting::AdvanceTime(FrameTime(form));
        const QString difference = SurfaceDifferences(WindowSurface(&form), form.Canvas->Image());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void drawingsAreShownOnTheWindow() {
        ManualClock clock;
        SilverForm form;
        ShowOn(form, 1);
        form.Canvas->Pen.Color = clBlack;
        form.Canvas->Brush.Color = clLime;
        form.Canvas->Rectangle(40, 30, 60, 50);
        const long before = form.FramesPresented();
        SchedulerTesting::AdvanceTime(FrameTime(form));
        QCOMPARE(form.FramesPresented(), before + 1);
        QCOMPARE(WindowSurface(&form).pixelColor(50, 40), QColor(0, 255, 0));
    }
};

MORVANE_TEST_MAIN_ON_SCALED_SCREENS(CanvasTest, 1, 1.25, 1.5, 2, 3)
#include "tst_canvas.moc"
