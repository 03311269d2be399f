#include "Canvas.h"

#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <cstring>

QPainter &TCanvas::painter() {
    if (!painter_) {
        painter_.emplace(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    return *painter_;
}

namespace {
constexpr std::size_t kMaxDirtyRects = 16;

bool holdsOpaqueRgb32(const QImage &image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true; // an opaque RGB32 pixel is the same word in all three
    default:
        return false;
    }
}

// Copies whole pixels of an RGB32 image into another image, unscaled: the part `source` of
// `from` goes to `at` in `to`, clipped to both.
void copyPixels(QImage &to, QPoint at, const QImage &from, const QRect &source) {
    const QPoint shift = at - source.topLeft();
    const QRect part = source & from.rect() & to.rect().translated(-shift);
    if (part.isEmpty()) return;
    const QRect target = part.translated(shift);
    if (holdsOpaqueRgb32(to)) {
        uchar *bits = to.bits();
        const std::size_t bytes = std::size_t(target.width()) * 4;
        for (int row = 0; row < target.height(); ++row)
            std::memcpy(bits + qsizetype(target.top() + row) * to.bytesPerLine() +
                            target.left() * 4,
                        from.constScanLine(part.top() + row) + part.left() * 4, bytes);
        return;
    }
    // Any other surface format takes the pixels converted, still one for one.
    const QImage converted = from.copy(part).convertToFormat(to.format());
    const int pixelBytes = to.depth() / 8;
    uchar *bits = to.bits();
    for (int row = 0; row < target.height(); ++row)
        std::memcpy(bits + qsizetype(target.top() + row) * to.bytesPerLine() +
                        target.left() * pixelBytes,
                    converted.constScanLine(row), std::size_t(target.width() * pixelBytes));
}

// Writes an outlined, filled box straight into the pixels of a surface with one pixel per
// point. A ball draws four boxes a tick, and a painter would cost several times the
// writing itself. A box has two kinds of rows, outline rows and inner rows; the first of
// each kind is written pixel by pixel and the others are copied from it.
void writeBox(QImage &image, const QRect &box, QRgb outline, QRgb inside) {
    const QRect visible = box & image.rect();
    if (visible.isEmpty()) return;
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *row = reinterpret_cast<QRgb *>(image.bits()) + visible.top() * stride + visible.left();
    const int width = visible.width();
    const bool leftEdge = box.left() == visible.left();
    const bool rightEdge = box.right() == visible.right();
    const QRgb *outlineRow = nullptr;
    const QRgb *innerRow = nullptr;
    for (int y = visible.top(); y <= visible.bottom(); ++y, row += stride) {
        const bool edgeRow = y == box.top() || y == box.bottom();
        const QRgb *&model = edgeRow ? outlineRow : innerRow;
        if (model) {
            std::memcpy(row, model, std::size_t(width) * sizeof(QRgb));
            continue;
        }
        std::fill_n(row, width, edgeRow ? outline : inside);
        if (!edgeRow && leftEdge) row[0] = outline;
        if (!edgeRow && rightEdge) row[width - 1] = outline;
        model = row;
    }
}
// The pixels of one row of the ellipse inscribed in a box: those whose middle lies inside it,
// as [first, last]; empty (first > last) for a row outside the box.
struct Span {
    int first = 1, last = 0;
};
Span ellipseRow(const QRect &box, int y) {
    if (y < box.top() || y > box.bottom()) return {};
    const double a = box.width() / 2.0, b = box.height() / 2.0;
    const double dy = (y + 0.5 - (box.top() + b)) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    const double middle = box.left() + a;
    // Pixel x is inside when |x + 0.5 - middle| <= half.
    return {int(std::ceil(middle - half - 0.5)), int(std::floor(middle + half - 0.5))};
}

// Writes the ellipse inscribed in a box straight into the pixels of a surface with one pixel
// per point, filled, with a one-pixel outline: the pixels of the ellipse next to one outside
// it. The marker follows every move of the pointer, and a painter would cost many times
// this.
void writeEllipse(QImage &image, const QRect &box, QRgb outline, QRgb inside) {
    const QRect visible = box & image.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const Span row = ellipseRow(box, y), above = ellipseRow(box, y - 1),
                   below = ellipseRow(box, y + 1);
        // Inside pixels have their neighbours on all four sides in the ellipse.
        const int innerFirst = std::max({row.first + 1, above.first, below.first});
        const int innerLast = std::min({row.last - 1, above.last, below.last});
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = std::max(row.first, 0); x <= std::min(row.last, image.width() - 1); ++x)
            line[x] = x >= innerFirst && x <= innerLast ? inside : outline;
    }
}
} // namespace

