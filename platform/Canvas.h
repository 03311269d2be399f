#pragma once

#include "Colors.h"
#include "Types.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

struct TPen {
    TColor Color = clBlack;
};
struct TBrush {
    TColor Color = clWhite;
};

// A form's drawing surface. What is drawn stays until something draws over it or the
// surface is cleared. Drawings only mark a dirty area; the form shows that area at
// most once per frame, so many drawings between two frames cost one blit.
class TCanvas {
  public:
    TPen Pen;
    TBrush Brush;
    QFont Font;

    // Box from (x1, y1) to (x2, y2), right and bottom edges excluded: a one-pixel
    // outline in the pen colour filled with the brush colour.
    void Rectangle(int x1, int y1, int x2, int y2);
    // Ellipse inscribed in the same box, outlined and filled the same way.
    void Ellipse(int x1, int y1, int x2, int y2);
    // Text in black on the brush colour, its top-left corner at (x, y).
    void TextOut(int x, int y, const String &text);

    // The colour of one pixel, in client coordinates.
    TColor Pixel(int x, int y) const;

    // For the form: size and colour of the surface, and showing it.
    void Resize(int width, int height, qreal devicePixelRatio, TColor background);
    void Clear(TColor background);
    void Present(QPainter &target, const QRegion &area);
    // The area drawn on since the last call, and clean from now on.
    QRegion TakeDirty();
    // Called when a drawing makes part of the surface dirty while none was.
    std::function<void()> OnDirty;

  private:
    QPainter &painter();
    void markDirty(const QRect &area);

    QImage image_;
    std::optional<QPainter> painter_;
    // A few separate rectangles, so that a frame of a few small drawings copies little;
    // once there are too many they become one bounding rectangle.
    std::vector<QRect> dirty_;

    struct CachedText {
        String text;
        TColor background = 0;
        QFont font;
        QImage image;
    };
    CachedText textCache_;
    // Where the cached text was last drawn, as long as nothing has been drawn over it.
    std::optional<QRect> intactText_;
};
