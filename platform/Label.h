#pragma once

#include "Colors.h"
#include "Types.h"

#include <QLabel>

enum class TFontStyle { Regular, Bold };

// A text label with the pointer events of the game's windows. One that answers clicks is a
// button for assistive technology: its text names it, and its press action clicks it.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(uint FontColor READ FontColor WRITE SetFontColor)

  public:
    explicit TLabel(QWidget *parent = nullptr);

    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    void SetFontStyle(TFontStyle style);
    void SetFontSize(int points);
    // Something answers its clicks.
    bool Clickable() const;

  signals:
    void OnClick(TObject *Sender);
    void OnMouseEnter(TObject *Sender);
    void OnMouseLeave(TObject *Sender);

  protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    TColor fontColor_ = clBlack;
};