// The device pixels a drawing inside a box of client pixels may touch. Between device
// pixels a painter's rounding may take one more on either side.
QRect TCanvas::deviceCover(const QRect &area) const {
    const qreal ratio = ratio_;
    if (ratio == 1.0) return area; // copying clips it to the surface
    const int left = int(std::floor(area.left() * ratio)) - 1;
    const int top = int(std::floor(area.top() * ratio)) - 1;
    const int right = int(std::ceil((area.right() + 1) * ratio)) + 1; // excluded
    const int bottom = int(std::ceil((area.bottom() + 1) * ratio)) + 1;
    return QRect(left, top, right - left, bottom - top) & image_.rect();
}

void DirtyArea::Add(const QRect &area) {
    // Overlapping drawings share a rectangle: a moving square's trail stays one.
    auto overlapping = std::find_if(rects_.begin(), rects_.end(),
                                    [&](const QRect &r) { return r.intersects(area); });
    if (overlapping != rects_.end()) {
        *overlapping |= area;
    } else if (rects_.size() < kMaxDirtyRects) {
        rects_.push_back(area);
    } else {
        QRect bounds = area;
        for (const QRect &r : rects_)
            bounds |= r;
        rects_.assign(1, bounds);
    }
}

QRegion DirtyArea::ClientCover(qreal ratio) const {
    QRegion region;
    for (const QRect &d : rects_) {
        if (ratio == 1.0) {
            region |= d;
            continue;
        }
        const int left = int(std::floor((d.left() - 0.5) / ratio));
        const int top = int(std::floor((d.top() - 0.5) / ratio));
        const int right = int(std::ceil((d.right() + 1.5) / ratio)); // excluded
        const int bottom = int(std::ceil((d.bottom() + 1.5) / ratio));
        region |= QRect(left, top, right - left, bottom - top);
    }
    return region;
}

void TCanvas::markDirty(const QRect &deviceArea) {
    if (deviceArea.isEmpty()) return;
    if (intactText_ && intactText_->intersects(deviceArea)) intactText_.reset();
    if (answering_ == this) inputDirty_.Add(deviceArea);
    const bool wasClean = dirty_.IsEmpty();
    dirty_.Add(deviceArea);
    if (wasClean && OnDirty) OnDirty();
}

