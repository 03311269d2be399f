#include "uMain.h"

#include "Effects.h"
#include "Random.h"

#include "ui_uMain.h"

namespace {
constexpr int kSecondsPerNewBall = 5;
constexpr int kMarkerHalfSize = 15;
const QChar kEscape(0x1b);
} // namespace

TForm1::TForm1(QWidget *Owner)
    : TForm(Owner), Zeit(new TTimer(this)), ui(std::make_unique<Ui::TForm1>()) {
    Zeit->SetEnabled(false);
    Zeit->SetInterval(1000);
    Zeit->OnTimer = [this](TObject *Sender) { ZeitTimer(Sender); };
    Load(*ui);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(TObject *) {
    Randomize();
}

void TForm1::FormClick(TObject *) {
    GameState.PointerOut = false; // clicked on the playground
    NewGame();
}

void TForm1::FormDblClick(TObject *) {}

// Closing the playground ends its game without a word, and the closed window goes.
void TForm1::FormClose(TObject *, TCloseAction &Action) {
    if (GameState.Form1 == this && GameState.BallCount != 0) {
        Zeit->SetEnabled(false);
        Outside->GameEnds(this, TGameEnd::Closed);
        ReleaseBalls();
        GameState.BallCount = 0;
        GameState.Seconds = 0;
    }
    Action = caFree;
}

void TForm1::AddBall() {
    auto *ball = new TKugel();
    GameState.Balls[std::size_t(GameState.BallCount)] = ball;
    ball->Start();
    ++GameState.BallCount;
}

// Stops every ball of the ended game and lets it go. The ball that reported the loss is
// still inside its tick, so the balls go only once control is back in the event loop.
void TForm1::ReleaseBalls() {
    for (int i = 0; i < GameState.BallCount; ++i) {
        TKugel *&ball = GameState.Balls[std::size_t(i)];
        if (ball->MoveTimer->Enabled()) ball->StopMovement();
        ball->deleteLater();
        ball = nullptr;
    }
}

void TForm1::NewGame() {
    if (GameState.BallCount != 0) return;
    Outside->GameStarts(this);
    Outside->PlaySound(Effect::GameStart);
    GameState.HitPending = false;
    GameState.LeftPlayground = false;
    // Started by a click on the playground; a replay starts from here too.
    GameState.PointerOut = false;
    GameState.GodModeUsed = GameState.GodMode;
    for (int i = 0; i < TGameState::StartingBalls; ++i)
        AddBall();
    Zeit->SetEnabled(true);
}

void TForm1::ZeitTimer(TObject *) {
    ++GameState.Seconds;
    // A full table adds no more balls; the game goes on with those it has.
    if (GameState.BallCount - TGameState::StartingBalls < GameState.Seconds / kSecondsPerNewBall &&
        GameState.BallCount < TGameState::Capacity) {
        AddBall();
        Outside->PlaySound(Effect::NewBall);
    }
    SetCaption(tr("Time: %1sec Objects: %2").arg(GameState.Seconds).arg(GameState.BallCount));
}

void TForm1::Lost() {
    Zeit->SetEnabled(false);
    Outside->PlaySound(GameState.LeftPlayground ? Effect::LostByLeaving : Effect::LostByTouch);
    Outside->GameEnds(this, TGameEnd::Lost);
    Outside->Message(tr("You managed it for %nsec ...", nullptr, GameState.Seconds));
    ReleaseBalls();
    GameState.BallCount = 0;
    GameState.Seconds = 0;
    Refresh();
    Close();
}

void TForm1::FormMouseMove(TObject *, TShiftState, int X, int Y) {
    Canvas->Brush.Color = Color();
    Canvas->Pen.Color = Color();
    Canvas->Ellipse(GameState.MarkerX - kMarkerHalfSize, GameState.MarkerY - kMarkerHalfSize,
                    GameState.MarkerX + kMarkerHalfSize, GameState.MarkerY + kMarkerHalfSize);
    Canvas->Brush.Color = clRed;
    Canvas->Pen.Color = clRed;
    Canvas->Ellipse(X - kMarkerHalfSize, Y - kMarkerHalfSize, X + kMarkerHalfSize,
                    Y + kMarkerHalfSize);
    GameState.MarkerX = X;
    GameState.MarkerY = Y;
    GameState.PointerOut = false;
}

void TForm1::FormMouseLeave(TObject *) {
    GameState.PointerOut = true;
    if (!GameState.GodMode) PointerOutLoses();
}

void TForm1::PointerOutLoses() {
    if (!GameState.HitPending) GameState.LeftPlayground = true; // the first cause is the loss's
    GameState.HitPending = true;
}

void TForm1::FormKeyPress(TObject *, QChar Key) {
    if (Key == QLatin1Char('g')) {
        GameState.GodMode = !GameState.GodMode;
        if (GameState.GodMode) GameState.GodModeUsed = true; // the running game no longer counts
        // Out of god mode the pointer belongs on the playground, whether it left before or
        // after. What the playground was told of it is in a replay; the pointer read now
        // would not be.
        else if (GameState.PointerOut && GameState.GodModeOffOutsideLoses)
            PointerOutLoses();
    } else if (Key == QLatin1Char('c'))
        GameState.RandomColours = !GameState.RandomColours;
    Refresh();
    // Back to the menu before the game starts; in a game an accidental key must not end it.
    if (Key == kEscape && GameState.BallCount == 0) Close();
}
