#include "Grid.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {
constexpr int kLinkRole = Qt::UserRole + 1;
} // namespace

TStringGrid::TStringGrid(QWidget *parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->setSectionsClickable(false);
    // Without tracking, cellEntered would come only while a mouse button is held.
    setMouseTracking(true);
    connect(this, &QTableWidget::cellClicked,
            [this](int row, int column) { emit OnCellClick(this, column, row); });
    // The pointer shows a hand over a link.
    connect(this, &QTableWidget::cellEntered, [this](int row, int column) {
        viewport()->setCursor(IsLinkCell(column, row) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
}

String TStringGrid::ColumnTitle(int column) const {
    const QTableWidgetItem *item = horizontalHeaderItem(column);
    return item ? item->text() : String();
}

String TStringGrid::Cell(int column, int row) const {
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : String();
}

void TStringGrid::SetCell(int column, int row, const String &text) {
    // The table owns the item and deletes the one it replaces, so a link cell set again this way
    // becomes plain.
    auto *cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    setItem(row, column, cell);
}

void TStringGrid::SetLinkCell(int column, int row, const String &text) {
    SetCell(column, row, text);
    QTableWidgetItem *cell = item(row, column);
    QFont font = this->font();
    font.setUnderline(true);
    cell->setFont(font);
    cell->setForeground(palette().link());
    cell->setData(kLinkRole, true);
}

bool TStringGrid::IsLinkCell(int column, int row) const {
    const QTableWidgetItem *cell = item(row, column);
    return cell && cell->data(kLinkRole).toBool();
}

// Qt gives a press within the double-click interval of the one before as a double click, and
// the item view would take its release for no click. A cell does nothing on a double click:
// the press is a press, and its release a click.
void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    mousePressEvent(&press);
    event->setAccepted(press.isAccepted());
}
