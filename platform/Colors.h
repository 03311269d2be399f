#pragma once

#include <QColor>
#include <cstdint>

// Colours are 32-bit values with red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

// The one place where a game colour becomes a Qt colour and back.
inline QColor ToQColor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
// The same colour as an opaque 32-bit pixel (0xAARRGGBB).
constexpr QRgb ToQRgb(TColor c) {
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
static_assert(ToQRgb(0x563412) == 0xFF123456u);
inline TColor FromQColor(const QColor &c) {
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}
