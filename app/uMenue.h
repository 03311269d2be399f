#pragma once

#include "Form.h"
#include "Label.h"
#include "SpeakerButton.h"

#include <memory>

namespace Ui {
class TForm2;
}

// The menu: "Start A New Game" opens a fresh playground modally, "Exit" ends the program.
// Under them the best time, once there is one, opens the best-times table. In one corner,
// once the last game's replay is kept, a line to watch it; in the other a speaker shows
// whether sound is on, and switches it; beside it a line opens the world table.
class TForm2 : public TForm {
    Q_OBJECT

  public:
    explicit TForm2(QWidget *Owner);
    ~TForm2() override;

    TLabel *Label1() const;
    TLabel *Label2() const;
    TLabel *BestTimeLabel() const;
    TLabel *LastGameLabel() const;
    TLabel *WorldLabel() const;
    TSpeakerButton *SoundButton() const;

  public slots:
    void Label1Click(TObject *Sender);
    void Label2Click(TObject *Sender);
    void BestTimeLabelClick(TObject *Sender);
    void LastGameLabelClick(TObject *Sender);
    void WorldLabelClick(TObject *Sender);
    void SoundButtonClick(TObject *Sender);
    void NewGameActionExecute();
    void BestTimesActionExecute();
    void QuitActionExecute();
    void Label1MouseEnter(TObject *Sender);
    void Label1MouseLeave(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar Key);
    void FormMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);

  private:
    // The best time as the table has it now; newBest when the game just played set it.
    void ShowBestTime(bool newBest);
    // The line to watch the last game, while its replay is kept.
    void ShowLastGame();
    // The speaker as the sound is now.
    void ShowSound();

    const std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2 *Form2;
