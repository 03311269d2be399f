/*
 * Sets up, drives and tears down real forms of the game inside one test process. Environment
 * variables, user ids, the clock, the pointer and the game's globals are shared by the whole
 * process, so DataHome, ConfigHome and WithoutRootPowers put back what they changed, and
 * ResetGameState clears the globals around each playground. The pointer and click helpers act on a
 * form that is already shown, and timers on the manual clock notice only when time is advanced.
 * Modal loops block their caller, so MessageBoxCatcher and LoopGuard work from QTimers that fire
 * inside them.
 */
#include "TestSupport.h"

#include "Application.h"
#include "BestTimes.h"
#include "Mouse.h"
#include "Random.h"
#include "Settings.h"
#include "uMenue.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <unistd.h>

// The variables are set for the rest of the process and are not put back, unlike those of DataHome
// and ConfigHome.
StrictTest::StrictTest() {
    if (!dataHome_.isValid() || !configHome_.isValid())
        qFatal("no temporary folder for the suite's player data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
}

// Qt Test calls this before each test function. failOnWarning holds only for the function that is
// running, so it has to be set again every time.
void StrictTest::init() {
    // Qt's offscreen platform itself warns about what it cannot do for real windows.
    QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support).*"));
}

DataHome::DataHome() : previous_(qgetenv("XDG_DATA_HOME")) {
    if (!dir_.isValid()) qFatal("no temporary folder for a test's player data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
}

DataHome::~DataHome() {
    // A variable that was unset comes back empty, which the XDG rules treat as unset.
    qputenv("XDG_DATA_HOME", previous_);
}

ConfigHome::ConfigHome() : previous_(qgetenv("XDG_CONFIG_HOME")) {
    if (!dir_.isValid()) qFatal("no temporary folder for a test's settings");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
}

ConfigHome::~ConfigHome() {
    qputenv("XDG_CONFIG_HOME", previous_);
}

namespace {
std::unique_ptr<TSoundOutput> newRecord(RecordedSound **record) {
    auto output = std::make_unique<RecordedSound>();
    *record = output.get();
    // The redirect takes ownership. The raw pointer in *record stays usable only as long as the
    // redirect keeps the output.
    return output;
}
} // namespace

// record_ is declared before redirect_ and has no initialiser of its own, so the pointer written
// here while redirect_ is built stays in place.
SoundRecorder::SoundRecorder() : redirect_(newRecord(&record_)) {}

namespace {
constexpr int kNobody = 65534;
} // namespace

WithoutRootPowers::WithoutRootPowers() : active_(geteuid() == 0) {
    // The group goes first, because changing it needs the root user that the second call gives up.
    // Only the effective ids change, so the destructor can return to root, in the opposite order.
    if (active_ && (setegid(kNobody) != 0 || seteuid(kNobody) != 0))
        qFatal("cannot give up root powers");
}

WithoutRootPowers::~WithoutRootPowers() {
    if (active_ && (seteuid(0) != 0 || setegid(0) != 0)) qFatal("cannot take root powers back");
}

namespace {
QtMessageHandler previousHandler = nullptr;

void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtWarningMsg && text.startsWith("This plugin does not support")) return;
    previousHandler(type, context, text);
}
} // namespace

namespace {
QString screenName(qreal factor) {
    // The name ties the screen file, the scale setting and ScreenScaledBy together, so all three
    // must build it here. Factor 1.5 gives "x1.5".
    return "x" + QString::number(factor);
}
} // namespace

void UseScreensScaledBy(const QList<qreal> &factors) {
    // Each screen is 2000 device pixels square; Qt scales each by its own factor, as it does
    // for monitors of different densities.
    static QTemporaryDir folder;
    QJsonArray screens;
    QStringList scaling;
    for (int i = 0; i < factors.size(); ++i) {
        screens.append(QJsonObject{{"name", screenName(factors[i])},
                                   {"x", 2000 * i},
                                   {"y", 0},
                                   {"width", 2000},
                                   {"height", 2000}});
        // Factors 1 and 1.5 end up as "x1=1;x1.5=1.5" in the setting.
        scaling.append(screenName(factors[i]) + "=" + QString::number(factors[i]));
    }
    // The folder is static because the platform reads this file when the application is made,
    // after this function has returned.
    const QString path = folder.filePath("screens.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{"screens", screens}}).toJson()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    qputenv("QT_SCREEN_SCALE_FACTORS", scaling.join(';').toLocal8Bit());
}

QScreen *ScreenScaledBy(qreal factor) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == screenName(factor)) return screen;
    qFatal("no screen scaled by %g", factor);
}

