#include "Label.h"

#include <QMouseEvent>

TLabel::TLabel(QWidget *parent) : QLabel(parent) {}

void TLabel::SetFontColor(TColor color) {
    fontColor_ = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    setPalette(p);
}

void TLabel::SetFontStyle(TFontStyle style) {
    QFont f = font();
    f.setBold(style == TFontStyle::Bold);
    setFont(f);
}

void TLabel::SetFontSize(int points) {
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick(this);
}

void TLabel::enterEvent(QEnterEvent *event) {
    emit OnMouseEnter(this);
    QLabel::enterEvent(event);
}

void TLabel::leaveEvent(QEvent *event) {
    emit OnMouseLeave(this);
    QLabel::leaveEvent(event);
}
