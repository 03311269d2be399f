#include "uMenue.h"

#include "BestTimes.h"
#include "GameState.h"
#include "uBestTimes.h"
#include "uMain.h"

TForm2 *Form2 = nullptr;

namespace {
constexpr int kRestingPoints = 20;
constexpr int kHoverPoints = 25;
} // namespace

TForm2::TForm2(QWidget *Owner) : TForm(Owner) {
    Load(ui);
    ShowBestTime(false);
}

void TForm2::Label1Click(TObject *) {
    const int recorded = BestTimes.Recorded();
    GameState.Form1 = new TForm1(this);
    GameState.Form1->ShowModal();
    ShowBestTime(BestTimes.Recorded() > recorded && BestTimes.LastRank() == 1);
}

void TForm2::Label2Click(TObject *) {
    Close();
}

void TForm2::BestTimeLabelClick(TObject *) {
    (new TBestTimesForm(this))->ShowModal(); // freed when it closes
}

void TForm2::ShowBestTime(bool newBest) {
    const QList<TBestTime> table = BestTimes.Table();
    ui.BestTimeLabel->setVisible(!table.isEmpty());
    if (table.isEmpty()) return;
    const String seconds = IntToStr(table.first().Seconds);
    ui.BestTimeLabel->setText(newBest ? "New best time: " + seconds + "sec !"
                                      : "Best time: " + seconds + "sec");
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

void TForm2::FormKeyPress(TObject *, QChar) {}

void TForm2::FormMouseMove(TObject *, TShiftState, int, int) {}