QImage WindowSurface(QWidget *window) {
    // Between paints the backing store still holds what the last paint gave the window.
    QPaintDevice *device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
    // Only a raster backing store can be read as an image. Without one, or before the window has a
    // backing store, the result is a null image.
    if (!device || device->devType() != QInternal::Image) return {};
    // The copy is deep, so later paints do not change what the test compares.
    return static_cast<QImage *>(device)->copy();
}

QString SurfaceDifferences(const QImage &surface, const QImage &canvas) {
    if (surface.size() != canvas.size())
        return QString("the window has %1x%2 device pixels, the canvas %3x%4")
            .arg(surface.width())
            .arg(surface.height())
            .arg(canvas.width())
            .arg(canvas.height());
    // The mask leaves out the alpha byte, so only red, green and blue count. The postfix increment
    // lets just the first differing pixel, in row order, set `first`, while the rest are still
    // counted.
    int count = 0;
    QPoint first;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if ((surface.pixel(x, y) ^ canvas.pixel(x, y)) & 0xFFFFFF && count++ == 0)
                first = {x, y};
    if (count == 0) return {};
    return QString("%1 device pixels differ, the first at (%2, %3): window %4, canvas %5")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(surface.pixel(first) & 0xFFFFFF, 6, 16, QChar('0'))
        .arg(canvas.pixel(first) & 0xFFFFFF, 6, 16, QChar('0'));
}

void QuietPlatformNotices() {
    // A second installation would make dropPlatformNotices its own previous handler, and the next
    // message would recurse without end.
    if (!previousHandler) previousHandler = qInstallMessageHandler(dropPlatformNotices);
}

// Seconds {12, 7} give a game of 12 s with 5 + 12/5 = 7 objects at 10:00 and one of 7 s with 6
// objects at 10:01, as long as Capacity allows that many. The minute wraps after 60 entries. The
// version is inserted as raw JSON, so a test can pass text that is not a number.
QByteArray BestTimesText(const QList<int> &seconds, const QByteArray &version) {
    QByteArray entries;
    for (qsizetype i = 0; i < seconds.size(); ++i)
        entries += QString("%1{\"seconds\": %2, \"objects\": %3, \"date\": "
                           "\"2026-01-02T10:%4:00+01:00\"}")
                       .arg(i ? ", " : "")
                       .arg(seconds[i])
                       .arg(std::min(5 + seconds[i] / 5, TGameState::Capacity))
                       .arg(i % 60, 2, 10, QChar('0'))
                       .toUtf8();
    return "{\"version\": " + version + ", \"bestTimes\": [" + entries + "]}";
}

void WriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadAll(const QString &path, const QByteArray &unreadable) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : unreadable;
}

QList<int> SecondsOf(const QList<TBestTime> &table) {
    QList<int> seconds;
    for (const TBestTime &result : table)
        seconds.append(result.Seconds);
    return seconds;
}

QList<int> Range(int from, int downTo) {
    QList<int> seconds;
    for (int s = from; s >= downTo; --s)
        seconds.append(s);
    return seconds;
}

OtherCopy::OtherCopy(const QStringList &arguments) {
    // The environment is taken as it is now, so the copy uses the data folder that a living
    // DataHome has set.
    process_.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process_.start(BEST_TIMES_WRITER, arguments);
}

OtherCopy::~OtherCopy() {
    // QProcess warns when it is destroyed with its process still running, and under StrictTest a
    // warning fails the test.
    if (process_.state() != QProcess::NotRunning) Kill();
}

bool OtherCopy::Says(const QByteArray &line) {
    QElapsedTimer waited;
    waited.start();
    while (!Said(line) && waited.elapsed() < 10000)
        process_.waitForReadyRead(100);
    return Said(line);
}

