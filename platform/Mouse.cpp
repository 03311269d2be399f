#include "Mouse.h"

#include <QCursor>
#include <QElapsedTimer>

TMouse Mouse;

namespace {
constexpr qint64 kReuseNanoseconds = 1'000'000;

struct Reading {
    QElapsedTimer age;
    TPoint position;
};
Reading &lastReading() {
    static Reading reading;
    return reading;
}
} // namespace

TPoint TMouse::CursorPos() {
    Reading &r = lastReading();
    if (!r.age.isValid() || r.age.nsecsElapsed() >= kReuseNanoseconds) {
        const QPoint p = QCursor::pos();
        r.position = {p.x(), p.y()};
        r.age.start();
    }
    return r.position;
}

void TMouse::SetCursorPos(TPoint screen) {
    QCursor::setPos(screen.X, screen.Y);
    lastReading().age.invalidate();
}
