#pragma once

#include "Canvas.h"
#include "Colors.h"
#include "Scheduler.h"
#include "Types.h"

#include <QWidget>
#include <chrono>

class QEventLoop;

// A top-level window loaded from its description. Its window events arrive as the
// signals below; the description's connections bind them to the handlers of the
// concrete form by name. What is drawn on its canvas reaches the window in frames that the
// scheduler shows: at once when the drawing answers the player's input, else at the
// display's pace.
class TForm : public QWidget, public FrameClient {
    Q_OBJECT
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)

  public:
    // The window's frame. bsDialog: fixed size, no minimise or maximise; bsSizeable: a normal
    // frame.
    enum TFormBorderStyle { bsSizeable, bsDialog };
    Q_ENUM(TFormBorderStyle)
    // Where the window first shows. poScreenCenter: centred, on the monitor of the form that
    // opened it, or for a form of its own on the monitor under the pointer; poDesigned: where
    // the window system puts it.
    enum TPosition { poDesigned, poScreenCenter };
    Q_ENUM(TPosition)

    explicit TForm(QWidget *owner = nullptr);

    TCanvas *const Canvas = &canvas_;

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    String Caption() const { return windowTitle(); }
    void SetCaption(const String &caption) { setWindowTitle(caption); }
    TPoint ScreenToClient(TPoint screen) const;

    // Wipes everything drawn on the canvas, at once, to the form's colour.
    void Refresh();
    void Close() { close(); }
    // Shows the form and runs a nested event loop until it closes; then the window that was
    // active before has the focus again.
    void ShowModal();
    bool Modal() const { return modalLoop_ != nullptr; }

    // Frames shown since the form was created.
    long FramesPresented() const { return frames_; }

    void PresentFrame(FrameKind kind) override;
    std::chrono::nanoseconds FramePeriod() const override { return framePeriod_; }

  signals:
    void OnCreate(TObject *Sender);
    void OnClick(TObject *Sender);
    void OnDblClick(TObject *Sender);
    // A key went down, whatever it types (arrows and Home type nothing); a key that types a
    // character raises OnKeyPress right after.
    void OnKeyDown(TObject *Sender, TKey Key, TShiftState Shift);
    void OnKeyPress(TObject *Sender, QChar Key);
    void OnMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    // The pointer has left the client area: the window system says so, or a pointer event
    // finds it outside while a held button keeps it to this window. Once, until it is back.
    void OnMouseLeave(TObject *Sender);
    void OnClose(TObject *Sender, TCloseAction &Action);
    // After the form has closed (and before a freed form goes).
    void Closed();

  protected:
    // Builds the form from its description, gives the window its frame and size once all the
    // properties are read, whatever their order, then raises OnCreate.
    template <class Description> void Load(Description &description) {
        loading_ = true;
        description.setupUi(this);
        loading_ = false;
        loaded();
    }

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    bool answerPlayer(QEvent *event);
    void loaded();
    void applyBorderStyle();
    void applyClientSize();
    void applyWindowSize();
    void followScreen();
    void centreOnScreen();
    bool pointerInside(const QMouseEvent *event);
    void pointerLeft();

    TCanvas canvas_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TColor color_ = clSilver;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TPosition position_ = poDesigned;
    bool loading_ = false; // the description's properties are being read
    bool centred_ = false;
    bool swallowNextRelease_ = false;
    bool pointerOut_ = false; // OnMouseLeave was raised, and the pointer has not been back
    QEventLoop *modalLoop_ = nullptr;

    std::chrono::nanoseconds framePeriod_;
    long frames_ = 0;
};
