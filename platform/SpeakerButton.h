#pragma once

#include "Colors.h"
#include "Types.h"

#include <QAbstractButton>

// A small speaker that shows whether sound is on (sound waves) or off (a cross), drawn at
// any scale. A click raises OnClick; the symbol changes only when told, through SetSoundOn.
// It takes no keyboard focus, so that the window's keys stay with the window.
class TSpeakerButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(uint SymbolColor READ SymbolColor WRITE SetSymbolColor)

  public:
    explicit TSpeakerButton(QWidget *parent = nullptr);

    bool SoundOn() const { return isChecked(); }
    void SetSoundOn(bool on) { setChecked(on); }
    TColor SymbolColor() const { return color_; }
    void SetSymbolColor(TColor color);

  signals:
    void OnClick(TObject *Sender);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override {} // the program decides, not the click

  private:
    TColor color_ = clBlack;
};
