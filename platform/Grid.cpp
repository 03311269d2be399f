#include "Grid.h"

#include <QHeaderView>

TStringGrid::TStringGrid(QWidget *parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->setSectionsClickable(false);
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
    auto *cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    setItem(row, column, cell);
}
