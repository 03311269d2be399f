/*
 * Shows the best times as rows of a grid and opens the replay kept for a row when its link is
 * clicked. FormCreate fills the grid and registers the same filling to run again when the results
 * change; replays_ is rebuilt with it, so a clicked row number leads to the path of the result
 * shown there.
 */
#include "uBestTimes.h"

#include "BestTimes.h"
#include "uReplayViewer.h"

#include "ui_uBestTimes.h"

namespace {
const QChar kEscape(0x1b);
constexpr int kDateColumn = 3;
constexpr int kDateWidth = 112;
} // namespace

TBestTimesForm::TBestTimesForm(QWidget *Owner)
    : TForm(Owner), ui(std::make_unique<Ui::TBestTimesForm>()) {
    Load(*ui);
}

TBestTimesForm::~TBestTimesForm() = default;

TStringGrid *TBestTimesForm::Grid() const {
    return ui->Grid;
}

TLabel *TBestTimesForm::NoteLabel() const {
    return ui->NoteLabel;
}

void TBestTimesForm::FormCreate(TObject *) {
    ui->Grid->SetColumnWidth(kDateColumn, kDateWidth);
    // Captures only the form and reads the table afresh at each run, so it serves both the first
    // filling and later changes.
    const auto show = [this] {
        const QList<TBestTime> table = BestTimes.Table();
        ui->Grid->SetRowCount(int(table.size()));
        replays_.clear();
        for (int row = 0; row < table.size(); ++row) {
            const TBestTime &result = table[row];
            ui->Grid->SetCell(0, row, IntToStr(row + 1));
            ui->Grid->SetCell(1, row, IntToStr(result.Seconds));
            ui->Grid->SetCell(2, row, IntToStr(result.Objects));
            ui->Grid->SetCell(3, row, result.Date.toString("yyyy-MM-dd HH:mm"));
            // Appended for rows without a replay as well, as an empty path, to keep list and grid
            // in step.
            replays_.append(BestTimes.ReplayPath(result));
            if (replays_.last().isEmpty())
                ui->Grid->SetCell(kReplayColumn, row, String());
            else
                ui->Grid->SetLinkCell(kReplayColumn, row, tr("Watch"));
        }
        if (table.isEmpty())
            ui->NoteLabel->setText(tr("No best times yet."));
        else if (BestTimes.Unsaved())
            ui->NoteLabel->setText(tr("Not saved: these times are kept only until you quit."));
        else
            ui->NoteLabel->clear();
    };
    show();
    // A result written in the background while the window is open is saved from then on.
    BestTimes.WhenChanged(this, show);
}

void TBestTimesForm::FormKeyPress(TObject *, QChar Key) {
    if (Key == kEscape) Close();
}

void TBestTimesForm::GridCellClick(TObject *, int Column, int Row) {
    // An empty path marks a row with nothing to watch.
    if (Column != kReplayColumn || Row < 0 || Row >= replays_.size() || replays_[Row].isEmpty())
        return;
    WatchReplay(this, replays_[Row]);
}

void TBestTimesForm::FormClose(TObject *, TCloseAction &Action) {
    Action = caFree;
}
