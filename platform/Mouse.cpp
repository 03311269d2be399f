#include "Mouse.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSinglePointEvent>
#include <QWindow>

TMouse Mouse;

namespace {
// A reading from the display server is reused this long: fresh for every tick, cheap
// for thousands of them.
constexpr qint64 kReuseNanoseconds = 1'000'000;
// While the pointer is over one of our windows, that window hears of every move, so its
// last event stays true this long. The limit catches the rare move nobody reports, such as
// the window manager or another program grabbing the pointer; each check costs a round
// trip, which a resting pointer would otherwise make many times a second.
constexpr qint64 kTrustEventsNanoseconds = 1'000'000'000;

// The last known position, and the window of ours the pointer is over, if that is known.
class Pointer : public QObject {
  public:
    TPoint position;
    QElapsedTimer age; // since the position was last learned
    QPointer<QWindow> over;
    long serverReads = 0;
    bool following = false;
    qint64 trustEvents = kTrustEventsNanoseconds;

    TPoint read() {
        const qint64 trusted = over ? trustEvents : kReuseNanoseconds;
        if (!age.isValid() || age.nsecsElapsed() >= trusted) {
            const QPoint p = QCursor::pos();
            position = {p.x(), p.y()};
            age.start();
            ++serverReads;
        }
        return position;
    }

    // Nothing tells where the pointer goes next: the next reading asks the server.
    void forget() {
        over = nullptr;
        age.invalidate();
    }

    void follow(bool on) {
        if (on == following) return;
        following = on;
        forget();
        on ? qApp->installEventFilter(this) : qApp->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWindowType()) return false;
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (auto *pointerEvent = dynamic_cast<QSinglePointEvent *>(event)) {
                const QPoint p = pointerEvent->globalPosition().toPoint();
                position = {p.x(), p.y()};
                age.start();
                over = static_cast<QWindow *>(watched);
            }
            break;
        // The window stops hearing of the pointer: it left, or the window went away or
        // is blocked by a modal one.
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::WindowBlocked:
            if (watched == over) forget();
            break;
        default:
            break;
        }
        return false;
    }
};

Pointer &pointer() {
    static Pointer p;
    return p;
}
} // namespace

TPoint TMouse::CursorPos() {
    return pointer().read();
}

void TMouse::SetCursorPos(TPoint screen) {
    QCursor::setPos(screen.X, screen.Y);
    pointer().age.invalidate();
}

void TMouse::FollowWindowEvents() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) pointer().follow(true);
}

namespace MouseTesting {
void FollowWindowEvents(bool follow, int trustMilliseconds) {
    pointer().trustEvents =
        follow ? trustMilliseconds * qint64(1'000'000) : kTrustEventsNanoseconds;
    pointer().follow(follow);
}
long ServerReads() {
    return pointer().serverReads;
}
} // namespace MouseTesting
