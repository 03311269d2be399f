#include "Canvas.h"

#include <algorithm>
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

namespace {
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
} // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const QRect box(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (box.isEmpty()) return;
    if (image_.devicePixelRatio() == 1.0) {
        writeBox(image_, box, ToQColor(Pen.Color).rgb(), ToQColor(Brush.Color).rgb());
    } else {
        QPainter &p = painter();
        p.fillRect(box, ToQColor(Pen.Color));
        // A box one or two pixels across has no inside; given the inverted rectangle, a
        // painter would fill it the right way round.
        const QRect inside = box.adjusted(1, 1, -1, -1);
        if (!inside.isEmpty()) p.fillRect(inside, ToQColor(Brush.Color));
    }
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
