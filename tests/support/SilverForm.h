#pragma once

// A bare form for the suites of drawing and of showing what was drawn, and what they do with
// it.
#include "Form.h"
#include "TestSupport.h"

#include <QTest>
#include <chrono>

// A bare silver form, small enough to compare pixel by pixel.
struct SilverForm : TForm {
    SilverForm() {
        SetClientWidth(100);
        SetClientHeight(80);
        SetColor(clSilver);
    }
};

// Shows the form on the screen of that scale factor.
inline void ShowOn(TForm &form, qreal factor) {
    QScreen *screen = ScreenScaledBy(factor);
    form.setScreen(screen);
    form.move(screen->geometry().topLeft() + QPoint(40, 40));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qFatal("the form was never shown");
}

// Long enough for any frame asked for now to be shown.
inline std::chrono::nanoseconds FrameTime(const TForm &form) {
    return form.FramePeriod() + std::chrono::milliseconds(1);
}

// A 10-pixel box with a black outline, its top left corner at `at`.
inline void DrawBox(TForm &form, QPoint at, TColor fill) {
    form.Canvas->Pen.Color = clBlack;
    form.Canvas->Brush.Color = fill;
    form.Canvas->Rectangle(at.x(), at.y(), at.x() + 10, at.y() + 10);
}
