#pragma once

#include "Types.h"

#include <QTableWidget>

// A read-only grid of texts under a row of column titles. Its window description names the
// columns; the program fills the rows.
class TStringGrid : public QTableWidget {
    Q_OBJECT

  public:
    explicit TStringGrid(QWidget *parent = nullptr);

    int RowCount() const { return rowCount(); }
    void SetRowCount(int rows) { setRowCount(rows); }
    String ColumnTitle(int column) const;
    String Cell(int column, int row) const;
    // Texts stand centred in their cells.
    void SetCell(int column, int row, const String &text);
    // A cell that does something when clicked: its text looks like a link.
    void SetLinkCell(int column, int row, const String &text);
    bool IsLinkCell(int column, int row) const;
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }

  signals:
    // A cell was clicked, however soon after the click before.
    void OnCellClick(TObject *Sender, int Column, int Row);

  protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
