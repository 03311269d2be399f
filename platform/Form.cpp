#include "Form.h"

#include "Focus.h"
#include "Placement.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {
// The time between two refreshes of a screen; movement frames come no closer together.
std::chrono::nanoseconds refreshPeriod(const QScreen *screen) {
    const qreal hertz = std::clamp<qreal>(screen ? screen->refreshRate() : 60.0, 30.0, 240.0);
    return std::chrono::nanoseconds(qRound64(1e9 / hertz));
}

// Events by which the player acts on a form; what they draw is shown without delay.
bool answersPlayer(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Qt reads a plain widget as a client area, which assistive technology announces as a filler
// with no name of its own: a form is a window, named by its caption. The main window is a
// frame; one opened from another window is that window's dialog.
class FormAccessible : public QAccessibleWidget {
  public:
    explicit FormAccessible(TForm *form) : QAccessibleWidget(form) {}

    QAccessible::Role role() const override {
        return widget()->parentWidget() ? QAccessible::Dialog : QAccessible::Window;
    }
};

QAccessibleInterface *accessibleForm(const QString &className, QObject *object) {
    if (className != QLatin1String("TForm")) return nullptr;
    return new FormAccessible(static_cast<TForm *>(object));
}
} // namespace

TForm::TForm(QWidget *owner) : QWidget(owner, Qt::Window), framePeriod_(refreshPeriod(screen())) {
    static const bool accessible = (QAccessible::installFactory(accessibleForm), true);
    Q_UNUSED(accessible);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.OnDirty = [this] { RequestFrame(FrameKind::Movement); };
}

void TForm::loaded() {
    applyBorderStyle();
    applyClientSize();
    canvas_.Font = font();
    emit OnCreate(this);
}

// A form made in code rather than from a description takes each property at once.
void TForm::SetClientWidth(int width) {
    clientWidth_ = width;
    if (!loading_) applyClientSize();
}

void TForm::SetClientHeight(int height) {
    clientHeight_ = height;
    if (!loading_) applyClientSize();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    if (loading_) return;
    applyBorderStyle();
    applyClientSize();
}

void TForm::applyBorderStyle() {
    if (borderStyle_ == bsDialog) {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    } else {
        setWindowFlags(Qt::Window);
    }
}

void TForm::applyClientSize() {
    applyWindowSize();
    canvas_.Resize(clientWidth_, clientHeight_, devicePixelRatioF(), color_);
}

void TForm::applyWindowSize() {
    if (borderStyle_ == bsDialog)
        setFixedSize(clientWidth_, clientHeight_);
    else
        resize(clientWidth_, clientHeight_);
}

// On a screen of another density the window system keeps the window's size in device
// pixels, which would crop or shrink the client area. The form keeps its client size
// instead, with the fixed-size limits worked out again at the new density, and its canvas
// follows the density.
void TForm::followScreen() {
    framePeriod_ = refreshPeriod(screen());
    if (devicePixelRatioF() == canvas_.DevicePixelRatio()) return;
    canvas_.SetDevicePixelRatio(devicePixelRatioF());
    if (borderStyle_ == bsDialog) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    applyWindowSize();
}

void TForm::SetColor(TColor color) {
    color_ = color;
    canvas_.Clear(color_);
}

TPoint TForm::ScreenToClient(TPoint screen) const {
    const QPoint p = mapFromGlobal(QPoint(screen.X, screen.Y));
    return {p.x(), p.y()};
}

void TForm::Refresh() {
    canvas_.Clear(color_);
}

void TForm::ShowModal() {
    const QPointer<QWidget> previous = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    // A form freed on close may be gone by the time its loop returns.
    const QPointer<TForm> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (self) modalLoop_ = nullptr;
    ReturnFocusTo(previous);
}

void TForm::PresentFrame(FrameKind kind) {
    const QRegion area = kind == FrameKind::Input ? canvas_.TakeInputDirty() : canvas_.TakeDirty();
    if (!area.isEmpty()) repaint(area);
}

