#include "EventSequence.h"

#include "BestTimes.h"
#include "Outside.h"
#include "Random.h"
#include "Resimulation.h"
#include "TestSupport.h"
#include "uMenue.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <array>
#include <optional>
#include <random>

using namespace std::chrono_literals;

namespace {
constexpr std::array<char, 7> kKeys{'g', 'c', 'G', 'C', 'x', ' ', '1'};
constexpr int kStartingBalls = 5;
constexpr int kSecondsPerNewBall = 5;
// The clock's ticks that fill the table of balls from a game's start, and a few more.
constexpr int kFillingTicks = kSecondsPerNewBall * (TGameState::Capacity - kStartingBalls) + 20;
// A step that lets seconds pass stops after about this many ball ticks, so that a full table
// of balls does not make one step take seconds.
constexpr long kBallTicksPerStep = 50'000;
constexpr int kBallTickMilliseconds = 20;
// A run that has not ended by then is ended, and fails.
constexpr std::chrono::milliseconds kRunLimit = 60s;
const QString kTimedOut = "the run did not end within a minute";

struct Weighted {
    Act act;
    int weight;
};
constexpr std::array<Weighted, 16> kMix{{
    {Act::OpenFromMenu, 6},
    {Act::Click, 8},
    {Act::DoubleClick, 3},
    {Act::Key, 6},
    {Act::MoveInside, 6},
    {Act::MoveOntoBall, 5},
    {Act::MoveOutside, 2},
    {Act::Leave, 2},
    {Act::AdvanceTime, 12},
    {Act::ClockSecond, 4},
    {Act::Seconds, 3},
    {Act::TickBall, 10},
    {Act::TickClock, 4},
    {Act::GodStretch, 2},
    {Act::Dismiss, 6},
    {Act::CloseFrame, 3},
}};

QMessageBox *openMessage() {
    const QList<QMessageBox *> shown = ShownMessages();
    return shown.isEmpty() ? nullptr : shown.last();
}

TForm1 *openPlayground() {
    TForm1 *form = GameState.Form1;
    return form && form->isVisible() ? form : nullptr;
}

// The replay of the game that just ended, written, read back and re-simulated: empty when
// it plays again exactly.
QString replayed() {
    const TReplay *replay = PlayerOutside().LastReplay();
    if (!replay) return "the game left no replay";
    const TReplayFile file = ParseReplay(FormatReplay(*replay));
    if (file.kind != TReplayFile::Usable) return "its replay cannot be read: " + file.problem;
    TResimulation game(file.replay);
    game.RunToEnd();
    if (!game.Matches())
        return QString("its replay parts from it at second %1: %2")
            .arg(game.DivergedAt())
            .arg(game.Divergence());
    return {};
}

QList<TKugel *> runningBalls() {
    QList<TKugel *> running;
    for (TKugel *ball : CurrentBalls())
        if (ball && ball->MoveTimer && ball->MoveTimer->Enabled()) running.append(ball);
    return running;
}

// What one look at the game sees. Counts of timers and balls are those of the run: what an
// earlier failing run left behind is not counted.
struct Sight {
    int balls = 0;         // GameState.BallCount
    int filledEntries = 0; // entries of the table of balls that hold one
    int firstGap = -1;     // the first empty entry below BallCount
    int seconds = 0;
    bool godMode = false;
    int messages = 0;               // message boxes shown
    QMessageBox *message = nullptr; // the last of them
    TForm1 *playground = nullptr;   // the open one
    int playgroundsAlive = 0;       // the menu's, open or not
    bool form1Closed = false;       // Form1 refers to a playground that is not open
    int runningBalls = 0;
    bool clockRuns = false;
    int armedTimers = 0;
    int ballsAlive = 0;
    int recorded = 0; // results the best times have recorded
};

// A game followed from one look to the next.
struct Game {
    int recordedBefore = 0; // results recorded before it started
    int messages = 0;       // loss messages it showed
    bool godModeSeen = false;
};

// A game that has ended since the last look.
struct EndedGame {
    Act by; // the last step: Dismiss for a loss, CloseFrame for a closed playground
    int messages = 0;
    int recorded = 0; // results recorded while it ran
    bool godModeSeen = false;
};

// What the bookkeeping learned at a look.
struct News {
    std::optional<EndedGame> ended;
    bool messageOpened = false; // a loss message opened since the last look
    int messagesInGame = 0;     // in the running game, that one included
};

// The checks: each an invariant of the game, returning what is wrong, or an empty text.

// The table holds BallCount balls, in its first entries, none beyond.
QString checkBallTable(const Sight &s) {
    if (s.balls != 0 && (s.balls < kStartingBalls || s.balls > TGameState::Capacity))
        return QString("BallCount is %1").arg(s.balls);
    if (s.filledEntries != s.balls)
        return QString("%1 filled entries for BallCount %2").arg(s.filledEntries).arg(s.balls);
    if (s.firstGap >= 0) return QString("entry %1 is empty").arg(s.firstGap);
    return {};
}

// At most one message and one playground, and Form1 is the open one.
QString checkWindows(const Sight &s) {
    if (s.messages > 1) return QString("%1 messages open").arg(s.messages);
    const int open = s.playground ? 1 : 0;
    if (s.playgroundsAlive > open)
        return QString("%1 playgrounds alive, %2 open").arg(s.playgroundsAlive).arg(open);
    if (s.form1Closed) return "Form1 refers to a closed playground";
    return {};
}

// No game: nothing runs. A game: its playground is open, and its clock and all its balls run
// until the loss shows, when the clock stops.
QString checkRunning(const Sight &s) {
    if (s.balls == 0) {
        if (s.seconds != 0) return QString("no game, %1 seconds").arg(s.seconds);
        if (s.message) return "a message without a game";
        if (s.clockRuns) return "the clock runs without a game";
    } else if (!s.playground) {
        return "a game runs without an open playground";
    } else if (s.message) {
        if (s.clockRuns) return "the clock runs while the loss is shown";
    } else {
        if (!s.clockRuns) return "a running game's clock is stopped";
        if (s.runningBalls != s.balls)
            return QString("%1 of %2 balls run").arg(s.runningBalls).arg(s.balls);
    }
    return {};
}

// A timer is armed for each running ball and for the running clock, no more.
QString checkTimers(const Sight &s) {
    if (s.armedTimers != s.runningBalls + (s.clockRuns ? 1 : 0))
        return QString("%1 timers armed for %2 running balls and the clock %3")
            .arg(s.armedTimers)
            .arg(s.runningBalls)
            .arg(s.clockRuns ? "on" : "off");
    return {};
}

// The balls alive are those of the game: a finished game's are released.
QString checkBallsAlive(const Sight &s) {
    if (s.ballsAlive != s.balls)
        return QString("%1 balls alive for %2 in the game").arg(s.ballsAlive).arg(s.balls);
    return {};
}

// The clock adds a ball every five seconds until the table is full.
QString checkNewBalls(const Sight &s) {
    if (s.balls == 0) return {};
    const int expected =
        std::min(kStartingBalls + s.seconds / kSecondsPerNewBall, TGameState::Capacity);
    if (s.balls != expected)
        return QString("%1 balls after %2 seconds, expected %3")
            .arg(s.balls)
            .arg(s.seconds)
            .arg(expected);
    return {};
}

// The caption shows the seconds and the balls once the clock has counted one.
QString checkCaption(const Sight &s) {
    if (s.balls == 0 || !s.playground) return {};
    const QString expected = s.seconds == 0
                                 ? QString("Click on Playground to start !")
                                 : QString("Time: %1sec Objects: %2").arg(s.seconds).arg(s.balls);
    if (s.playground->Caption() != expected)
        return QString("the caption reads \"%1\", expected \"%2\"")
            .arg(s.playground->Caption(), expected);
    return {};
}

// A game ends by a dismissed loss message, its only one, or by closing the playground, with
// none; it records its result when it is lost without god mode, else nothing.
QString checkGameEnd(const News &news) {
    if (!news.ended) return {};
    const EndedGame &game = *news.ended;
    if (game.by == Act::Dismiss && game.messages != 1)
        return QString("a lost game showed %1 messages").arg(game.messages);
    if (game.recorded != game.messages * (game.godModeSeen ? 0 : 1))
        return QString("%1 results recorded for a game %2 god mode, %3")
            .arg(game.recorded)
            .arg(game.godModeSeen ? "with" : "without")
            .arg(game.messages ? "lost" : "closed");
    if (game.by == Act::CloseFrame && game.messages != 0) return "a closed game showed a message";
    if (game.by != Act::Dismiss && game.by != Act::CloseFrame) return "the game ended by itself";
    return {};
}

// The game that has ended plays again exactly from its replay.
QString checkReplay(const News &news) {
    return news.ended ? replayed() : QString();
}

// A game shows one loss message, with the seconds it lasted, titled with the program's title.
QString checkLossMessage(const Sight &s, const News &news) {
    if (!news.messageOpened) return {};
    if (news.messagesInGame > 1) return "a second loss message in one game";
    const QString expected = QString("You managed it for %1sec ...").arg(s.seconds);
    if (s.message->text() != expected || s.message->windowTitle() != "Mor-Vane")
        return QString("message \"%1\" titled \"%2\", expected \"%3\"")
            .arg(s.message->text(), s.message->windowTitle(), expected);
    return {};
}

// One run of a sequence. Each step is posted to the event loop, so that it runs inside
// whatever modal loop is current. A step that ends a modal loop posts no successor: the
// step that opened that loop posts it once the loop has returned, so that the next step
// always sees the game after the window's own code has finished.
class Run {
  public:
    Run(TForm2 *menu, std::uint64_t seed, const std::vector<Step> &steps, Tally *tally)
        : menu_(menu), seed_(seed), steps_(steps), tally_(tally ? *tally : unused_) {}

