#pragma once

// The small vocabulary the game is written in: objects that send events, points,
// shift states and what a closing window should do.

#include <QObject>
#include <QString>

using TObject = QObject;
using String = QString;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

// Modifier keys and mouse buttons held during a mouse event (Qt's flags, widened).
using TShiftState = unsigned;

// What a form does once its close handler has run.
enum TCloseAction { caNone, caHide, caFree };

inline String IntToStr(int value) {
    return String::number(value);
}
