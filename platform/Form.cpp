#include "Form.h"

#include "Placement.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {
// Frames are shown at most this often; drawings in between are shown together.
constexpr int kFrameMilliseconds = 16;
} // namespace

TForm::TForm(QWidget *owner) : QWidget(owner, Qt::Window) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &TForm::presentFrame);
    // A frame due now is shown before the event loop goes to sleep, on the wakeup that drew
    // it, rather than on a wakeup of its own.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (frameTimer_.isActive() && frameTimer_.remainingTime() == 0) presentFrame();
        });
    canvas_.OnDirty = [this] { scheduleFrame(); };
}

void TForm::loaded() {
    canvas_.Font = font();
    emit OnCreate(this);
}

void TForm::SetClientWidth(int width) {
    clientWidth_ = width;
    applyClientSize();
}

void TForm::SetClientHeight(int height) {
    clientHeight_ = height;
    applyClientSize();
}

void TForm::applyClientSize() {
    if (borderStyle_ == "bsDialog")
        setFixedSize(clientWidth_, clientHeight_);
    else
        resize(clientWidth_, clientHeight_);
    canvas_.Resize(clientWidth_, clientHeight_, devicePixelRatioF(), color_);
}

void TForm::SetColor(TColor color) {
    color_ = color;
    canvas_.Clear(color_);
}

void TForm::SetBorderStyle(const QString &style) {
    if (style == "bsDialog") {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    } else if (style == "bsSizeable") {
        setWindowFlags(Qt::Window);
    } else {
        qWarning("TForm: unknown border style %s", qPrintable(style));
        return;
    }
    borderStyle_ = style;
    applyClientSize();
}

void TForm::SetPosition(const QString &position) {
    if (position != "poScreenCenter" && position != "poDesigned") {
        qWarning("TForm: unknown position %s", qPrintable(position));
        return;
    }
    position_ = position;
}

TPoint TForm::ScreenToClient(TPoint screen) const {
    const QPoint p = mapFromGlobal(QPoint(screen.X, screen.Y));
    return {p.x(), p.y()};
}

void TForm::Refresh() {
    canvas_.Clear(color_);
}

int TForm::ShowModal() {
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
    return 0;
}

void TForm::scheduleFrame() {
    if (frameTimer_.isActive()) return;
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMilliseconds;
    frameTimer_.start(int(std::max<qint64>(0, kFrameMilliseconds - since)));
}

void TForm::presentFrame() {
    frameTimer_.stop();
    // Paced from the request, not the paint: a late paint must not let two frames follow
    // each other closely.
    sinceFrame_.start();
    repaint(canvas_.TakeDirty());
}

void TForm::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    canvas_.Present(painter, event->region());
    ++frames_;
}

void TForm::centreOnScreen() {
    CentreOnPlayersMonitor(this);
}

void TForm::showEvent(QShowEvent *event) {
    if (position_ == "poScreenCenter" && !centred_) {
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

void TForm::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    // The release that ends a double click is no click of its own.
    if (std::exchange(swallowNextRelease_, false)) return;
    if (rect().contains(event->position().toPoint())) emit OnClick(this);
}

void TForm::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    swallowNextRelease_ = true;
    emit OnDblClick(this);
}

void TForm::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(this, TShiftState(event->modifiers()) | TShiftState(event->buttons()), p.x(),
                     p.y());
}

void TForm::leaveEvent(QEvent *event) {
    emit OnMouseLeave(this);
    QWidget::leaveEvent(event);
}

void TForm::keyPressEvent(QKeyEvent *event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    QChar key = text.front();
    emit OnKeyPress(this, key);
}
