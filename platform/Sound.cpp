/*
 * Passes effects to the output, if one is set, and holds them back while muted.
 */
#include "Sound.h"

TSound Sound;

void TSound::Play(const String &effect) {
    if (!muted_ && output_) output_->Play(effect);
}

void TSound::Prepare() {
    if (!muted_ && output_) output_->Prepare();
}

void TSound::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (output_) {
        if (muted_)
            output_->Stop();
        else
            output_->Prepare();
    }
    emit MutedChanged(muted_);
}

std::unique_ptr<TSoundOutput> TSound::SetOutput(std::unique_ptr<TSoundOutput> output) {
    // After the swap the parameter owns the former output, and returning it moves it to the
    // caller.
    std::swap(output, output_);
    return output;
}
