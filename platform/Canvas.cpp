#include "Canvas.h"

#include <algorithm>

QPainter &TCanvas::painter() {
    if (!painter_) {
        painter_.emplace(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    return *painter_;
}

namespace {
constexpr std::size_t kMaxDirtyRects = 16;
} // namespace

void TCanvas::markDirty(const QRect &area) {
    if (intactText_ && intactText_->intersects(area)) intactText_.reset();
    const bool wasClean = dirty_.empty();
    // Overlapping drawings share a rectangle: a moving square's trail stays one.
    auto overlapping = std::find_if(dirty_.begin(), dirty_.end(),
                                    [&](const QRect &r) { return r.intersects(area); });
    if (overlapping != dirty_.end()) {
        *overlapping |= area;
    } else if (dirty_.size() < kMaxDirtyRects) {
        dirty_.push_back(area);
    } else {
        QRect bounds = area;
        for (const QRect &r : dirty_)
            bounds |= r;
        dirty_.assign(1, bounds);
    }
    if (wasClean && OnDirty) OnDirty();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const QRect box(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (box.isEmpty()) return;
    QPainter &p = painter();
    p.fillRect(box, ToQColor(Pen.Color));
    p.fillRect(box.adjusted(1, 1, -1, -1), ToQColor(Brush.Color));
    markDirty(box);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const QRect box(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (box.isEmpty()) return;
    QPainter &p = painter();
    p.setPen(ToQColor(Pen.Color));
    p.setBrush(ToQColor(Brush.Color));
    // A one-pixel outline covers one pixel beyond the given box; shrink it to fit.
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
    markDirty(box);
}

void TCanvas::TextOut(int x, int y, const String &text) {
    CachedText &c = textCache_;
    const bool cached =
        !c.image.isNull() && c.background == Brush.Color && c.text == text && c.font == Font;
    // The same text still stands untouched at the same place: drawing it changes no pixel.
    if (cached && intactText_ && intactText_->topLeft() == QPoint(x, y)) return;
    if (!cached) {
        const QFontMetrics metrics(Font);
        const qreal ratio = image_.devicePixelRatio();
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
    painter().drawImage(QPoint(x, y), c.image);
    const QRect area(QPoint(x, y), c.image.deviceIndependentSize().toSize());
    markDirty(area);
    intactText_ = area;
}

TColor TCanvas::Pixel(int x, int y) const {
    const qreal ratio = image_.devicePixelRatio();
    const QPoint p(int(x * ratio), int(y * ratio));
    if (!image_.rect().contains(p)) return clBlack;
    return FromQColor(image_.pixelColor(p));
}

void TCanvas::Resize(int width, int height, qreal devicePixelRatio, TColor background) {
    painter_.reset();
    image_ = QImage(QSize(width, height) * devicePixelRatio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(devicePixelRatio);
    Clear(background);
}

void TCanvas::Clear(TColor background) {
    if (image_.isNull()) return;
    painter_.reset();
    intactText_.reset();
    image_.fill(ToQColor(background));
    markDirty(QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()));
}

void TCanvas::Present(QPainter &target, const QRegion &area) {
    painter_.reset(); // finish pending drawing before the surface is read
    const qreal ratio = image_.devicePixelRatio();
    for (const QRect &r : area)
        target.drawImage(r, image_, QRectF(r.topLeft() * ratio, r.size() * ratio));
}

QRegion TCanvas::TakeDirty() {
    QRegion region;
    for (const QRect &r : dirty_)
        region |= r;
    dirty_.clear();
    return region;
}