    QString Go() {
        ResetGameState();
        // Whatever an earlier failing run left ticking stops now, with no playground to
        // draw on, and what it left alive is not counted against this run.
        SchedulerTesting::AdvanceTime(1000);
        ReleaseDeferred();
        aliveBefore_ = TKugel::Alive();
        armedBefore_ = SchedulerTesting::ArmedTimers();
        RandSeed(seed_);
        QEventLoop loop;
        loop_ = &loop;
        post();
        const LoopGuard guard(kRunLimit, [this] {
            if (failure_.isEmpty()) failure_ = kTimedOut;
            unwind();
        });
        loop.exec();
        ReleaseDeferred();
        tally_.dozensReached += mostBalls_ >= 24 ? 1 : 0;
        tally_.fullReached += mostBalls_ == TGameState::Capacity ? 1 : 0;
        if (failure_.isEmpty()) failure_ = checkAllGone();
        qDeleteAll(menu_->findChildren<TForm1 *>()); // what a failing run left open
        ResetGameState();
        return failure_;
    }

  private:
    void post() {
        posted_ = true;
        QMetaObject::invokeMethod(
            loop_, [this] { next(); }, Qt::QueuedConnection);
    }

    void next() {
        posted_ = false;
        if (reseed_) { // each playground seeds from the clock when it is created
            RandSeed(seed_ * 7919 + std::uint64_t(opened_));
            reseed_ = false;
        }
        if (failure_.isEmpty()) {
            const QString fault = check();
            if (!fault.isEmpty())
                failure_ = unwinding_ > 0 ? "when leaving at the end: " + fault
                           : pos_ == 0    ? "before the first step: " + fault
                                          : QString("after step %1 (%2): %3")
                                             .arg(steps_[pos_ - 1].index)
                                             .arg(Describe(steps_[pos_ - 1]), fault);
        }
        if (!failure_.isEmpty() || pos_ == steps_.size()) {
            unwind();
            return;
        }
        const Step step = steps_[pos_++];
        // The successor runs inside any modal loop that this step opens.
        if (step.act != Act::Dismiss && step.act != Act::CloseFrame) post();
        if (!execute(step) && !posted_) post();
    }

