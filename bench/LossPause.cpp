#include "LossPause.h"

#include "Application.h"
#include "BestTimes.h"
#include "GameState.h"
#include "Mouse.h"
#include "Outbox.h"
#include "WorldTable.h"
#include "uMain.h"
#include "uMenue.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Posts an event to the GUI thread every millisecond from a thread of its own and keeps the
// longest time one waited to be handled: how long the windows did not answer.
class AnswerProbe {
  public:
    AnswerProbe() : thread_([this] { run(); }) {}
    ~AnswerProbe() {
        stopping_ = true;
        thread_.join();
    }
    AnswerProbe(const AnswerProbe &) = delete;
    AnswerProbe &operator=(const AnswerProbe &) = delete;

    void Reset() { longest_ = 0; }
    double Longest() const { return longest_; }

  private:
    void run() {
        while (!stopping_) {
            const Clock::time_point sent = Clock::now();
            // With qApp as the context and a queued connection the function runs on the GUI
            // thread, so the wait it measures is that thread's. If the thread is busy for 40 ms,
            // the event posted at the beginning waits about 40 ms.
            QMetaObject::invokeMethod(
                qApp,
                [this, sent] {
                    // Only the GUI thread writes this value, here and in Reset, so reading and
                    // then storing it loses no update.
                    longest_ = std::max(longest_.load(), msBetween(sent, Clock::now()));
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Both flags are declared before the thread, and so are initialised before it starts and reads
    // them.
    std::atomic<bool> stopping_{false};
    std::atomic<double> longest_{0};
    std::thread thread_;
};

// Calls `shown` when the loss message is first shown by the window system.
class BoxWatcher : public QObject {
  public:
    explicit BoxWatcher(std::function<void()> shown) : shown_(std::move(shown)) {}
    // Expose events go to the native window and not to the widget, hence the comparison with the
    // box's window handle. The event is never swallowed.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && shown_) {
            auto *window = qobject_cast<QWindow *>(watched);
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // An expose event also comes when a window is hidden, so isExposed is asked too. The
            // callback is taken out before it is called, so a later expose cannot call it again.
            if (window && box && box->windowHandle() == window && window->isExposed())
                std::exchange(shown_, {})();
        }
        return false;
    }

  private:
    std::function<void()> shown_;
};

// Keeps handling events instead of sleeping, so that window events, timers and the probe's posts
// go on meanwhile.
void runFor(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < time.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Reads the file afresh and not the table in memory, since the question is what has reached the
// disk.
bool written(int seconds) {
    for (const TBestTime &result : ReadBestTimes(TBestTimes::FilePath()).entries)
        if (result.Seconds == seconds) return true;
    return false;
}

// Sets the modification time back to give the file its age. A failure ends the program, as the
// measurement would otherwise be of a different case.
void makeFile(const QString &path, const QByteArray &bytes, int secondsAgo) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                          QFileDevice::FileModificationTime)) {
        std::fprintf(stderr, "morvane-bench: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Another process holding the lock; dead once killed.
bool startHolder(QProcess &holder, const QString &program, int milliseconds) {
    holder.start(program, {"--hold-lock", QString::number(milliseconds)});
    return holder.waitForReadyRead(10000) && holder.readLine() == "held\n";
}
// A port on loopback where nothing listens, as the system gives it.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A socket on loopback that listens and never accepts: connections are made by the system and
// never answered.
class SilentServer {
  public:
    SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            std::fprintf(stderr, "morvane-bench: no silent server\n");
            std::exit(1);
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    int Port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};
} // namespace

int HoldBestTimesLock(int milliseconds) {
    // The lock file lies beside the table, so the folder has to exist before it can be made.
    QDir().mkpath(TBestTimes::Folder());
    QLockFile lock(TBestTimes::FilePath() + ".lock");
    if (!lock.tryLock(10000)) return 1;
    std::printf("held\n");
    // Standard output is a pipe here and would be buffered; without the flush the parent would see
    // the line only when this process ends.
    std::fflush(stdout);
    // The lock is held by the local object, and is let go when the function returns after this
    // sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

int MeasureLossPause(const QString &which, const QString &program) {
    const QStringList cases{"no-lock",     "empty-lock",         "dead-lock",
                            "live-lock",   "damaged-empty-lock", "world-away",
                            "world-silent"};
    if (!cases.contains(which)) {
        std::fprintf(stderr, "morvane-bench: --loss-pause takes one of: %s\n",
                     qPrintable(cases.join(", ")));
        return 2;
    }
    const QString path = TBestTimes::FilePath(), lockPath = path + ".lock";
    QDir().mkpath(TBestTimes::Folder());
    QProcess holder;
    if (which == "damaged-empty-lock") makeFile(path, "{\"version\": 1, \"bestTimes\": [{", 5);
    if (which == "empty-lock" || which == "damaged-empty-lock") makeFile(lockPath, "", 5);
    if (which == "dead-lock") {
        if (!startHolder(holder, program, 60000)) return 1;
        holder.kill();
        holder.waitForFinished();
    }

    // Taking part in the world table with a server that is away (nothing listens) or silent
    // (it listens and never answers): the loss also puts the game into the outbox.
    std::optional<SilentServer> silent;
    if (which == "world-away")
        WorldTable().Start(QString("http://127.0.0.1:%1").arg(freePort()), "Bench");
    if (which == "world-silent") {
        silent.emplace();
        WorldTable().Start(QString("http://127.0.0.1:%1").arg(silent->Port()), "Bench");
    }

    // The program's start: the menu reads the table.
    const Clock::time_point starting = Clock::now();
    BestTimes.Load();
    Application.CreateForm(Form2);
    const double startMs = msBetween(starting, Clock::now());
    Form2->show();

    // A game in a playground, the pointer resting in it.
    auto *form = new TForm1(Form2);
    GameState.Form1 = form;
    form->show();
    const QPoint middle = form->mapToGlobal(QPoint(form->ClientWidth() / 2, 40));
    Mouse.SetCursorPos({middle.x(), middle.y()});
    runFor(std::chrono::milliseconds(300));
    if (which == "live-lock" && !startHolder(holder, program, 2000)) return 1;
    AnswerProbe probe;
    runFor(std::chrono::milliseconds(50));
    // The game starts and is left at once, before a ball can come near the pointer.
    form->NewGame();
    runFor(std::chrono::milliseconds(20));
    probe.Reset();
    // The pointer leaves; the window system tells the playground, a ball's tick loses. The
    // message's own loop runs inside that tick, so what follows its showing runs there too.
    const Clock::time_point leaving = Clock::now();
    const int seconds = GameState.Seconds;
    std::optional<Clock::time_point> shown;
    bool writtenAtBox = false;
    std::optional<double> writtenAfter;
    double longest = 0;
    QTimer afterShown;
    afterShown.setInterval(5);
    QObject::connect(&afterShown, &QTimer::timeout, [&] {
        const double sinceShown = msBetween(*shown, Clock::now());
        if (sinceShown < 300) return;
        if (longest == 0) longest = std::max(probe.Longest(), 0.001);
        if (!writtenAfter && written(seconds)) writtenAfter = msBetween(leaving, Clock::now());
        // The message stays open while the result may still be written in the background.
        if (!writtenAfter && msBetween(leaving, Clock::now()) < 4000) return;
        afterShown.stop();
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    int outboxAtBox = 0;
    BoxWatcher watcher([&] {
        shown = Clock::now();
        writtenAtBox = written(seconds);
        outboxAtBox = int(TOutbox(TBestTimes::Folder() + "/outbox").Waiting().size());
        if (writtenAtBox) writtenAfter = msBetween(leaving, *shown);
        afterShown.start();
    });
    qApp->installEventFilter(&watcher);
    const QPoint outside = form->mapToGlobal(QPoint(form->ClientWidth() + 150, 40));
    Mouse.SetCursorPos({outside.x(), outside.y()});
    while ((!shown || afterShown.isActive()) && msBetween(leaving, Clock::now()) < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    qApp->removeEventFilter(&watcher);
    if (!shown || afterShown.isActive()) {
        std::fprintf(stderr, "morvane-bench: the loss message never showed or never closed\n");
        return 1;
    }
    runFor(std::chrono::milliseconds(100));
    holder.waitForFinished();

    std::printf("loss_pause case=%s start_ms=%.1f leave_to_box_ms=%.1f longest_unanswered_ms=%.1f "
                "written_at_box=%s written_after_ms=%s outbox_at_box=%d\n",
                qPrintable(which), startMs, msBetween(leaving, *shown), longest,
                writtenAtBox ? "yes" : "no",
                writtenAfter ? qPrintable(QString::number(*writtenAfter, 'f', 0)) : "never",
                outboxAtBox);
    return 0;
}
