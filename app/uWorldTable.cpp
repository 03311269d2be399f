/*
 * Ties the window to the shared WorldTable() object: edits go into its settings, and its Changed
 * signal and fetch callbacks bring back what the status line and the grids show. FormCreate fills
 * the fields and starts the first fetches; later span clicks and changed settings go through
 * ShowBoard as well. The board's rows and replays_ are filled together, so a clicked row number
 * finds its replay. The runs grid joins the local outbox with the runs the server has answered.
 */
#include "uWorldTable.h"

#include "BestTimes.h"
#include "Dialogs.h"
#include "Outbox.h"
#include "WorldTable.h"
#include "uReplayViewer.h"

#include "ui_uWorldTable.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {
// Key presses arrive as characters, so Escape is compared as its control character.
const QChar kEscape(0x1b);
// The grids' last pixel row and column in the .ui (x + width - 1, y + height - 1) are multiples
// of 4: at scale factors 1.25 and 1.5 their frame's far edges then fall on whole device pixels,
// where the viewport does not paint over them.
constexpr int kNameWidth = 140;
// Room for the longest header of the seconds column ("Sekunden") with its margins, also at
// fractional scale factors, where text comes out a little wider.
constexpr int kSecondsWidth = 66;
constexpr int kDateWidth = 112;
constexpr int kStateWidth = 170;
// The player's own entry on a board.
const QString kOwnMark = QString::fromUtf8("\u25B6 ");
} // namespace

TWorldTableForm::TWorldTableForm(QWidget *Owner)
    : TForm(Owner), ui(std::make_unique<Ui::TWorldTableForm>()) {
    Load(*ui);
}

// Defined here because deleting ui needs the complete Ui type.
TWorldTableForm::~TWorldTableForm() = default;

QLineEdit *TWorldTableForm::ServerEdit() const {
    return ui->ServerEdit;
}
QLineEdit *TWorldTableForm::NameEdit() const {
    return ui->NameEdit;
}
QCheckBox *TWorldTableForm::TakePartBox() const {
    return ui->TakePartBox;
}
TLabel *TWorldTableForm::StatusLabel() const {
    return ui->StatusLabel;
}
TStringGrid *TWorldTableForm::BoardGrid() const {
    return ui->BoardGrid;
}
TStringGrid *TWorldTableForm::RunsGrid() const {
    return ui->RunsGrid;
}

void TWorldTableForm::FormCreate(TObject *) {
    const TOnlineSettings online = WorldTable().Effective();
    ui->ServerEdit->setText(online.Server);
    ui->ServerEdit->setPlaceholderText("https://");
    ui->NameEdit->setText(online.Player);
    ui->TakePartBox->setChecked(online.TakePart);
    ui->BoardGrid->SetColumnWidth(1, kNameWidth);
    ui->BoardGrid->SetColumnWidth(2, kSecondsWidth);
    ui->RunsGrid->SetColumnWidth(0, kSecondsWidth);
    ui->RunsGrid->SetColumnWidth(2, kDateWidth);
    ui->RunsGrid->SetColumnWidth(3, kStateWidth);
    // Called once by hand, since the signal connected next reports only later changes.
    showStatus();
    // With this form as the receiver, Qt drops the connection when the form is deleted, so a later
    // change cannot reach a freed window.
    connect(&WorldTable(), &TWorldTable::Changed, this, &TWorldTableForm::showStatus);
    ShowBoard(span_);
}

void TWorldTableForm::FormKeyPress(TObject *, QChar Key) {
    if (Key == kEscape) Close();
}

void TWorldTableForm::FormClose(TObject *, TCloseAction &Action) {
    Action = caFree;
}

void TWorldTableForm::SettingsEdited() {
    applySettings();
}

// The argument is not needed, because applySettings reads the box itself.
void TWorldTableForm::TakePartBoxClick(bool) {
    applySettings();
}

// What the window shows, kept and taken up once it differs from what holds.
void TWorldTableForm::applySettings() {
    // Starting from the settings in force carries over whatever has no field in this window.
    TOnlineSettings online = WorldTable().Effective();
    online.Server = ui->ServerEdit->text().trimmed();
    online.Player = ui->NameEdit->text().trimmed();
    online.TakePart = ui->TakePartBox->isChecked();
    // Leaving a field unchanged, or with only a space added at its end, neither configures
    // anything nor fetches again.
    if (online == WorldTable().Effective()) return;
    WorldTable().Configure(online);
    // Comes after Configure so that the fetches run under the new settings. The same span is shown
    // again, and the player's own mark follows the new name.
    ShowBoard(span_);
}

void TWorldTableForm::showStatus() {
    const int waiting = WorldTable().Waiting();
    QString status = WorldTable().Status();
    // The count fills %n and lets a translation choose its plural form; untranslated, 3 gives "3
    // run(s) waiting to be sent." With none waiting, the status stands alone.
    if (waiting > 0) status += " " + tr("%n run(s) waiting to be sent.", nullptr, waiting);
    ui->StatusLabel->setText(status);
}

void TWorldTableForm::SpanLabelClick(TObject *Sender) {
    // These numbers index Spans; a sender other than the week or day label means "all".
    const int at = Sender == ui->WeekLabel ? 1 : Sender == ui->DayLabel ? 2 : 0;
    ShowBoard(Spans[at]);
}

