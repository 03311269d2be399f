// How what is drawn on a form reaches the window: movement at the display's pace, the
// player's input at once and ahead of movement, and ticks in a loop that input opened at the
// display's pace again.
#include "Form.h"

#include "SilverForm.h"
#include "TestSupport.h"
#include "Timer.h"

#include <QAbstractEventDispatcher>
#include <QTest>

using namespace std::chrono_literals;

class PacingTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    // Movement is shown at the display's pace: a drawing right after a frame waits for the
    // next refresh.
    void movementFramesArePaced() {
        ManualClock clock;
        SilverForm form;
        ShowOn(form, 1);
        QCOMPARE(form.FramePeriod(), std::chrono::nanoseconds(16'666'667)); // a 60 Hz screen
        DrawBox(form, {10, 10}, clLime);
        SchedulerTesting::AdvanceTime(0ms); // shown now: the last frame was long ago
        const long before = form.FramesPresented();

        DrawBox(form, {30, 30}, clRed);
        SchedulerTesting::AdvanceTime(form.FramePeriod() - 2ms);
        QCOMPARE(form.FramesPresented(), before);
        QCOMPARE(WindowSurface(&form).pixelColor(35, 35), QColor(0xc0, 0xc0, 0xc0));
        SchedulerTesting::AdvanceTime(2ms);
        QCOMPARE(form.FramesPresented(), before + 1);
        QCOMPARE(WindowSurface(&form).pixelColor(35, 35), QColor(255, 0, 0));
    }

    // What the player's input draws is shown as soon as the waiting events are handled, in
    // one frame however many there were, and before a tick of the same pass draws over it.
    void inputIsShownAtOnceInOneFrame() {
        ManualClock clock;
        SilverForm form;
        ShowOn(form, 1);
        QObject::connect(&form, &TForm::OnMouseMove, [&](TObject *, TShiftState, int x, int y) {
            DrawBox(form, {x, y}, clRed);
        });
        SchedulerTesting::AdvanceTime(FrameTime(form));
        const long before = form.FramesPresented();
        for (int i = 0; i < 1000; ++i)
            QTest::mouseMove(&form, {10 + i % 70, 10 + i % 50});
        QCOMPARE(form.FramesPresented(), before); // nothing shown while events are handled
        SchedulerTesting::AdvanceTime(0ms);
        QCOMPARE(form.FramesPresented(), before + 1);
        QCOMPARE(WindowSurface(&form).pixelColor(999 % 70 + 15, 999 % 50 + 15), QColor(255, 0, 0));
    }

    // Input does not wait for the movement drawn since the last frame: that keeps its pace.
    void inputGoesOutAheadOfMovement() {
        ManualClock clock;
        SilverForm form;
        ShowOn(form, 1);
        QObject::connect(&form, &TForm::OnMouseMove, [&](TObject *, TShiftState, int x, int y) {
            DrawBox(form, {x, y}, clRed);
        });
        SchedulerTesting::AdvanceTime(0ms); // the last frame is now
        DrawBox(form, {10, 10}, clLime);    // movement
        QTest::mouseMove(&form, {60, 50});
        SchedulerTesting::AdvanceTime(0ms);
        QCOMPARE(WindowSurface(&form).pixelColor(65, 55), QColor(255, 0, 0));
        QCOMPARE(WindowSurface(&form).pixelColor(15, 15), QColor(0xc0, 0xc0, 0xc0));
        SchedulerTesting::AdvanceTime(form.FramePeriod());
        QCOMPARE(WindowSurface(&form).pixelColor(15, 15), QColor(0, 255, 0));
    }

    void inputIsShownBeforeTheTicksOfThePass() {
        ManualClock clock;
        SilverForm form;
        ShowOn(form, 1);
        QObject::connect(&form, &TForm::OnMouseMove, [&](TObject *, TShiftState, int x, int y) {
            DrawBox(form, {x, y}, clRed);
        });
        TTimer tick;
        tick.SetInterval(20);
        QColor shownAtTick;
        tick.OnTimer = [&](TObject *) {
            shownAtTick = WindowSurface(&form).pixelColor(45, 45);
            DrawBox(form, {40, 40}, clLime); // over the input's drawing
        };
        SchedulerTesting::AdvanceTime(19ms);
        QTest::mouseMove(&form, {40, 40});
        SchedulerTesting::AdvanceTime(1ms); // the tick's pass
        QCOMPARE(shownAtTick, QColor(255, 0, 0));
    }

    // An input handler may open a modal loop, a window or a message. The ticks that run in
    // that loop answer no input: what they draw keeps the display's pace, also when more
    // input comes to the form meanwhile. What the handler draws once the loop has returned
    // answers its input again and is shown at once.
    void ticksInALoopOpenedByInputArePaced() {
        ManualClock clock;
        SilverForm form, dialog;
        ShowOn(form, 1);
        SchedulerTesting::AdvanceTime(1s); // the last frame is long ago
        TTimer tick;
        tick.SetInterval(10); // closer together than frames
        int ticks = 0;
        tick.OnTimer = [&](TObject *) { DrawBox(form, {10 + 20 * ticks++, 10}, clLime); };
        QObject::connect(&form, &TForm::OnClick, [&] {
            dialog.ShowModal();
            DrawBox(form, {60, 50}, clRed);
        });
        const auto shown = [&](QPoint at) {
            return WindowSurface(&form).pixelColor(at + QPoint(5, 5));
        };
        const QColor silver(0xc0, 0xc0, 0xc0), lime(0, 255, 0), red(255, 0, 0);

        InsideModal<TForm>(
            [&] {
                QTest::mouseClick(&form, Qt::LeftButton, {}, {5, 70});
            },
            [&](TForm *modal) {
                SchedulerTesting::AdvanceTime(10ms); // shown with its tick
                QCOMPARE(shown({10, 10}), lime);
                SchedulerTesting::AdvanceTime(10ms); // 10 ms after that frame
                SendLeave(&form);                    // input that draws nothing
                SchedulerTesting::AdvanceTime(0ms);
                QCOMPARE(shown({30, 10}), silver); // the second tick waits for its frame
                SchedulerTesting::AdvanceTime(form.FramePeriod() - 10ms);
                QCOMPARE(shown({30, 10}), lime);
                modal->Close();
            });
        SchedulerTesting::AdvanceTime(0ms);
        QCOMPARE(shown({60, 50}), red);
    }

    // Outside the tests the loop shows input when it is about to sleep, without a wakeup of
    // its own for the frame.
    void inputIsShownBeforeTheLoopSleeps() {
        SilverForm form;
        ShowOn(form, 1);
        QObject::connect(&form, &TForm::OnMouseMove, [&](TObject *, TShiftState, int x, int y) {
            DrawBox(form, {x, y}, clRed);
        });
        QTest::mouseMove(&form, {50, 40});
        const long before = form.FramesPresented();
        emit QAbstractEventDispatcher::instance()->aboutToBlock();
        QCOMPARE(form.FramesPresented(), before + 1);
        QCOMPARE(WindowSurface(&form).pixelColor(55, 45), QColor(255, 0, 0));
    }
};

MORVANE_TEST_MAIN_ON_SCALED_SCREENS(PacingTest, 1)
#include "tst_pacing.moc"
