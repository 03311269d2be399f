/*
 * Runs a ball's life on the playground: it is placed clear of the pointer, moves on each tick of
 * its own timer and turns back at the walls. The balls share GameState: one ball's check sets
 * HitPending, and whichever ball ticks next stops itself and reports the loss if the clock still
 * runs. Pointer readings go through the playground's Outside, so a replay can supply recorded
 * positions. GameState.Form1 must be set before a ball is made, and Start must come before
 * StopMovement, which needs the timer.
 */
#include "Kugel.h"

#include "GameState.h"
#include "Random.h"
#include "uMain.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {
constexpr int kTickMilliseconds = 20;
constexpr int kColourRange = 9999999;
// Translated where it is drawn: the catalogues are installed after this is made.
const char *const kGodModeText = QT_TRANSLATE_NOOP("TKugel", "GodMode enabled ...");
} // namespace

// In a recorded game each call counts as one numbered reading, so adding, dropping or moving a
// call changes which position a replay gives to the rules.
void PointerPosition() {
    TForm1 *form = GameState.Form1;
    const TPoint p = form->Outside->Pointer(form);
    GameState.PointerX = p.X;
    GameState.PointerY = p.Y;
}

// The ball's square and the open catch square overlap.
bool TKugel::PointerHitTest() const {
    // With a radius of 10 the reach is 25: a ball 24 away on both axes is hit, while 25 on either
    // axis is a miss.
    const int reach = radius + CatchHalfSize;
    return std::abs(x - GameState.PointerX) < reach && std::abs(y - GameState.PointerY) < reach;
}

TKugel::TKugel() {
    ++alive_;
    RandomCreate();
}

TKugel::~TKugel() {
    delete MoveTimer;
    --alive_;
}

void TKugel::RandomCreate() {
    TForm1 *form = GameState.Form1;
    do {
        Farbe = TColor(Random(kColourRange));
        radius = std::int8_t(10 + Random(10));
        x = Random(form->ClientWidth() - 2 * radius);
        y = Random(form->ClientHeight() - 2 * radius);
        PointerPosition();
    } while (PointerHitTest());
    vx = 1 + Random(5);
    vy = 1 + Random(5);
    form->Refresh();
}

void TKugel::Start() {
    MoveTimer = new TTimer(nullptr);
    MoveTimer->SetEnabled(true);
    MoveTimer->SetInterval(kTickMilliseconds);
    MoveTimer->OnTimer = [this](TObject *Sender) { TimerMovement(Sender); };
}

void TKugel::TimerMovement(TObject *) {
    // A ball whose playground has been released has nothing to move on or draw on.
    if (!GameState.Form1) {
        StopMovement();
        return;
    }
    Draw();
    if (GameState.HitPending) StopMovement();
    if (!GameState.Form1) return; // the playground went while the loss was shown
    x += vx;
    y += vy;
    // A ball of radius 10 at y = 12 with vy = -5 gets to 7, turns to vy = 5 and is put back at y =
    // 10, just touching the wall.
    switch (IsCollision()) {
    case wcTop:
        y = radius;
        break;
    case wcRight:
        x = GameState.Form1->ClientWidth() - radius;
        break;
    case wcBottom:
        y = GameState.Form1->ClientHeight() - radius;
        break;
    case wcLeft:
        x = radius;
        break;
    case wcNone:
        break;
    }
    Draw();
}

WallCode TKugel::IsCollision() {
    const TForm1 *form = GameState.Form1;
    WallCode code = wcNone;
    if (y - radius < 0) {
        vy = -vy;
        code = wcTop;
    }
    if (form->ClientWidth() < x + radius) {
        vx = -vx;
        code = wcRight;
    }
    if (form->ClientHeight() < y + radius) {
        vy = -vy;
        code = wcBottom;
    }
    if (x - radius < 0) {
        vx = -vx;
        code = wcLeft;
    }
    // The pointer is read in god mode too, so the number of readings does not depend on that mode.
    PointerPosition();
    if (!GameState.GodMode && PointerHitTest()) GameState.HitPending = true;
    return code;
}

void TKugel::Draw() {
    TForm1 *form = GameState.Form1;
    TCanvas *canvas = form->Canvas;
    canvas->Pen.Color = form->Color();
    canvas->Brush.Color = form->Color();
    canvas->Rectangle(xo - radius, yo - radius, xo + radius, yo + radius);
    canvas->Pen.Color = clBlack;
    // The flash takes its colours from the picture's own random numbers, never the rules'.
    canvas->Brush.Color = GameState.RandomColours ? TColor(PictureRandom(kColourRange)) : Farbe;
    canvas->Rectangle(x - radius, y - radius, x + radius, y + radius);
    xo = x;
    yo = y;
    canvas->Brush.Color = clRed;
    if (GameState.GodMode)
        canvas->TextOut(10, 10, QCoreApplication::translate("TKugel", kGodModeText));
}

void TKugel::StopMovement() {
    vx = 0;
    vy = 0;
    MoveTimer->SetEnabled(false);
    TForm1 *form = GameState.Form1;
    if (!form) return;
    form->Canvas->Pen.Color = form->Color();
    form->Canvas->Brush.Color = form->Color();
    form->Canvas->Ellipse(xo - radius, yo - radius, xo + radius, yo + radius);
    if (form->Zeit->Enabled()) form->Lost();
}