    // Leaves the open message and playground as a player would, then ends the run.
    void unwind() {
        if (++unwinding_ > 20) qFatal("the playground's loops do not return");
        if (QMessageBox *box = openMessage()) {
            lastAct_ = Act::Dismiss;
            box->accept();
        } else if (TForm1 *form = openPlayground()) {
            lastAct_ = Act::CloseFrame;
            form->close();
        } else {
            loop_->quit();
        }
    }

    // Runs one step; true when it ended a modal loop.
    bool execute(const Step &s) {
        TForm1 *form = openPlayground();
        // While the message is open, the window system keeps input from the playground.
        const bool blocked = openMessage() != nullptr;
        const bool input = form && !blocked;
        const StepArgs args = Decode(s);
        lastAct_ = s.act;
        switch (s.act) {
        case Act::OpenFromMenu:
            if (form) return false; // the menu does not react while a playground is open
            reseed_ = true;
            ++opened_;
            QTest::mouseClick(menu_->Label1(), Qt::LeftButton);
            return false;
        case Act::Click:
            if (input) ClickPlayground(form, args.point);
            return false;
        case Act::DoubleClick:
            if (input) DoubleClickPlayground(form, args.point);
            return false;
        case Act::Key:
            if (input) QTest::keyClick(form, args.key);
            return false;
        case Act::MoveInside:
        case Act::MoveOntoBall: {
            if (!form) return false;
            QPoint to = args.point;
            if (s.act == Act::MoveOntoBall && GameState.BallCount > 0) {
                const TKugel *ball = GameState.Balls[std::size_t(args.which % GameState.BallCount)];
                to = {ball->x, ball->y};
            }
            MovePointerTo(form, to); // the pointer moves even while the playground is blocked
            if (!blocked) QTest::mouseMove(form, to);
            return false;
        }
        case Act::MoveOutside:
            if (!form) return false;
            MovePointerTo(form, args.point);
            if (!blocked) SendLeave(form);
            return false;
        case Act::Leave:
            if (input) SendLeave(form);
            return false;
        case Act::AdvanceTime:
        case Act::ClockSecond:
            SchedulerTesting::AdvanceTime(args.milliseconds);
            return false;
        case Act::Seconds: {
            const long running = std::max<long>(1, long(runningBalls().size()));
            const long affordable = kBallTicksPerStep / running * kBallTickMilliseconds;
            SchedulerTesting::AdvanceTime(int(std::min<long>(args.milliseconds, affordable)));
            return false;
        }
        case Act::TickBall: {
            const QList<TKugel *> running = runningBalls();
            if (!running.isEmpty()) Tick(running[args.which % running.size()]);
            return false;
        }
        case Act::TickClock:
            if (form && form->Zeit->Enabled()) form->Zeit->Tick();
            return false;
        case Act::GodStretch:
            if (!input) return false;
            if (!GameState.GodMode) QTest::keyClick(form, 'g');
            if (form->Zeit->Enabled()) PassSeconds(form, args.clockTicks);
            return false;
        case Act::Dismiss:
            if (QMessageBox *box = openMessage()) {
                box->accept();
                return true;
            }
            return false;
        case Act::CloseFrame:
            if (!input) return false;
            CloseByFrame(form);
            return true;
        }
        return false;
    }