bool TForm::event(QEvent *event) {
    const bool handled = answersPlayer(event->type()) ? answerPlayer(event) : QWidget::event(event);
    // A screen reader keeps the names it was told: a new caption is a new name.
    if (event->type() == QEvent::WindowTitleChange) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
    if (event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || event->type() == QEvent::DevicePixelRatioChange
#endif
    )
        followScreen();
    return handled;
}

// What the handlers draw answers the player and is shown as soon as the waiting events are
// handled.
bool TForm::answerPlayer(QEvent *event) {
    bool handled;
    {
        const AnsweringInput answering(&canvas_);
        handled = QWidget::event(event);
    }
    if (canvas_.HasInputDrawing()) RequestFrame(FrameKind::Input);
    return handled;
}

void TForm::paintEvent(QPaintEvent *event) {
    // A density change that came without a word still finds a canvas of the right density.
    canvas_.SetDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    canvas_.Present(painter, event->region());
    ++frames_;
}

void TForm::centreOnScreen() {
    CentreOnPlayersMonitor(this);
}

void TForm::showEvent(QShowEvent *event) {
    if (position_ == poScreenCenter && !centred_) {
        centreOnScreen();
        centred_ = true;
    }
    QWidget::showEvent(event);
}

void TForm::closeEvent(QCloseEvent *event) {
    TCloseAction action = caHide;
    emit OnClose(this, action);
    if (action == caNone) {
        event->ignore();
        return;
    }
    event->accept();
    if (modalLoop_) modalLoop_->exit(0);
    emit Closed();
    if (action == caFree) deleteLater();
}

// While a button is held, the window system keeps sending this window the pointer's events
// after the pointer has left it, and holds the leave back until the last button is released
// (the implicit grab of X11 and Wayland). So an event that finds the pointer outside the
// client area counts as leaving, once; neither the events outside that follow nor the leave
// after the release raise anything more until the pointer is back. The pointer's position in
// the window, which is the form's own, is exact; the one Qt gives the widget is rounded to
// whole points, which at a scale factor above 1 puts the last device pixels outside.
bool TForm::pointerInside(const QMouseEvent *event) {
    const QPointF p = event->scenePosition();
    if (p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height()) {
        pointerOut_ = false;
        return true;
    }
    pointerLeft();
    return false;
}

void TForm::pointerLeft() {
    if (std::exchange(pointerOut_, true)) return;
    emit OnMouseLeave(this);
}

void TForm::mousePressEvent(QMouseEvent *event) {
    pointerInside(event);
    QWidget::mousePressEvent(event);
}

void TForm::mouseReleaseEvent(QMouseEvent *event) {
    const bool inside = pointerInside(event);
    if (event->button() != Qt::LeftButton) return;
    // The release that ends a double click is no click of its own.
    if (std::exchange(swallowNextRelease_, false)) return;
    if (inside) emit OnClick(this);
}

void TForm::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!pointerInside(event) || event->button() != Qt::LeftButton) return;
    swallowNextRelease_ = true;
    emit OnDblClick(this);
}

void TForm::mouseMoveEvent(QMouseEvent *event) {
    if (!pointerInside(event)) return; // outside there is nothing to draw the pointer on
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(this, TShiftState(event->modifiers()) | TShiftState(event->buttons()), p.x(),
                     p.y());
}

// The pointer coming in is its first move inside: on Wayland the enter is all the window is
// told until the pointer moves again.
void TForm::enterEvent(QEnterEvent *event) {
    pointerOut_ = false;
    const QPoint p = event->position().toPoint();
    if (rect().contains(p))
        emit OnMouseMove(this, TShiftState(event->modifiers()) | TShiftState(event->buttons()),
                         p.x(), p.y());
    QWidget::enterEvent(event);
}

void TForm::leaveEvent(QEvent *event) {
    pointerLeft();
    QWidget::leaveEvent(event);
}

void TForm::keyPressEvent(QKeyEvent *event) {
    emit OnKeyDown(this, event->key(), TShiftState(event->modifiers()));
    const QString text = event->text();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    emit OnKeyPress(this, text.front());
}
