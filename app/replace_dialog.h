#pragma once
// "Remplacer…": tries a replacement on the window's current pattern, options and subject. The
// result of Replace (or ReplaceAll, with "Toutes") is shown as the replacement is typed, for
// subjects up to kLiveLimit code units; a longer subject is replaced on "Calculer" only. An
// engine error shows in the dialog itself, never in a box per keystroke. Escape closes it.
// Its placement is kept beside the window's (SecondWindowPlacement).
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <limits>
#include <string>

#include "regex_layer/regex_interfaces.h"

class TForm1;

class ReplaceDialog : public QDialog {
  public:
    struct Input {
        std::u16string pattern;
        VBScriptRegex::TRegexOptions options;
        std::u16string subject;
    };
    static constexpr std::size_t kLiveLimit = 1'000'000;

    // `input` is asked afresh for every replacement.
    ReplaceDialog(std::function<Input()> input, QWidget* parent);

    QLineEdit* edtReplacement;
    QCheckBox* chkAll;
    QPlainTextEdit* edtResult;
    QLabel* lblError;
    QPushButton* btnCompute;
    QPushButton* btnCopy;
    QPushButton* btnClose;

    // Replaces now, whatever the subject's length.
    void Compute();
    // Replaces now when the subject is short enough to follow every keystroke.
    void ComputeIfLive();

  protected:
    void hideEvent(QHideEvent* event) override;  // stores the placement (closing hides too)

  private:
    std::function<Input()> input_;
};

// The dialog of `form` (made at the first call, then reused), shown and raised.
ReplaceDialog* OpenReplaceDialog(TForm1& form);
