#include "uMenue.h"

#include "BestTimes.h"
#include "GameState.h"
#include "uBestTimes.h"
#include "uMain.h"

#include "ui_uMenue.h"

TForm2 *Form2 = nullptr;

namespace {
constexpr int kRestingPoints = 20;
constexpr int kHoverPoints = 25;
} // namespace

TForm2::TForm2(QWidget *Owner) : TForm(Owner), ui(std::make_unique<Ui::TForm2>()) {
    Load(*ui);
    ShowBestTime(false);
}

TForm2::~TForm2() = default;

TLabel *TForm2::Label1() const {
    return ui->Label1;
}

TLabel *TForm2::Label2() const {
    return ui->Label2;
}

TLabel *TForm2::BestTimeLabel() const {
    return ui->BestTimeLabel;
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
    ui->BestTimeLabel->setVisible(!table.isEmpty());
    if (table.isEmpty()) return;
    const String seconds = IntToStr(table.first().Seconds);
    ui->BestTimeLabel->setText(newBest ? "New best time: " + seconds + "sec !"
                                       : "Best time: " + seconds + "sec");
}

void TForm2::Label1MouseEnter(TObject *Sender) {
    auto *label = qobject_cast<TLabel *>(Sender);
    if (!label) return;
    label->SetFontStyle(TFontStyle::Bold);
    label->SetFontSize(kHoverPoints);
}

void TForm2::Label1MouseLeave(TObject *Sender) {
    auto *label = qobject_cast<TLabel *>(Sender);
    if (!label) return;
    label->SetFontStyle(TFontStyle::Regular);
    label->SetFontSize(kRestingPoints);
}

void TForm2::FormKeyPress(TObject *, QChar) {}

void TForm2::FormMouseMove(TObject *, TShiftState, int, int) {}
