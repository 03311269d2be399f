#include "Canvas.h"

#include <utility>

QPainter &TCanvas::painter() {
    if (!painter_) {
        painter_.emplace(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    return *painter_;
}

void TCanvas::markDirty(const QRect &area) {
    const bool wasClean = dirty_.isEmpty();
    dirty_ |= area;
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
    if (c.image.isNull() || c.text != text || c.background != Brush.Color || c.font != Font) {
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
    markDirty(QRect(QPoint(x, y), c.image.deviceIndependentSize().toSize()));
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
    image_.fill(ToQColor(background));
    markDirty(QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()));
}

void TCanvas::Present(QPainter &target, const QRect &area) {
    painter_.reset(); // finish pending drawing before the surface is read
    target.drawImage(area, image_,
                     QRectF(area.topLeft() * image_.devicePixelRatio(),
                            area.size() * image_.devicePixelRatio()));
}

QRect TCanvas::TakeDirty() {
    return std::exchange(dirty_, QRect());
}
