#include "Mouse.h"

#include "Scheduler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QSinglePointEvent>
#include <QWindow>
#include <optional>

TMouse Mouse;

using namespace std::chrono_literals;

namespace {
// A reading from the display server is reused this long: fresh for every tick, cheap
// for thousands of them.
constexpr std::chrono::nanoseconds kReuse = 1ms;
// While the pointer is over one of our windows, that window hears of every move, so its
// last event stays true this long. The limit catches the rare move nobody reports, such as
// the window manager or another program grabbing the pointer; each check costs a round
// trip, which a resting pointer would otherwise make many times a second.
constexpr std::chrono::nanoseconds kTrustEvents = 1s;

// The last known position, and the window of ours the pointer is over, if that is known.
class Pointer : public QObject {
  public:
    TPoint position;
    std::optional<Scheduler::Clock::time_point> learned; // when the position was learned
    QPointer<QWindow> over;
    long serverReads = 0;
    bool following = false;
    std::chrono::nanoseconds trustEvents = kTrustEvents;

    TPoint read() {
        const std::chrono::nanoseconds trusted = over ? trustEvents : kReuse;
        if (!learned || Scheduler::Now() - *learned >= trusted) {
            const QPoint p = QCursor::pos();
            position = {p.x(), p.y()};
            learned = Scheduler::Now();
            ++serverReads;
        }
        return position;
    }

    // Nothing tells where the pointer goes next: the next reading asks the server.
    void forget() {
        over = nullptr;
        learned.reset();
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
                learned = Scheduler::Now();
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
    pointer().learned.reset();
}

void TMouse::FollowWindowEvents() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) pointer().follow(true);
}

namespace MouseTesting {
void FollowWindowEvents(bool follow, std::chrono::milliseconds trust) {
    pointer().trustEvents = follow ? trust : kTrustEvents;
    pointer().follow(follow);
}
long ServerReads() {
    return pointer().serverReads;
}
} // namespace MouseTesting
