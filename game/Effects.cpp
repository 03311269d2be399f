/*
 * Builds each WAV resource path from the effect's own name, so the two must match exactly.
 */
#include "Effects.h"

QList<TSoundEffect> GameEffects() {
    QList<TSoundEffect> effects;
    for (const String &name : {Effect::GameStart, Effect::NewBall, Effect::LostByTouch,
                               Effect::LostByLeaving, Effect::NewBestTime})
        effects.append({name, ":/morvane/sounds/" + name + ".wav"});
    return effects;
}