void TWorldTableForm::ShowBoard(const QString &span) {
    span_ = span;
    // A span not in the list gives -1: no label turns bold, yet the fetch is still made.
    const int at = int(Spans.indexOf(span));
    // Must stand in the order of Spans, since one index serves both.
    TLabel *labels[] = {ui->AllLabel, ui->WeekLabel, ui->DayLabel};
    for (int i = 0; i < 3; ++i)
        labels[i]->SetFontStyle(i == at ? TFontStyle::Bold : TFontStyle::Regular);
    // No value means that no board was had. The rows are then removed, so the former board does
    // not stay under the newly bold label.
    WorldTable().FetchBoard(span, this, [this](std::optional<QList<TBoardEntry>> entries) {
        if (entries)
            showEntries(*entries);
        else
            ui->BoardGrid->SetRowCount(0);
    });
    WorldTable().FetchOwnRuns(this, [this](std::optional<QList<TWorldRun>> runs) {
        // If the fetch brings nothing, the grid falls back on the answers already held.
        showRuns(runs.value_or(WorldTable().Answered()));
    });
    // Fills the grid at once with the runs already known, instead of leaving it until the fetch
    // answers.
    showRuns(WorldTable().Answered());
}

void TWorldTableForm::showEntries(const QList<TBoardEntry> &entries) {
    const QString own = WorldTable().Name();
    ui->BoardGrid->SetRowCount(int(entries.size()));
    // Emptied with each new board, so that index and row number agree.
    replays_.clear();
    for (int row = 0; row < entries.size(); ++row) {
        const TBoardEntry &entry = entries[row];
        // Upper and lower case count as the same name. Without the check for an empty one, a
        // player with no name set would be matched to an entry without a name.
        const bool mine = !own.isEmpty() && entry.Name.compare(own, Qt::CaseInsensitive) == 0;
        ui->BoardGrid->SetCell(0, row, IntToStr(entry.Rank));
        ui->BoardGrid->SetCell(1, row, mine ? kOwnMark + entry.Name : entry.Name);
        ui->BoardGrid->SetCell(2, row, IntToStr(entry.Seconds));
        ui->BoardGrid->SetCell(3, row, IntToStr(entry.Objects));
        // Appended even when empty; skipping one would shift the replays of all the rows below it.
        replays_.append(entry.Replay);
        if (entry.Replay.isEmpty())
            ui->BoardGrid->SetCell(kReplayColumn, row, String());
        else
            ui->BoardGrid->SetLinkCell(kReplayColumn, row, tr("Watch"));
    }
}

// The runs waiting in the outbox first, then those the server knows of.
void TWorldTableForm::showRuns(const QList<TWorldRun> &runs) {
    QList<TWorldRun> shown;
    // The outbox is opened anew on each call, so runs added or sent since the last drawing are
    // taken into account. Each gets the state "waiting", which RunStateText puts into words.
    for (const TOutboxRun &run : TOutbox(TBestTimes::Folder() + "/outbox").Waiting())
        shown.append({{}, "waiting", {}, run.Seconds, run.Objects, run.Ended, false});
    shown += runs;
    ui->RunsGrid->SetRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        const TWorldRun &run = shown[row];
        ui->RunsGrid->SetCell(0, row, IntToStr(run.Seconds));
        ui->RunsGrid->SetCell(1, row, IntToStr(run.Objects));
        // Shown in the player's own time zone: a run at 23:30 UTC appears as 00:30 the next day at
        // UTC+1.
        ui->RunsGrid->SetCell(2, row, run.Date.toLocalTime().toString("yyyy-MM-dd HH:mm"));
        ui->RunsGrid->SetCell(3, row, RunStateText(run.State, run.Reason));
        // A state can be wider than its column, above all a refusal with its reason; the tooltip
        // holds the whole text.
        ui->RunsGrid->item(row, 3)->setToolTip(RunStateText(run.State, run.Reason));
    }
}

void TWorldTableForm::BoardGridCellClick(TObject *, int Column, int Row) {
    // The row is checked against replays_ before it is used as an index, and an entry without a
    // replay ignores the click.
    if (Column != kReplayColumn || Row < 0 || Row >= replays_.size() || replays_[Row].isEmpty())
        return;
    // Taken now and captured by value, because the grid may show another board by the time the
    // download answers.
    const QString name = ui->BoardGrid->Cell(1, Row);
    WorldTable().FetchReplay(replays_[Row], this, [this, name](QByteArray bytes, QString why) {
        // Empty bytes stand for a failed download, with the reason in why.
        if (bytes.isEmpty()) {
            ShowMessage(tr("The replay of %1 cannot be downloaded: %2.").arg(name, why));
            return;
        }
        WatchReplayBytes(this, bytes, name);
    });
}

// The reason is used only for "refused". A free function has no tr of its own, so the texts use
// the form's translation context.
QString RunStateText(const QString &state, const QString &reason) {
    if (state == "waiting") return TWorldTableForm::tr("waiting to be sent");
    if (state == "awaiting-replay" || state == "queued")
        return TWorldTableForm::tr("sent, being checked");
    if (state == "board") return TWorldTableForm::tr("on the board");
    if (state == "offline") return TWorldTableForm::tr("off the board: played without a ticket");
    if (state == "clock") return TWorldTableForm::tr("off the board: its time does not fit");
    if (state == "no-start")
        return TWorldTableForm::tr("off the board: its start never reached the server");
    if (state == "unverifiable")
        return TWorldTableForm::tr("off the board: it could not be checked");
    if (state == "refused") return TWorldTableForm::tr("refused: %1").arg(reason);
    // A state not listed above is shown as it came, untranslated, rather than leaving the cell
    // blank.
    return state;
}
