#include "uMenue.h"

#include "GameState.h"
#include "uMain.h"

TForm2 *Form2 = nullptr;

namespace {
constexpr int kRestingPoints = 20;
constexpr int kHoverPoints = 25;
} // namespace

TForm2::TForm2(QWidget *Owner) : TForm(Owner) {
    Load(ui);
}

void TForm2::Label1Click(TObject *) {
    GameState.Form1 = new TForm1(this);
    GameState.Form1->ShowModal();
}

void TForm2::Label2Click(TObject *) {
    Close();
}

void TForm2::Label1MouseEnter(TObject *Sender) {
    auto *label = static_cast<TLabel *>(Sender);
    label->SetFontStyle(TFontStyle::Bold);
    label->SetFontSize(kHoverPoints);
}

void TForm2::Label1MouseLeave(TObject *Sender) {
    auto *label = static_cast<TLabel *>(Sender);
    label->SetFontStyle(TFontStyle::Regular);
    label->SetFontSize(kRestingPoints);
}

void TForm2::FormKeyPress(TObject *, QChar &) {}

void TForm2::FormMouseMove(TObject *, TShiftState, int, int) {}
