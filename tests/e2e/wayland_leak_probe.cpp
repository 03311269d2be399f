// A window of the game's platform layer on Wayland, which loses three allocations of its own
// on purpose: as its window shows (inside QWidget::show, where Qt 6.4 sets up EGL through Mesa as
// it does for the game), at its first frame (from weston's expose, through Qt's event loop)
// and as Qt's Wayland client takes its clipboard data. Run under the end-to-end tests' leak
// suppressions, it tells whether those still let a leak of the program through, wherever in
// Qt it is made. Built only in the sanitizer build; wayland_planted_leak.sh runs it on weston.
#include "Application.h"
#include "Form.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <cstdio>

namespace {

// The sizes the test looks for in the leak report.
constexpr std::size_t kLostAtShow = 3001;
constexpr std::size_t kLostAtFirstFrame = 3002;
constexpr std::size_t kLostInClipboard = 3003;

// A volatile store the compiler must keep, then drop: nothing points at the block any more.
char *volatile lastLost = nullptr;

[[gnu::noinline]] void LoseOnPurpose(std::size_t bytes) {
    lastLost = new char[bytes];
    lastLost = nullptr;
}

// Mesa's EGL library, which Qt's Wayland client loads as it sets up EGL.
bool MesaEglLoaded() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEGL_mesa.so");
}

// Qt 6.4's Wayland client sets up EGL for the first window, whatever it draws with; Qt 6.8's
// only for a window that draws through OpenGL, which neither the probe's nor the game's does.
constexpr bool kEglForEveryFirstWindow = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// The main thread's stack below main, cleared: no stale copy of a lost pointer there may make
// the leak checker, which scans the stack at exit, take a lost block for a live one.
[[gnu::noinline]] void ClearStackBelow() {
    volatile char area[256 * 1024];
    for (std::size_t i = 0; i < sizeof area; ++i)
        area[i] = 0;
}

// Clipboard data that loses a block the first time Qt's Wayland client asks what it holds.
class ProbeMimeData : public QMimeData {
  public:
    bool hasFormat(const QString &mimeType) const override {
        if (!asked_) LoseOnPurpose(kLostInClipboard);
        asked_ = true;
        return QMimeData::hasFormat(mimeType);
    }

  private:
    mutable bool asked_ = false;
};

class ProbeForm : public TForm {
  public:
    explicit ProbeForm(QWidget *owner) : TForm(owner) { qApp->installEventFilter(this); }

  protected:
    // The window's own show, sent from within QWidget::show as Qt makes it visible.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched->isWindowType() && !shown_) {
            shown_ = true;
            LoseOnPurpose(kLostAtShow);
        }
        return TForm::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *event) override {
        TForm::paintEvent(event);
        if (painted_) return;
        painted_ = true;
        LoseOnPurpose(kLostAtFirstFrame);
        if (kEglForEveryFirstWindow && !MesaEglLoaded()) {
            std::fprintf(stderr, "wayland_leak_probe: the window showed without Mesa's EGL\n");
            QCoreApplication::exit(3);
            return;
        }
        // Qt's Wayland clipboard frees the data it is given only from later versions on, not
        // in 6.4; the application object frees what it leaves. Cleared at once, it holds none.
        auto *data = new ProbeMimeData;
        data->setParent(qApp);
        QGuiApplication::clipboard()->setMimeData(data);
        QGuiApplication::clipboard()->clear();
        QTimer::singleShot(0, this, &TForm::Close);
    }

  private:
    bool shown_ = false;
    bool painted_ = false;
};

} // namespace

int main(int argc, char *argv[]) {
    Application.Initialize(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::fprintf(stderr, "wayland_leak_probe: on %s, not on Wayland\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    ProbeForm *form = nullptr;
    Application.CreateForm(form);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    QTimer::singleShot(10000, [] {
        std::fprintf(stderr, "wayland_leak_probe: no frame within 10 seconds\n");
        QCoreApplication::exit(4);
    });
    const int code = Application.Run();
    Application.Finish(code);
    ClearStackBelow();
    return code;
}
