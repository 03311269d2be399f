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
#include <utility>
#include <vector>

struct TPen {
    TColor Color = clBlack;
};
struct TBrush {
    TColor Color = clWhite;
};

// Device pixels drawn on and not yet shown: a few separate rectangles, so that a frame of a
// few small drawings copies little; once there are too many they become one bounding
// rectangle.
class DirtyArea {
  public:
    void Add(const QRect &area);
    bool IsEmpty() const { return rects_.empty(); }
    // The client rectangles that the window system's own rounding turns into device pixels
    // reaching at least half a pixel past each of these.
    QRegion ClientCover(qreal devicePixelRatio) const;
    void Clear() { rects_.clear(); }

  private:
    std::vector<QRect> rects_;
};

// A form's drawing surface, kept at the window's device pixel ratio. What is drawn stays
// until something draws over it or the surface is cleared. Drawings only mark the device
// pixels they touched; the form shows them once per frame, copied whole and unscaled, so
// that the window always ends up showing exactly the surface.
class TCanvas {
  public:
    TPen Pen;
    TBrush Brush;
    QFont Font;

    // Box from (x1, y1) to (x2, y2), right and bottom edges excluded: a one-pixel
    // outline in the pen colour filled with the brush colour.
    void Rectangle(int x1, int y1, int x2, int y2) {
        if (!discarding_) rectangle(x1, y1, x2, y2);
    }
    // Ellipse inscribed in the same box, outlined and filled the same way.
    void Ellipse(int x1, int y1, int x2, int y2) {
        if (!discarding_) ellipse(x1, y1, x2, y2);
    }
    // Text in black on the brush colour, its top-left corner at (x, y).
    void TextOut(int x, int y, const String &text) {
        if (!discarding_) textOut(x, y, text);
    }

    // The colour of one pixel, in client coordinates.
    TColor Pixel(int x, int y) const;

    // For the form: size, density and colour of the surface, and showing it.
    void Resize(int width, int height, qreal devicePixelRatio, TColor background);
    // Keeps the picture at a new density until it is drawn again.
    void SetDevicePixelRatio(qreal devicePixelRatio);
    qreal DevicePixelRatio() const { return ratio_; }
    void Clear(TColor background);
    // Copies the surface into what the painter paints on, for the area it is painting.
    void Present(QPainter &target, const QRegion &area);
    // The area to repaint, in client coordinates, so that the window takes every device pixel
    // drawn on since the last call; clean from now on.
    QRegion TakeDirty();
    // Called when a drawing makes part of the surface dirty while none was.
    std::function<void()> OnDirty;

    // What is drawn while the form answers the player's input (see AnsweringInput) is also
    // noted apart, so that a frame can show it at once without the rest.
    bool HasInputDrawing() const { return !inputDirty_.IsEmpty(); }
    // Like TakeDirty, for what the input drew; the rest stays dirty.
    QRegion TakeInputDirty();

    // The surface itself, in device pixels.
    const QImage &Image() const { return image_; }

    // Copies the area (client coordinates) of another canvas to the same place on this one:
    // whole device pixels, unscaled, when both have the same density; else drawn scaled.
    void CopyFrom(const TCanvas &source, const QRegion &area);

    // A discarding canvas draws nothing and stays as it is: a game re-simulated only to learn
    // its outcome runs its drawing code at no cost. A surface made (resized) while discarding
    // holds the background once drawing is switched on.
    void SetDiscarding(bool discarding);
    bool Discarding() const { return discarding_; }
    // How often the whole surface has been wiped, discarding or not: what shows now was all
    // drawn since the last of these.
    long Clears() const { return clears_; }

  private:
    void rectangle(int x1, int y1, int x2, int y2);
    void ellipse(int x1, int y1, int x2, int y2);
    void textOut(int x, int y, const String &text);
    void fill(TColor background);
    QPainter &painter();
    void finishDrawing() { painter_.reset(); }
    QRect deviceCover(const QRect &area) const;
    void markDirty(const QRect &deviceArea);

    QImage image_;
    qreal ratio_ = 1; // the image's device pixel ratio, read at every drawing
    std::optional<QPainter> painter_;
    DirtyArea dirty_;
    DirtyArea inputDirty_;
    bool discarding_ = false;
    // The colour a surface made while discarding is filled with when drawing starts.
    std::optional<TColor> unfilled_;
    long clears_ = 0;
    // The canvas whose form answers the player's input right now, if any.
    static inline const TCanvas *answering_ = nullptr;
    friend class AnsweringInput;

    struct CachedText {
        String text;
        TColor background = 0;
        QFont font;
        QImage image; // in device pixels
    };
    CachedText textCache_;
    // Where the cached text was last drawn, in device pixels, as long as nothing has been
    // drawn over it.
    std::optional<QRect> intactText_;
};

// While it lives, what is drawn on the canvas answers the player's input. The innermost one
// decides: one for no canvas hides those around it, as the scheduler's pass does for the ticks
// it runs, also in a modal loop that an input handler opened.
class AnsweringInput {
  public:
    explicit AnsweringInput(const TCanvas *canvas)
        : outer_(std::exchange(TCanvas::answering_, canvas)) {}
    ~AnsweringInput() { TCanvas::answering_ = outer_; }
    AnsweringInput(const AnsweringInput &) = delete;
    AnsweringInput &operator=(const AnsweringInput &) = delete;

  private:
    const TCanvas *outer_;
};
