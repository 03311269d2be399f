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

// A key as the keyboard names it, whatever it types: Qt's key codes, under the names the
// game uses.
using TKey = int;
inline constexpr TKey vkEscape = Qt::Key_Escape;
inline constexpr TKey vkSpace = Qt::Key_Space;
inline constexpr TKey vkHome = Qt::Key_Home;
inline constexpr TKey vkLeft = Qt::Key_Left;
inline constexpr TKey vkRight = Qt::Key_Right;

// What a form does once its close handler has run.
enum TCloseAction { caNone, caHide, caFree };

inline String IntToStr(int value) {
    return String::number(value);
}