    // The game as it must be whenever control is back in an event loop: what is seen now,
    // and what the games since the last look went through.
    QString check() {
        const Sight now = look();
        const News news = follow(now);
        for (const QString &fault :
             {checkBallTable(now), checkWindows(now), checkRunning(now), checkTimers(now),
              checkBallsAlive(now), checkNewBalls(now), checkCaption(now), checkGameEnd(news),
              checkReplay(news), checkLossMessage(now, news)})
            if (!fault.isEmpty()) return fault;
        if (news.ended) ++tally_.replayed;
        return {};
    }

    // Reads the game, the windows and the timers, and changes nothing.
    Sight look() const {
        Sight s;
        s.balls = GameState.BallCount;
        for (TKugel *ball : GameState.Balls)
            s.filledEntries += ball ? 1 : 0;
        for (int i = 0; i < std::min(s.balls, TGameState::Capacity) && s.firstGap < 0; ++i)
            if (!GameState.Balls[std::size_t(i)]) s.firstGap = i;
        s.seconds = GameState.Seconds;
        s.godMode = GameState.GodMode;
        const QList<QMessageBox *> boxes = ShownMessages();
        s.messages = int(boxes.size());
        s.message = boxes.isEmpty() ? nullptr : boxes.last();
        s.playground = openPlayground();
        s.playgroundsAlive = int(menu_->findChildren<TForm1 *>(Qt::FindDirectChildrenOnly).size());
        s.form1Closed = GameState.Form1 && GameState.Form1 != s.playground;
        s.runningBalls = int(runningBalls().size());
        s.clockRuns = s.playground && s.playground->Zeit->Enabled();
        s.armedTimers = SchedulerTesting::ArmedTimers() - armedBefore_;
        s.ballsAlive = TKugel::Alive() - aliveBefore_;
        s.recorded = BestTimes.Recorded();
        return s;
    }