void TCanvas::rectangle(int x1, int y1, int x2, int y2) {
    const QRect box(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (box.isEmpty()) return;
    if (ratio_ == 1.0) {
        writeBox(image_, box, ToQRgb(Pen.Color), ToQRgb(Brush.Color));
    } else {
        QPainter &p = painter();
        p.fillRect(box, ToQColor(Pen.Color));
        // A box one or two pixels across has no inside; given the inverted rectangle, a
        // painter would fill it the right way round.
        const QRect inside = box.adjusted(1, 1, -1, -1);
        if (!inside.isEmpty()) p.fillRect(inside, ToQColor(Brush.Color));
    }
    markDirty(deviceCover(box));
}

void TCanvas::ellipse(int x1, int y1, int x2, int y2) {
    const QRect box(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (box.isEmpty()) return;
    if (ratio_ == 1.0) {
        writeEllipse(image_, box, ToQRgb(Pen.Color), ToQRgb(Brush.Color));
    } else {
        QPainter &p = painter();
        p.setPen(ToQColor(Pen.Color));
        p.setBrush(ToQColor(Brush.Color));
        // The outline is centred on the ellipse's path: the path runs half a pen inside the
        // box, so that the outline ends at the box's edges.
        p.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    markDirty(deviceCover(box));
}

void TCanvas::textOut(int x, int y, const String &text) {
    CachedText &c = textCache_;
    const qreal ratio = ratio_;
    const bool cached =
        !c.image.isNull() && c.background == Brush.Color && c.text == text && c.font == Font;
    // Written whole at the device pixel nearest to (x, y), never resampled.
    const QPoint at(qRound(x * ratio), qRound(y * ratio));
    // The same text still stands untouched at the same place: drawing it changes no pixel.
    if (cached && intactText_ && intactText_->topLeft() == at) return;
    if (!cached) {
        const QFontMetrics metrics(Font);
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        c.image = QImage(size * ratio, QImage::Format_RGB32);
        c.image.setDevicePixelRatio(ratio);
        c.image.fill(ToQColor(Brush.Color));
        QPainter p(&c.image);
        p.setFont(Font);
        p.setPen(Qt::black);
        p.drawText(0, metrics.ascent(), text);
        c.text = text;
        c.background = Brush.Color;
        c.font = Font;
    }
    copyPixels(image_, at, c.image, c.image.rect());
    const QRect area(at, c.image.size());
    markDirty(area & image_.rect());
    intactText_ = area;
}

TColor TCanvas::Pixel(int x, int y) const {
    // The device pixel at the middle of the client pixel.
    const qreal ratio = ratio_;
    const QPoint p(int(std::floor((x + 0.5) * ratio)), int(std::floor((y + 0.5) * ratio)));
    if (!image_.rect().contains(p)) return clBlack;
    return FromQColor(image_.pixelColor(p));
}

void TCanvas::Resize(int width, int height, qreal devicePixelRatio, TColor background) {
    finishDrawing();
    image_ = QImage(QSize(width, height) * devicePixelRatio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(devicePixelRatio);
    ratio_ = devicePixelRatio;
    textCache_ = {};
    // A new image holds whatever memory it was given: filled now, or once drawing starts.
    unfilled_ = background;
    Clear(background);
}

void TCanvas::SetDiscarding(bool discarding) {
    discarding_ = discarding;
    if (!discarding_ && unfilled_) fill(*unfilled_); // no wipe of the game's: not counted
}

void TCanvas::SetDevicePixelRatio(qreal devicePixelRatio) {
    if (image_.isNull() || devicePixelRatio == ratio_) return;
    finishDrawing();
    const QSize size = image_.deviceIndependentSize().toSize();
    QImage denser(size * devicePixelRatio, QImage::Format_RGB32);
    denser.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter p(&denser);
        p.drawImage(QRect(QPoint(0, 0), size), image_);
    }
    image_ = std::move(denser);
    ratio_ = devicePixelRatio;
    textCache_ = {};
    intactText_.reset();
    markDirty(image_.rect());
}

void TCanvas::Clear(TColor background) {
    ++clears_;
    if (image_.isNull() || discarding_) return;
    fill(background);
}

void TCanvas::fill(TColor background) {
    finishDrawing();
    intactText_.reset();
    unfilled_.reset();
    image_.fill(ToQColor(background));
    markDirty(image_.rect());
}

void TCanvas::Present(QPainter &target, const QRegion &area) {
    finishDrawing();
    const qreal ratio = ratio_;
    QPaintEngine *engine = target.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform toDevice = target.deviceTransform();
    const bool unscaled = toDevice.type() <= QTransform::TxScale && toDevice.m11() == ratio &&
                          toDevice.m22() == ratio && toDevice.dx() == std::round(toDevice.dx()) &&
                          toDevice.dy() == std::round(toDevice.dy());
    if (device && device->devType() == QInternal::Image && unscaled) {
        // The window's own surface: copy the device pixels it is painting and will show.
        QImage &surface = *static_cast<QImage *>(device);
        const QPoint offset(int(toDevice.dx()), int(toDevice.dy()));
        QRegion deviceArea = engine->systemClip();
        if (deviceArea.isEmpty()) deviceArea = toDevice.map(area);
        for (const QRect &r : deviceArea)
            copyPixels(surface, r.topLeft(), image_, r.translated(-offset));
        return;
    }
    // Anything else (a grab into a picture at another density) is drawn scaled.
    for (const QRect &r : area)
        target.drawImage(r, image_, QRectF(r.topLeft() * ratio, r.size() * ratio));
}

QRegion TCanvas::TakeDirty() {
    const QRegion region = dirty_.ClientCover(ratio_);
    dirty_.Clear();
    inputDirty_.Clear();
    return region;
}

QRegion TCanvas::TakeInputDirty() {
    const QRegion region = inputDirty_.ClientCover(ratio_);
    inputDirty_.Clear();
    return region;
}

void TCanvas::CopyFrom(const TCanvas &source, const QRegion &area) {
    if (discarding_ || image_.isNull() || source.image_.isNull()) return;
    const qreal ratio = ratio_;
    for (const QRect &r : area) {
        const QRect device =
            QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                .toAlignedRect() &
            image_.rect();
        if (device.isEmpty()) continue;
        if (source.ratio_ == ratio) {
            finishDrawing();
            copyPixels(image_, device.topLeft(), source.image_, device);
        } else {
            const qreal from = source.ratio_;
            painter().drawImage(
                QRectF(device.topLeft() / ratio, device.size() / ratio), source.image_,
                QRectF(device.topLeft() * from / ratio, device.size() * from / ratio));
        }
        markDirty(device);
    }
}
