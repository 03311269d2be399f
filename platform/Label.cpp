/*
 * Turns Qt's pointer events on a label into signals and describes the label to assistive
 * technology. Whether it counts as a button is worked out from the connections to OnClick, with no
 * flag to keep in step. A mouse release and the accessible press action raise that same signal.
 */
#include "Label.h"

#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>

namespace {
// Asked each time, since handlers are bound only once the label is made.
class LabelAccessible : public QAccessibleWidget {
  public:
    explicit LabelAccessible(TLabel *label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override {
        return label()->Clickable() ? QAccessible::Button : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget wins over the visible text.
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const QString name = label()->accessibleName();
        return name.isEmpty() ? label()->text() : name;
    }
    QStringList actionNames() const override {
        const QStringList others = QAccessibleWidget::actionNames();
        return label()->Clickable() ? QStringList{pressAction()} + others : others;
    }
    void doAction(const QString &action) override {
        if (action == pressAction() && label()->Clickable())
            emit label()->OnClick(label());
        else
            QAccessibleWidget::doAction(action);
    }

  private:
    TLabel *label() const { return static_cast<TLabel *>(widget()); }
};

QAccessibleInterface *accessibleLabel(const QString &className, QObject *object) {
    // Qt offers the class names up the inheritance chain, and null lets it go on looking, so the
    // cast is reached only for a TLabel or a class derived from it.
    if (className != QLatin1String("TLabel")) return nullptr;
    return new LabelAccessible(static_cast<TLabel *>(object));
}
} // namespace

TLabel::TLabel(QWidget *parent) : QLabel(parent) {
    // The static's initialiser runs once, so the factory is installed with the first label and not
    // again for later ones.
    static const bool accessible = (QAccessible::installFactory(accessibleLabel), true);
    Q_UNUSED(accessible);
}

bool TLabel::Clickable() const {
    return isSignalConnected(QMetaMethod::fromSignal(&TLabel::OnClick));
}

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
    // A press that is dragged off the label and released outside it is no click.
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
