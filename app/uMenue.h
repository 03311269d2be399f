#pragma once

#include "Form.h"
#include "Label.h"

#include "ui_uMenue.h"

// The menu: "Start A New Game" opens a fresh playground modally, "Exit" ends the program.
class TForm2 : public TForm {
    Q_OBJECT

  public:
    explicit TForm2(QWidget *Owner);

    TLabel *Label1() const { return ui.Label1; }
    TLabel *Label2() const { return ui.Label2; }

  public slots:
    void Label1Click(TObject *Sender);
    void Label2Click(TObject *Sender);
    void Label1MouseEnter(TObject *Sender);
    void Label1MouseLeave(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);

  private:
    Ui::TForm2 ui;
};

extern TForm2 *Form2;