bool OtherCopy::Said(const QByteArray &line) {
    // Output is collected over all calls, so a line that arrives in pieces is still found and an
    // earlier one still counts. Only a whole line matches, not a part of one.
    said_ += process_.readAllStandardOutput();
    return said_.split('\n').contains(line);
}

void OtherCopy::Tell() {
    process_.write("go\n");
    process_.waitForBytesWritten(10000);
}

void OtherCopy::Kill() {
    process_.kill();
    process_.waitForFinished(10000);
}

QString OtherCopy::EndedWell() {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(10000))
        return "it runs on";
    const QString errors = QString::fromUtf8(process_.readAllStandardError());
    // A crash lands here too, even when the exit code reads 0.
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
        return QString("exit %1: %2").arg(process_.exitCode()).arg(errors);
    return errors.isEmpty() ? QString() : "stderr: " + errors;
}

void StartLikeTheProgram() {
    Application.Title = "Mor-Vane";
    MapFontNames();
    QuietPlatformNotices();
    SchedulerTesting::UseManualClock(true);
}

void ReleaseDeferred() {
    // Deferred deletions must be asked for by type: processEvents called outside a running event
    // loop leaves them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ResetGameState() {
    // Balls of a running game belong to the table; those of ended games and closed
    // playgrounds are already on their way out.
    for (TKugel *&ball : GameState.Balls) {
        delete ball;
        ball = nullptr;
    }
    ReleaseDeferred();
    // The balls must be gone by now, because this assignment drops the table's pointers to them.
    GameState = TGameState{};
    BestTimes = TBestTimes{};
    Settings = TSettings{};
    Sound.SetMuted(false);
}

PlaygroundFixture::PlaygroundFixture(std::uint64_t seed) {
    Application.Title = "Mor-Vane";
    MapFontNames();
    ResetGameState();
    // The clock turns manual before the form exists, so that no timer the form starts runs in real
    // time.
    SchedulerTesting::UseManualClock(true);
    form = new TForm1(nullptr);
    GameState.Form1 = form;
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) qFatal("the playground was never shown");
    // Seeding comes after the form is shown, so whatever was drawn while it was set up does not
    // shift the test's random numbers.
    RandSeed(seed);
    PointTo(form->ClientWidth() / 2, form->ClientHeight() / 2);
    DeliverEvents();
}

PlaygroundFixture::~PlaygroundFixture() {
    // Balls go while the form still exists. This also runs a pending deleteLater of a closed form,
    // which empties the QPointer and makes the delete below do nothing.
    ResetGameState();
    delete form.data(); // unless it was freed when it closed
    SchedulerTesting::UseManualClock(false);
}

void PlaygroundFixture::PointTo(int x, int y) {
    MovePointerTo(form, {x, y});
}

void PlaygroundFixture::DeliverEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QList<QMessageBox *> ShownMessages() {
    QList<QMessageBox *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->isVisible()) shown.append(box);
    }
    return shown;
}

MessageBoxCatcher::MessageBoxCatcher() {
    // An interval of 0 fires on every pass of the event loop, including the message box's own
    // nested loop, where the code that opened the box is blocked.
    poll_.setInterval(0);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        for (QMessageBox *box : ShownMessages()) {
            seen.append({box->windowTitle(), box->text()});
            if (whileOpen) whileOpen();
            box->accept();
        }
    });
    poll_.start();
}

LoopGuard::LoopGuard(std::chrono::milliseconds limit, std::function<void()> end,
                     std::source_location where)
    : limit_(limit), end_(std::move(end)), where_(where) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    timer_.start(limit_);
}

