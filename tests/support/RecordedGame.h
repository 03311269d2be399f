#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <cstdint>

// A real game, played on the manual clock by the game's own playground and recorded by the
// game's own recorder, as a player's would be: for suites that need replays of known games
// (the verifier's, the world table's).
struct RecordedGameOptions {
    // The rules' random stream is seeded with this before the game starts; the game draws
    // its own seed from it.
    std::uint64_t seed = 1;
    // Where the pointer goes, in client coordinates: one point every stepMs of game time
    // from the start, then it stays. Empty: it stays in the middle of the playground.
    QList<QPoint> path;
    int stepMs = 20;
    // God mode on from before the start, or 'g' typed at these moments (-1: never).
    bool godModeAtStart = false;
    int godModeOnAtMs = -1;
    int godModeOffAtMs = -1;
    enum class End {
        Touch, // the game runs until a ball touches the pointer
        Leave, // the pointer leaves the playground at endAtMs
        Close, // the playground's frame is closed at endAtMs
    };
    End end = End::Touch;
    // Leave, Close: when. Touch: the longest it waits for a touch; after that the playground
    // is closed.
    int endAtMs = 5000;
};

// What the game itself showed at its end: the suites compare a verifier's facts with it.
struct RecordedGameOutcome {
    bool lost = false; // the loss message showed
    int seconds = 0;   // the clock's count at the end
    int objects = 0;   // balls at the end
};

// Plays the game and returns its replay file's bytes. Needs a QApplication (the offscreen
// platform does) and no game running.
QByteArray RecordGame(const RecordedGameOptions &options, RecordedGameOutcome *outcome = nullptr);
