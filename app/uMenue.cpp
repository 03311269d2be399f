#include "uMenue.h"

#include "BestTimes.h"
#include "Effects.h"
#include "GameState.h"
#include "SoundSwitch.h"
#include "uBestTimes.h"
#include "uMain.h"
#include "uReplayViewer.h"
#include "uWorldTable.h"

#include "ui_uMenue.h"

TForm2 *Form2 = nullptr;

namespace {
constexpr int kRestingPoints = 20;
constexpr int kHoverPoints = 25;
} // namespace

TForm2::TForm2(QWidget *Owner) : TForm(Owner), ui(std::make_unique<Ui::TForm2>()) {
    Load(*ui);
    ShowBestTime(false);
    ShowLastGame();
    ShowSound();
    connect(&Sound, &TSound::MutedChanged, this, &TForm2::ShowSound);
    SwitchSoundByKey(this);
    PrepareSoundWhenPainted(this);
    // The last game's replay reaches the disk later when another copy held the lock.
    BestTimes.WhenChanged(this, [this] { ShowLastGame(); });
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

TLabel *TForm2::LastGameLabel() const {
    return ui->LastGameLabel;
}

TLabel *TForm2::WorldLabel() const {
    return ui->WorldLabel;
}

void TForm2::WorldLabelClick(TObject *) {
    (new TWorldTableForm(this))->ShowModal(); // freed when it closes
}

TSpeakerButton *TForm2::SoundButton() const {
    return ui->SoundButton;
}

void TForm2::Label1Click(TObject *) {
    const int recorded = BestTimes.Recorded();
    Sound.Prepare(); // the game's first sound comes with the click that starts it
    GameState.Form1 = new TForm1(this);
    SwitchSoundByKey(GameState.Form1);
    GameState.Form1->ShowModal();
    const bool newBest = BestTimes.Recorded() > recorded && BestTimes.LastRank() == 1;
    ShowBestTime(newBest);
    ShowLastGame();
    if (newBest) Sound.Play(Effect::NewBestTime);
}

void TForm2::Label2Click(TObject *) {
    Close();
}

void TForm2::BestTimeLabelClick(TObject *) {
    (new TBestTimesForm(this))->ShowModal(); // freed when it closes
}

// The keyboard's way to the labels: Ctrl+N, Ctrl+H (also before there is a best time) and
// Ctrl+Q. Escape does nothing here: it also dismisses the loss message, and a key held down
// for that must not end the program.
void TForm2::NewGameActionExecute() {
    Label1Click(ui->Label1);
}

void TForm2::BestTimesActionExecute() {
    BestTimeLabelClick(ui->BestTimeLabel);
}

void TForm2::QuitActionExecute() {
    Label2Click(ui->Label2);
}

void TForm2::LastGameLabelClick(TObject *) {
    const QString path = BestTimes.LastGameReplayPath();
    if (!path.isEmpty()) WatchReplay(this, path);
}

void TForm2::ShowLastGame() {
    ui->LastGameLabel->setVisible(!BestTimes.LastGameReplayPath().isEmpty());
}

void TForm2::SoundButtonClick(TObject *) {
    SwitchSound();
}

void TForm2::ShowSound() {
    ui->SoundButton->SetSoundOn(!Sound.Muted());
    ui->SoundButton->setToolTip(Sound.Muted()
                                    ? tr("Sound is off. Click, or press M, to switch it on.")
                                    : tr("Sound is on. Click, or press M, to switch it off."));
}

void TForm2::ShowBestTime(bool newBest) {
    const QList<TBestTime> table = BestTimes.Table();
    ui->BestTimeLabel->setVisible(!table.isEmpty());
    if (table.isEmpty()) return;
    const int seconds = table.first().Seconds;
    ui->BestTimeLabel->setText(newBest ? tr("New best time: %1sec !").arg(seconds)
                                       : tr("Best time: %1sec").arg(seconds));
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