void LoopGuard::fire() {
    constexpr int kAttempts = 50;
    // After the first firing come tries 100 ms apart, so the suite aborts about 5 s after the
    // limit.
    if (++attempts_ > kAttempts)
        qFatal("%s:%u: a nested event loop does not end, even closed by its guard",
               where_.file_name(), unsigned(where_.line()));
    if (attempts_ == 1) {
        const QByteArray message =
            QString("a nested event loop still ran after %1 ms; its guard ends it")
                .arg(limit_.count())
                .toUtf8();
        // qFail is called directly because the QFAIL macro would report this line instead of the
        // one that made the guard.
        QTest::qFail(message.constData(), where_.file_name(), int(where_.line()));
    }
    // The timer is armed before the loop is ended, so a loop that survives, or one that end_
    // itself enters, is met again.
    timer_.start(100);
    if (end_)
        end_();
    else if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

void MovePointerTo(const QWidget *form, QPoint client) {
    const QPoint screen = form->mapToGlobal(client);
    Mouse.SetCursorPos({screen.x(), screen.y()});
}

void ClickThroughWindow(QWidget *widget, QPoint at, int after) {
    // With a double-click interval of 400 ms the press comes 401 ms after the last mouse event,
    // too late to count as a double click.
    if (after < 0) after = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QWindow *window = widget->window()->windowHandle();
    if (!window) qFatal("a click on a widget that is not shown");
    const QPointF local = widget->mapTo(widget->window(), QPointF(at));
    const QPointF global = window->mapToGlobal(local);
    QTest::lastMouseTimestamp += after;
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, {}, QTest::lastMouseTimestamp);
    QTest::lastMouseTimestamp += 20;
    // The first button argument is the state after the event: left while pressed, none once
    // released.
    qt_handleMouseEvent(window, local, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                        QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

void ClickPlayground(TForm1 *form, QPoint at) {
    QTest::mouseClick(form, Qt::LeftButton, {}, at);
}

void DoubleClickPlayground(TForm1 *form, QPoint at) {
    ClickPlayground(form, at);
    QTest::mouseDClick(form, Qt::LeftButton, {}, at);
    // For a widget, mouseDClick sends only the double-click press, so the release has to follow
    // separately.
    QTest::mouseRelease(form, Qt::LeftButton, {}, at);
}

void SendLeave(QObject *window) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
}

void LeavePlaygroundTo(TForm1 *form, QPoint outside) {
    MovePointerTo(form, outside);
    SendLeave(form);
}

void CloseByFrame(TForm *form) {
    QCloseEvent close;
    // The event goes to the native window, which exists only once the form has been shown, and
    // reaches the form from there.
    QApplication::sendEvent(form->windowHandle(), &close);
}

void PassSeconds(TForm1 *form, int seconds) {
    for (int i = 0; i < seconds; ++i)
        form->Zeit->Tick();
}

void MoveOntoPointer(TKugel *ball) {
    // Called for its effect on GameState.PointerX and PointerY, which are read next; its result is
    // not needed.
    PointerPosition();
    ball->x = GameState.PointerX;
    ball->y = GameState.PointerY;
}

void LoseByLeaving(TForm1 *form) {
    SendLeave(form);
    SchedulerTesting::AdvanceTime(40);
}

void LoseByTouch(TKugel *ball) {
    MoveOntoPointer(ball);
    SchedulerTesting::AdvanceTime(40);
}

void PlayGame(TForm1 *form, int seconds) {
    // The catcher must exist before the game is lost: the loss message opens inside LoseByLeaving,
    // which would otherwise wait for someone to dismiss it.
    MessageBoxCatcher messages;
    ClickPlayground(form);
    PassSeconds(form, seconds);
    LoseByLeaving(form);
    if (messages.seen.size() != 1) qFatal("the %d-second game was not lost", seconds);
}

void VisitPlayground(TForm2 *menu, const std::function<void(TForm1 *)> &inside,
                     std::source_location where) {
    const auto open = [menu] {
        const QPoint onStart = menu->Label1()->geometry().center();
        QTest::mouseMove(menu->windowHandle(), onStart);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, onStart);
    };
    // `open` blocks until the playground closes, so InsideModal starts its polling timer first.
    // `where` makes a guard that fires name the caller's line.
    InsideModal<TForm1>(open, inside, where);
}

QList<TKugel *> CurrentBalls() {
    QList<TKugel *> balls;
    // Only the first BallCount entries of the table belong to the running game.
    for (int i = 0; i < GameState.BallCount; ++i)
        balls.append(GameState.Balls[std::size_t(i)]);
    return balls;
}
