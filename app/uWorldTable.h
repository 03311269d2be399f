#pragma once

#include "Form.h"
#include "Grid.h"
#include "Label.h"
#include "WorldAnswers.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TWorldTableForm;
}
class QCheckBox;
class QLineEdit;

// The world table, opened from the best-times window: the server's address, the player's
// name and whether to take part (kept in the settings), what is sent, how it stands; the three
// boards with the player's own entry marked and "Watch" on each entry's replay; and the state
// of the player's own runs. Everything it shows comes in the background; nothing waits.
class TWorldTableForm : public TForm {
    Q_OBJECT

  public:
    static constexpr int kReplayColumn = 4;
    // The boards, as the server names them.
    static inline const QStringList Spans = {"all", "week", "day"};

    explicit TWorldTableForm(QWidget *Owner);
    ~TWorldTableForm() override;

    QLineEdit *ServerEdit() const;
    QLineEdit *NameEdit() const;
    QCheckBox *TakePartBox() const;
    TLabel *StatusLabel() const;
    TStringGrid *BoardGrid() const;
    TStringGrid *RunsGrid() const;
    QString Span() const { return span_; }

  public slots:
    void FormCreate(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar Key);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void SettingsEdited();
    void TakePartBoxClick(bool Checked);
    void SpanLabelClick(TObject *Sender);
    void BoardGridCellClick(TObject *Sender, int Column, int Row);
    // Shows a board afresh, and the player's runs.
    void ShowBoard(const QString &span);

  private:
    void applySettings();
    void showStatus();
    void showEntries(const QList<TBoardEntry> &entries);
    void showRuns(const QList<TWorldRun> &runs);

    const std::unique_ptr<Ui::TWorldTableForm> ui;
    QString span_ = "all";
    QStringList replays_; // the replay of each board row shown, empty where none
};

// What a run's state means for the player.
QString RunStateText(const QString &state, const QString &reason);
