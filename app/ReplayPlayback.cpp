#include "ReplayPlayback.h"

#include "Resimulation.h"
#include "uMain.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace {
// The probe notes the wipes at every whole second of the game's time.
constexpr std::int64_t kProbeStep = 1000;
// Drawing from the start, before any whole second.
constexpr std::int64_t kFromTheStart = -1;
} // namespace

TReplayPlayback::TReplayPlayback(const TReplay &replay, qreal ratio)
    : replay_(replay), ratio_(ratio) {
    restart();
    startDrawing();
    run(0);
}

TReplayPlayback::~TReplayPlayback() = default;

void TReplayPlayback::restart() {
    game_ = std::make_unique<TResimulation>(replay_);
    game_->OnMessage = [this](const String &text) {
        endText_ = text;
        keepEnd();
    };
    TCanvas *canvas = game_->Playground()->Canvas;
    // Only this playback takes what changed on the picture; the hidden playground shows no
    // frames.
    canvas->OnDirty = nullptr;
    canvas->SetDevicePixelRatio(ratio_);
    position_ = 0;
    ended_ = false;
    endKept_ = false;
    endText_.clear();
    allChanged_ = true;
}

// What shows from now on is drawn; the picture starts from a wipe, as the game's did.
void TReplayPlayback::startDrawing() {
    game_->SetDrawing(true);
    game_->Playground()->Refresh();
}

void TReplayPlayback::run(std::int64_t ms) {
    game_->RunUntil(ms);
    if (!game_->Ended()) {
        position_ = ms;
        return;
    }
    position_ = game_->Now();
    if (ended_) return;
    ended_ = true;
    if (game_->DivergedAt() != 0) {
        endText_ = QCoreApplication::translate("TReplayViewer", "Not as recorded from second %1.")
                       .arg(game_->DivergedAt());
        // What differs, for whoever looks into it.
        std::fputs(QString("morvane: the replay differs at second %1: %2\n")
                       .arg(game_->DivergedAt())
                       .arg(game_->Divergence())
                       .toLocal8Bit()
                       .constData(),
                   stderr);
    } else if (endText_.isEmpty()) // closed: the picture stays as it was
        endText_ = QCoreApplication::translate("TReplayViewer", "The game was closed at %1sec.")
                       .arg(game_->Seconds());
    if (!endKept_ && game_->Playground()) keepEnd();
}

// The picture as the game ended, before the playground is wiped and goes.
void TReplayPlayback::keepEnd() {
    const TForm1 *playground = game_->Playground();
    const TCanvas &canvas = *playground->Canvas;
    const QRect all(0, 0, playground->ClientWidth(), playground->ClientHeight());
    end_.Resize(all.width(), all.height(), canvas.DevicePixelRatio(), playground->Color());
    end_.CopyFrom(canvas, all);
    endKept_ = true;
    allChanged_ = true;
}

bool TReplayPlayback::Ended() const {
    return ended_;
}

int TReplayPlayback::Seconds() const {
    return game_->Seconds();
}

int TReplayPlayback::Objects() const {
    return game_->Objects();
}

const TCanvas &TReplayPlayback::Picture() const {
    if (endKept_ || !game_->Playground()) return end_;
    return *game_->Playground()->Canvas;
}

QRegion TReplayPlayback::TakeChanged() {
    TCanvas *canvas = game_->Playground() ? game_->Playground()->Canvas : nullptr;
    const QRegion changed = canvas ? canvas->TakeDirty() : QRegion();
    if (!std::exchange(allChanged_, false)) return ended_ ? QRegion() : changed;
    return QRect(0, 0, replay_.Start.ClientWidth, replay_.Start.ClientHeight);
}

void TReplayPlayback::PlayTo(std::int64_t ms) {
    if (ended_ || ms <= position_) return;
    run(ms);
}

void TReplayPlayback::Seek(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    if (ended_ && ms >= position_) return; // it stays at its end
    const std::int64_t start = drawingStart(ms);
    if (!ended_ && ms >= position_) {
        // On from here: drawn on where no wipe lies between here and there.
        if (start > position_) {
            game_->SetDrawing(false);
            run(start);
            startDrawing();
        }
    } else {
        restart();
        if (start != kFromTheStart) {
            game_->SetDrawing(false);
            run(start);
        }
        startDrawing();
    }
    run(ms);
    allChanged_ = true;
}

// The last whole second before the last wipe up to `target`; kFromTheStart when there is
// none.
std::int64_t TReplayPlayback::drawingStart(std::int64_t target) {
    if (!probe_) {
        probe_ = std::make_unique<TResimulation>(replay_);
        probe_->RunUntil(0);
        wipesAt_ = {probe_->PictureClears()};
    }
    const qsizetype second = qsizetype(target / kProbeStep);
    while (wipesAt_.size() <= second && !probe_->Ended()) {
        probe_->RunUntil(kProbeStep * wipesAt_.size());
        // The loss wipes the picture after its message; that wipe never shows.
        if (!probe_->Ended()) wipesAt_.append(probe_->PictureClears());
    }
    const qsizetype last = std::min(second, wipesAt_.size() - 1);
    for (qsizetype i = last - 1; i >= 0; --i)
        if (wipesAt_[i] < wipesAt_[last]) return kProbeStep * i;
    return kFromTheStart;
}
