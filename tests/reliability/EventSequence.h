#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class TForm2;

// What a player, the window system or time can do to the game at one moment.
enum class Act {
    OpenFromMenu, // "Start A New Game"
    Click,
    DoubleClick,
    Key,          // g, c, G, C or another key
    MoveInside,   // the pointer moves to a point of the playground
    MoveOntoBall, // the pointer moves onto a ball
    MoveOutside,  // the pointer jumps out, and the window system says so
    Leave,        // the window system reports the pointer gone
    AdvanceTime,  // a few milliseconds pass: ball ticks in their timers' order
    ClockSecond,  // a whole second passes
    Seconds,      // many seconds pass at once
    TickBall,     // one running ball ticks, out of the timers' order
    TickClock,    // the clock ticks, out of the timers' order
    GodStretch,   // god mode on, then a long stretch of clock ticks with no ball moving
    Dismiss,      // OK on the loss message
    CloseFrame,   // the close button of the playground's frame
};

struct Step {
    Act act;
    int a; // which point, key, ball or span of time
    int b;
    int index; // place in the generated sequence, kept when steps are dropped
};

// What a step's numbers mean for its act. Worked out in one place, so that a sequence is
// described as it runs.
struct StepArgs {
    QPoint point;         // Click, DoubleClick, MoveInside, MoveOntoBall without balls: in
                          // the playground; MoveOutside: left of it
    char key = 0;         // Key
    int which = 0;        // MoveOntoBall: a ball of the game, TickBall: a running ball (modulo)
    int milliseconds = 0; // AdvanceTime, ClockSecond, Seconds
    int clockTicks = 0;   // GodStretch
};
StepArgs Decode(const Step &step);

QString Describe(const Step &step);

// A short random sequence of steps, the same for the same seed.
std::vector<Step> GenerateSteps(std::uint64_t seed);

// What the runs went through, to show how far they reach.
struct Tally {
    long games = 0;    // started
    long losses = 0;   // ended by a dismissed loss message
    long closes = 0;   // ended by closing the playground, also when a run winds up
    long replayed = 0; // recorded and re-simulated, exactly
    long mostBalls = 0;
    long mostSeconds = 0;   // the clock's count in the longest game
    long dozensReached = 0; // runs with a game of 24 balls or more
    long fullReached = 0;   // runs with a game whose table of balls was full
};

// Drives the menu and the playgrounds it opens through the steps, each step run from
// the event loop that is current at that moment (a playground's modal loop, the loss
// message's loop), and checks the game after every step; every game that ends is recorded
// and re-simulated, with the state at every clock second compared. Returns what went wrong first,
// or an empty text. The random generator of the game is seeded from the seed. A run that
// has not ended after a minute fails with a text that TimedOut recognises.
QString RunSteps(TForm2 *menu, std::uint64_t seed, const std::vector<Step> &steps,
                 Tally *tally = nullptr);
bool TimedOut(const QString &failure);

// Drops steps from a failing sequence as long as it keeps failing.
std::vector<Step> Shrink(TForm2 *menu, std::uint64_t seed, std::vector<Step> steps);
