#include "SpeakerButton.h"

#include <QPainter>
#include <QPainterPath>

TSpeakerButton::TSpeakerButton(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { emit OnClick(this); });
}

void TSpeakerButton::SetSymbolColor(TColor color) {
    color_ = color;
    update();
}

void TSpeakerButton::enterEvent(QEnterEvent *event) {
    update();
    QAbstractButton::enterEvent(event);
}

void TSpeakerButton::leaveEvent(QEvent *event) {
    update();
    QAbstractButton::leaveEvent(event);
}

// Drawn on a grid of 24 by 24 units scaled to the button, so that it stays sharp at every
// scale factor: the speaker's box and cone on the left, then waves or a cross.
void TSpeakerButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate((width() - side) / 2, (height() - side) / 2);
    painter.scale(side / 24, side / 24);

    // Darker under the pointer, as the menu's labels grow there.
    QColor ink = ToQColor(color_);
    if (underMouse()) ink = ink.darker(200);
    QPainterPath speaker;
    speaker.moveTo(3, 9);
    speaker.lineTo(7, 9);
    speaker.lineTo(12, 4.5);
    speaker.lineTo(12, 19.5);
    speaker.lineTo(7, 15);
    speaker.lineTo(3, 15);
    speaker.closeSubpath();
    painter.fillPath(speaker, ink);

    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (SoundOn()) {
        painter.drawArc(QRectF(10, 8, 6, 8), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(9, 4.5, 11, 15), -50 * 16, 100 * 16);
    } else {
        painter.drawLine(QPointF(15, 9), QPointF(21, 15));
        painter.drawLine(QPointF(21, 9), QPointF(15, 15));
    }
}
