#pragma once

#include "Form.h"
#include "GameState.h"
#include "Kugel.h"
#include "Outside.h"
#include "Timer.h"

#include <memory>

namespace Ui {
class TForm1;
}

// The playground: a click starts a game, the clock counts the seconds and adds balls,
// a touch or leaving the playground loses, and g and c switch god mode and colours.
class TForm1 : public TForm {
    Q_OBJECT

  public:
    explicit TForm1(QWidget *Owner);
    ~TForm1() override;

    TTimer *const Zeit;
    // Where the game's seed and pointer come from and its end and message go: the player's
    // side unless a re-simulation plays on this playground.
    TOutside *Outside = &PlayerOutside();

    void NewGame();
    void Lost();

  public slots:
    void FormCreate(TObject *Sender);
    void FormClick(TObject *Sender);
    void FormDblClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyPress(TObject *Sender, QChar Key);
    void FormMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void FormMouseLeave(TObject *Sender);
    void ZeitTimer(TObject *Sender);

  private:
    void AddBall();
    void PointerOutLoses();
    void ReleaseBalls();

    const std::unique_ptr<Ui::TForm1> ui;
};
