/*
 * Ticks, seeks and keys change where the replay stands or how it runs, and showMoment then draws
 * the picture, caption and strip from that state. The playing time lives in clockMicroseconds_,
 * which ticks advance and seeks set again from the position reached. The playback object is made
 * in FormCreate, so the position, seeking and drawing depend on that having run. The functions at
 * the end read or parse a replay, report an unusable one in a message, and otherwise build a
 * viewer that frees itself on closing.
 */
#include "uReplayViewer.h"

#include "Dialogs.h"
#include "ReplayPlayback.h"
#include "uMain.h"

#include "ui_uReplayViewer.h"

#include <QFileInfo>

namespace {
// The strip under the picture.
constexpr int kStripHeight = 22;
constexpr int kStripMargin = 6;
constexpr int kStatusWidth = 108;

// Minutes and seconds, as a player reads a clock.
String clockText(std::int64_t ms) {
    // Part seconds are cut off and minutes run on past an hour: 65432 ms gives 1:05, 3600000 ms
    // gives 60:00.
    const std::int64_t seconds = ms / 1000;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

String speedText(int quarters) {
    // Speeds are powers of two, so below 4 there are only 1 and 2, giving x0.25 and x0.50; 16
    // gives x4 without a remainder.
    return quarters >= 4 ? "x" + IntToStr(quarters / 4) : "x0." + IntToStr(25 * quarters);
}
} // namespace

TReplayViewer::TReplayViewer(QWidget *Owner, const TReplay &replay)
    : TForm(Owner), PlayTimer(new TTimer(this)), replay_(replay),
      ui(std::make_unique<Ui::TReplayViewer>()) {
    // No tick may come before FormCreate has made playback_, which PlayTimerTimer dereferences.
    PlayTimer->SetEnabled(false);
    PlayTimer->SetInterval(kTickMilliseconds);
    PlayTimer->OnTimer = [this](TObject *Sender) { PlayTimerTimer(Sender); };
    Load(*ui);
}

// Defined here because the unique_ptr members need the complete Ui and playback types to delete
// them.
TReplayViewer::~TReplayViewer() = default;

TLabel *TReplayViewer::MessageLabel() const {
    return ui->MessageLabel;
}

TLabel *TReplayViewer::StatusLabel() const {
    return ui->StatusLabel;
}

std::int64_t TReplayViewer::Position() const {
    return playback_->Position();
}

bool TReplayViewer::Ended() const {
    return playback_->Ended();
}

int TReplayViewer::PictureHeight() const {
    return replay_.Start.ClientHeight;
}

// The window takes the recorded playground's size, and the strip below it.
void TReplayViewer::FormCreate(TObject *) {
    const int width = replay_.Start.ClientWidth;
    const int height = replay_.Start.ClientHeight;
    SetClientWidth(width);
    SetClientHeight(height + kStripHeight);
    // Centres the label in the strip: one 16 pixels high starts 3 pixels below the picture.
    const int labelTop = height + (kStripHeight - ui->MessageLabel->height()) / 2;
    ui->MessageLabel->setGeometry(kStripMargin, labelTop, width - 2 * kStripMargin - kStatusWidth,
                                  ui->MessageLabel->height());
    // The message ends where this label begins: at width 400 it is 280 wide from 6, and the status
    // starts at 286.
    ui->StatusLabel->setGeometry(width - kStripMargin - kStatusWidth, labelTop, kStatusWidth,
                                 ui->StatusLabel->height());
    const String keys = tr("Space: pause or play on, Left and Right: five seconds back or "
                           "forward, + and -: faster or slower, Home: from the start, Escape: "
                           "close");
    ui->MessageLabel->setToolTip(keys);
    ui->StatusLabel->setToolTip(keys);
    // Must come before showMoment and the timer's start, since both use it.
    playback_ = std::make_unique<TReplayPlayback>(replay_, devicePixelRatioF());
    showMoment();
    PlayTimer->SetEnabled(true);
}

void TReplayViewer::FormKeyDown(TObject *, TKey Key, TShiftState) {
    if (Key == vkEscape) {
        Close();
    } else if (Key == vkLeft) {
        // Within the first five seconds this target is negative; seek takes its clock from the
        // position reached, not from the one asked for.
        seek(Position() - kSeekMilliseconds);
    } else if (Key == vkRight) {
        seek(Position() + kSeekMilliseconds);
    } else if (Key == vkHome) {
        // Home also ends a pause, while Left and Right leave it as it is.
        paused_ = false;
        seek(0);
    }
}

void TReplayViewer::FormKeyPress(TObject *, QChar Key) {
    // The bounds hold the speed between 1 and 64 quarters. Without the lower one, 1 / 2 would give
    // 0 and the clock would stand still.
    if (Key == QLatin1Char(' '))
        paused_ = !paused_;
    else if (Key == QLatin1Char('+'))
        quarters_ = std::min(quarters_ * 2, kFastest);
    else if (Key == QLatin1Char('-'))
        quarters_ = std::max(quarters_ / 2, kSlowest);
    else
        return;
    // Drawn here because ticks return early during a pause and would not bring the strip up to
    // date.
    showMoment();
}

void TReplayViewer::FormClose(TObject *, TCloseAction &Action) {
    // Stops the ticks before the form goes. With caFree the form is deleted after closing, so
    // callers must not keep its pointer.
    PlayTimer->SetEnabled(false);
    Action = caFree;
}

void TReplayViewer::PlayTimerTimer(TObject *) {
    if (paused_ || playback_->Ended()) return;
    // Microseconds keep the fraction at slow speeds: at x0.25 a tick adds 2500, so four ticks make
    // 10 ms, where whole milliseconds would give only 8.
    clockMicroseconds_ += std::int64_t(kTickMilliseconds) * 1000 * quarters_ / kNormal;
    playback_->PlayTo(clockMicroseconds_ / 1000);
    showMoment();
}

void TReplayViewer::seek(std::int64_t ms) {
    playback_->Seek(ms);
    clockMicroseconds_ = playback_->Position() * 1000;
    showMoment();
}

// The picture where it changed, the caption as the game's with the replay's name before it,
// and the strip.
void TReplayViewer::showMoment() {
    Canvas->CopyFrom(playback_->Picture(), playback_->TakeChanged());
    // The game's own caption, in the same words.
    SetCaption(tr("Replay - %1")
                   .arg(TForm1::tr("Time: %1sec Objects: %2")
                            .arg(playback_->Seconds())
                            .arg(playback_->Objects())));
    // The end outranks a pause, so a finished game shows its message even when paused_ is set.
    String message;
    if (playback_->Ended())
        message = playback_->EndText();
    else if (paused_)
        message = tr("Paused: Space plays on");
    else
        message = tr("Space, Left, Right, +, -, Home, Escape");
    ui->MessageLabel->setText(message);
    // The recorded length is in seconds and is widened before it is multiplied. At 65 of 150
    // seconds and 8 quarters this reads "1:05 / 2:30  x2".
    ui->StatusLabel->setText(clockText(Position()) + " / " +
                             clockText(std::int64_t(playback_->RecordedSeconds()) * 1000) + "  " +
                             speedText(quarters_));
}

TReplayViewer *OpenReplayViewer(QWidget *owner, const QString &path) {
    const TReplayFile file = ReadReplay(path);
    if (file.kind != TReplayFile::Usable) {
        ShowMessage(TReplayViewer::tr("The replay %1 cannot be watched: %2.")
                        .arg(QFileInfo(path).fileName(), file.problem));
        return nullptr;
    }
    // The viewer holds its own copy of the replay, so the local file may end here.
    return new TReplayViewer(owner, file.replay);
}

void WatchReplay(QWidget *owner, const QString &path) {
    // A nullptr needs no further message, as OpenReplayViewer has already shown one.
    if (TReplayViewer *viewer = OpenReplayViewer(owner, path))
        viewer->ShowModal(); // freed when it closes
}

void WatchReplayBytes(QWidget *owner, const QByteArray &bytes, const QString &name) {
    // The bytes go straight to the parser, with no file in between.
    const TReplayFile file = ParseReplay(bytes);
    if (file.kind != TReplayFile::Usable) {
        ShowMessage(
            TReplayViewer::tr("The replay %1 cannot be watched: %2.").arg(name, file.problem));
        return;
    }
    (new TReplayViewer(owner, file.replay))->ShowModal(); // freed when it closes
}
