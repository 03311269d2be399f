// A window of the game's platform layer on Wayland, which loses two allocations of its own on
// purpose: one as the window shows, one at its first frame. Qt sets up EGL through Mesa as the
// window shows, as it does for the game, so a run under the end-to-end tests' leak
// suppressions tells whether those still let a leak of the program through.
// Built only in the sanitizer build; wayland_planted_leak.sh runs it on its own weston.
#include "Application.h"
#include "Form.h"

#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// The sizes the test looks for in the leak report.
constexpr std::size_t kLostAtShow = 3001;
constexpr std::size_t kLostAtFirstFrame = 3002;

// A volatile store the compiler must keep, then drop: nothing points at the block any more.
char *volatile lastLost = nullptr;

[[gnu::noinline]] void LoseOnPurpose(std::size_t bytes) {
    lastLost = new char[bytes];
    lastLost = nullptr;
}

// Mesa's EGL library, which Qt's Wayland client loads as it sets up EGL for the first window.
bool MesaEglLoaded() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEGL_mesa.so");
}

// The main thread's stack below main, cleared: no stale copy of a lost pointer there may make
// the leak checker, which scans the stack at exit, take a lost block for a live one.
[[gnu::noinline]] void ClearStackBelow() {
    volatile char area[256 * 1024];
    for (std::size_t i = 0; i < sizeof area; ++i)
        area[i] = 0;
}

class ProbeForm : public TForm {
  public:
    using TForm::TForm;

  protected:
    // Inside QWidget::show, as the EGL set-up is.
    void showEvent(QShowEvent *event) override {
        if (!shown_) LoseOnPurpose(kLostAtShow);
        shown_ = true;
        TForm::showEvent(event);
    }

    // From weston's first expose, through Qt's event loop.
    void paintEvent(QPaintEvent *event) override {
        TForm::paintEvent(event);
        if (painted_) return;
        painted_ = true;
        LoseOnPurpose(kLostAtFirstFrame);
        if (!MesaEglLoaded()) {
            std::fprintf(stderr, "wayland_leak_probe: the window showed without Mesa's EGL\n");
            QCoreApplication::exit(3);
            return;
        }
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
