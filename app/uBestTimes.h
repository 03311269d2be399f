#pragma once

#include "Form.h"
#include "Grid.h"
#include "Label.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TBestTimesForm;
}

// The best-times table, opened from the menu: rank, seconds, objects and date of the ten
// best games, and "Watch" on each that has its replay kept. Escape or the frame's close
// button closes it.
class TBestTimesForm : public TForm {
    Q_OBJECT

  public:
    // The column of "Watch".
    static constexpr int kReplayColumn = 4;

    explicit TBestTimesForm(QWidget *Owner);
    ~TBestTimesForm() override;

    TStringGrid *Grid() const;
    TLabel *NoteLabel() const;

  public slots:
    void FormCreate(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar Key);
    void GridCellClick(TObject *Sender, int Column, int Row);
    void FormClose(TObject *Sender, TCloseAction &Action);

  private:
    const std::unique_ptr<Ui::TBestTimesForm> ui;
    QStringList replays_; // the kept replay of each row shown, empty where none
};
