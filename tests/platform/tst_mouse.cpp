// The pointer's position: taken from our windows' own pointer events while the pointer is
// over one of them, and from the display server whenever those events cannot tell.
#include "Mouse.h"

#include "Scheduler.h"
#include "TestSupport.h"

#include <QCursor>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

using namespace std::chrono_literals;

namespace {
QPoint at(TPoint p) {
    return {p.X, p.Y};
}
TPoint toPoint(QPoint p) {
    return {p.x(), p.y()};
}

// The offscreen platform reports no pointer moves of its own, so these tests switch the
// following on themselves.
struct FollowingPointer {
    explicit FollowingPointer(std::chrono::milliseconds trust = 60s) {
        MouseTesting::FollowWindowEvents(true, trust);
    }
    ~FollowingPointer() { MouseTesting::FollowWindowEvents(false); }
};

// A shown window with the real pointer resting at (10, 10) inside it. Its move events
// then report other places, which the server's pointer never reaches: a position read
// from the server and one taken from the events are told apart.
struct WindowUnderPointer {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();

    WindowUnderPointer() {
        widget->setGeometry(100, 100, 300, 200);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get())) qFatal("the window was never shown");
        Mouse.SetCursorPos(toPoint(global({10, 10})));
        QCoreApplication::processEvents(); // the window hears that the pointer entered
        // Qt drops a move to where the last one ended; start each test from the rest.
        QTest::mouseMove(window(), {10, 10});
    }
    QWindow *window() const { return widget->windowHandle(); }
    QPoint global(QPoint local) const { return widget->mapToGlobal(local); }
    QPoint server() const { return QCursor::pos(); }
};

enum class WindowStopsHearing { PointerLeaves, Hidden, BlockedByModal, Deleted };
} // namespace
Q_DECLARE_METATYPE(WindowStopsHearing)

class MouseTest : public StrictTest {
    Q_OBJECT

  private slots:
    void positionComesFromTheWindowsPointerEvents() {
        FollowingPointer following;
        WindowUnderPointer w;
        const long reads = MouseTesting::ServerReads();

        QTest::mouseMove(w.window(), {150, 120});
        QCOMPARE(at(Mouse.CursorPos()), w.global({150, 120}));
        QCOMPARE(at(Mouse.CursorPos()), w.global({150, 120}));

        QTest::mousePress(w.window(), Qt::LeftButton, {}, {40, 50});
        QCOMPARE(at(Mouse.CursorPos()), w.global({40, 50}));
        QTest::mouseRelease(w.window(), Qt::LeftButton, {}, {41, 52});
        QCOMPARE(at(Mouse.CursorPos()), w.global({41, 52}));

        QCOMPARE(MouseTesting::ServerReads(), reads);
        QVERIFY(w.server() != w.global({41, 52}));
    }

    void serverIsAskedOnceTheWindowStopsHearing_data() {
        QTest::addColumn<WindowStopsHearing>("how");
        QTest::newRow("the pointer leaves it") << WindowStopsHearing::PointerLeaves;
        QTest::newRow("it is hidden") << WindowStopsHearing::Hidden;
        QTest::newRow("a modal window blocks it") << WindowStopsHearing::BlockedByModal;
        QTest::newRow("it is deleted") << WindowStopsHearing::Deleted;
    }
    void serverIsAskedOnceTheWindowStopsHearing() {
        QFETCH(WindowStopsHearing, how);
        FollowingPointer following;
        WindowUnderPointer w;
        QTest::mouseMove(w.window(), {150, 120});
        QCOMPARE(at(Mouse.CursorPos()), w.global({150, 120}));
        const QPoint server = w.server();
        const long reads = MouseTesting::ServerReads();

        QWidget modal;
        switch (how) {
        case WindowStopsHearing::PointerLeaves:
            SendLeave(w.window());
            break;
        case WindowStopsHearing::Hidden:
            w.widget->hide();
            break;
        case WindowStopsHearing::BlockedByModal:
            modal.setWindowModality(Qt::ApplicationModal);
            modal.setGeometry(600, 500, 50, 50);
            modal.show();
            break;
        case WindowStopsHearing::Deleted:
            w.widget.reset();
            break;
        }

        QCOMPARE(at(Mouse.CursorPos()), server);
        QCOMPARE(MouseTesting::ServerReads(), reads + 1);
    }

    void quietEventsAreCheckedWithTheServer() {
        ManualClock clock;
        FollowingPointer following(20ms);
        WindowUnderPointer w;
        QTest::mouseMove(w.window(), {150, 120});
        SchedulerTesting::AdvanceTime(19ms);
        QCOMPARE(at(Mouse.CursorPos()), w.global({150, 120})); // still trusted
        SchedulerTesting::AdvanceTime(1ms);
        const long reads = MouseTesting::ServerReads();
        QCOMPARE(at(Mouse.CursorPos()), w.server());
        QCOMPARE(MouseTesting::ServerReads(), reads + 1);
    }

    void withoutFollowingTheServerIsAsked() {
        Mouse.FollowWindowEvents(); // the offscreen platform reports no moves: not followed
        WindowUnderPointer w;
        QTest::mouseMove(w.window(), {150, 120});
        QCOMPARE(at(Mouse.CursorPos()), w.server());
    }

    void aMovedPointerIsReadAfresh() {
        WindowUnderPointer w;
        for (const QPoint local : {QPoint(20, 30), QPoint(21, 30), QPoint(250, 180)}) {
            Mouse.SetCursorPos(toPoint(w.global(local)));
            QCOMPARE(at(Mouse.CursorPos()), w.global(local));
        }
    }
};

QTEST_MAIN(MouseTest)
#include "tst_mouse.moc"