    // The bookkeeping: the run's tallies, games that start and end, the messages each shows.
    News follow(const Sight &now) {
        News news;
        tally_.mostBalls = std::max<long>(tally_.mostBalls, now.balls);
        tally_.mostSeconds = std::max<long>(tally_.mostSeconds, now.seconds);
        mostBalls_ = std::max(mostBalls_, now.balls);
        if (now.balls > 0 && !game_) {
            game_ = Game{.recordedBefore = now.recorded};
            ++tally_.games;
        } else if (now.balls == 0 && game_) {
            news.ended = EndedGame{.by = lastAct_,
                                   .messages = game_->messages,
                                   .recorded = now.recorded - game_->recordedBefore,
                                   .godModeSeen = game_->godModeSeen};
            game_.reset();
            ++(lastAct_ == Act::Dismiss ? tally_.losses : tally_.closes);
        }
        if (game_ && now.godMode) game_->godModeSeen = true;
        news.messageOpened = now.message && !messageOpen_;
        messageOpen_ = now.message != nullptr;
        if (game_ && news.messageOpened) ++game_->messages;
        news.messagesInGame = game_ ? game_->messages : 0;
        return news;
    }

    QString checkAllGone() const {
        const int alive = TKugel::Alive() - aliveBefore_;
        if (alive != 0) return QString("%1 balls outlive the run").arg(alive);
        if (!menu_->findChildren<TForm1 *>().isEmpty()) return "a playground outlives the run";
        if (GameState.Form1) return "Form1 still refers to a playground";
        if (SchedulerTesting::ArmedTimers() != armedBefore_)
            return "timers still armed after the run";
        return {};
    }

    TForm2 *const menu_;
    const std::uint64_t seed_;
    int aliveBefore_ = 0;
    int armedBefore_ = 0;
    const std::vector<Step> &steps_;
    Tally unused_;
    Tally &tally_;
    QEventLoop *loop_ = nullptr;
    std::size_t pos_ = 0;
    bool posted_ = false;
    bool reseed_ = false;
    int opened_ = 0;
    int unwinding_ = 0;
    QString failure_;
    int mostBalls_ = 0; // in any game of this run
    Act lastAct_ = Act::OpenFromMenu;
    std::optional<Game> game_; // while one runs
    bool messageOpen_ = false;
};
} // namespace

