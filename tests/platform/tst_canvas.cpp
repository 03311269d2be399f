// Drawing on a form's canvas: the raster rule, outline and fill, text on the brush
// colour, and the wipe to the form's colour.
#include "Form.h"

#include "TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QTest>

namespace {
// A bare form of the size of the playground, silver.
struct SilverForm : TForm {
    SilverForm() {
        SetClientWidth(100);
        SetClientHeight(80);
        SetColor(clSilver);
    }
};
} // namespace

class CanvasTest : public StrictTest {
    Q_OBJECT

  private slots:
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

    void drawingsAreShownOnTheWindow() {
        SilverForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Canvas->Pen.Color = clBlack;
        form.Canvas->Brush.Color = clLime;
        form.Canvas->Rectangle(40, 30, 60, 50);
        const long before = form.FramesPresented();
        QTRY_VERIFY(form.FramesPresented() > before);
        QCOMPARE(form.grab().toImage().pixelColor(50, 40), QColor(0, 255, 0));
    }

    // A drawing made on a wakeup is shown before the event loop sleeps again, without a
    // wakeup of its own for the frame.
    void aDueFrameIsShownBeforeTheLoopSleeps() {
        SilverForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(20); // the last frame is older than a frame's time
        form.Canvas->Pen.Color = clBlack;
        form.Canvas->Brush.Color = clLime;
        form.Canvas->Rectangle(40, 30, 60, 50);
        const long before = form.FramesPresented();
        emit QAbstractEventDispatcher::instance()->aboutToBlock();
        QCOMPARE(form.FramesPresented(), before + 1);
        QCOMPARE(form.grab().toImage().pixelColor(50, 40), QColor(0, 255, 0));
    }
};

QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
