#pragma once

#include "Form.h"
#include "Grid.h"
#include "Label.h"

#include <memory>

namespace Ui {
class TBestTimesForm;
}

// The best-times table, opened from the menu: rank, seconds, objects and date of the ten
// best games. Escape or the frame's close button closes it.
class TBestTimesForm : public TForm {
    Q_OBJECT

  public:
    explicit TBestTimesForm(QWidget *Owner);
    ~TBestTimesForm() override;

    TStringGrid *Grid() const;
    TLabel *NoteLabel() const;

  public slots:
    void FormCreate(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar Key);
    void FormClose(TObject *Sender, TCloseAction &Action);

  private:
    const std::unique_ptr<Ui::TBestTimesForm> ui;
};