StepArgs Decode(const Step &s) {
    StepArgs args;
    const int width = kPlaygroundSize.width(), height = kPlaygroundSize.height();
    switch (s.act) {
    case Act::Click:
    case Act::DoubleClick:
    case Act::MoveInside:
        args.point = {s.a % width, s.b % height};
        break;
    case Act::MoveOntoBall:
        args.which = s.a;
        args.point = {s.a % width, s.b % height}; // while no game runs
        break;
    case Act::MoveOutside:
        args.point = {-20 - s.a % 100, s.b % height};
        break;
    case Act::Key:
        args.key = kKeys[std::size_t(s.a) % kKeys.size()];
        break;
    case Act::TickBall:
        args.which = s.a;
        break;
    case Act::AdvanceTime:
        args.milliseconds = 1 + s.a % 60;
        break;
    case Act::ClockSecond:
        args.milliseconds = 1000;
        break;
    case Act::Seconds:
        args.milliseconds = 1000 * (2 + s.a % 15);
        break;
    case Act::GodStretch:
        // Now and then long enough to fill the table of balls.
        args.clockTicks = s.b % 16 == 0 ? kFillingTicks : 50 + s.a % 300;
        break;
    case Act::OpenFromMenu:
    case Act::Leave:
    case Act::TickClock:
    case Act::Dismiss:
    case Act::CloseFrame:
        break;
    }
    return args;
}

QString Describe(const Step &s) {
    const StepArgs args = Decode(s);
    const auto at = [&](const char *what) {
        return QString("%1 (%2, %3)").arg(what).arg(args.point.x()).arg(args.point.y());
    };
    switch (s.act) {
    case Act::OpenFromMenu:
        return "open a playground from the menu";
    case Act::Click:
        return at("click at");
    case Act::DoubleClick:
        return at("double click at");
    case Act::Key:
        return QString("key '%1'").arg(args.key);
    case Act::MoveInside:
        return at("move to");
    case Act::MoveOntoBall:
        return QString("move onto ball %1 of the game, without one to (%2, %3)")
            .arg(args.which)
            .arg(args.point.x())
            .arg(args.point.y());
    case Act::MoveOutside:
        return at("move out to");
    case Act::Leave:
        return "mouse leave";
    case Act::AdvanceTime:
        return QString("%1 ms pass").arg(args.milliseconds);
    case Act::ClockSecond:
        return "a second passes";
    case Act::Seconds:
        return QString("%1 s pass (less when that makes more than %2 ball ticks)")
            .arg(args.milliseconds / 1000)
            .arg(kBallTicksPerStep);
    case Act::TickBall:
        return QString("running ball %1 ticks").arg(args.which);
    case Act::TickClock:
        return "the clock ticks";
    case Act::GodStretch:
        return QString("god mode on, then the clock ticks %1 times with no ball moving")
            .arg(args.clockTicks);
    case Act::Dismiss:
        return "dismiss the message";
    case Act::CloseFrame:
        return "close the playground by its frame";
    }
    return {};
}

std::vector<Step> GenerateSteps(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    int total = 0;
    for (const Weighted &w : kMix)
        total += w.weight;
    const int length = 5 + int(rng() % 36);
    std::vector<Step> steps;
    for (int i = 0; i < length; ++i) {
        int pick = int(rng() % unsigned(total));
        Act act = kMix.back().act;
        for (const Weighted &w : kMix) {
            if (pick < w.weight) {
                act = w.act;
                break;
            }
            pick -= w.weight;
        }
        steps.push_back({act, int(rng() % 100000), int(rng() % 100000), i});
    }
    return steps;
}

QString RunSteps(TForm2 *menu, std::uint64_t seed, const std::vector<Step> &steps, Tally *tally) {
    return Run(menu, seed, steps, tally).Go();
}

bool TimedOut(const QString &failure) {
    return failure == kTimedOut;
}

std::vector<Step> Shrink(TForm2 *menu, std::uint64_t seed, std::vector<Step> steps) {
    for (std::size_t chunk = std::max<std::size_t>(steps.size() / 2, 1); chunk >= 1;) {
        bool dropped = false;
        for (std::size_t i = 0; i + chunk <= steps.size();) {
            std::vector<Step> fewer = steps;
            fewer.erase(fewer.begin() + std::ptrdiff_t(i),
                        fewer.begin() + std::ptrdiff_t(i + chunk));
            if (!RunSteps(menu, seed, fewer).isEmpty()) {
                steps = std::move(fewer);
                dropped = true;
            } else {
                i += chunk;
            }
        }
        if (!dropped) {
            if (chunk == 1) break;
            chunk /= 2;
        }
    }
    return steps;
}
