#pragma once
// The switches of a run, in the button column between "Tester" and "Quitter":
// "Ignorer la casse" (IgnoreCase) and "Multiligne" (Multiline), both off at first start.
// Off, the option set handed to Regex::Create is the empty one. Below them, the summary of the
// last run (count and time), empty before the first run and after a failed one, and under it
// "Arrêter" while a long run goes on.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "regex_layer/regex_interfaces.h"
#include "support/tester_settings.h"

class RunOptionsPanel : public QWidget {
  public:
    explicit RunOptionsPanel(QWidget* parent = nullptr);

    QCheckBox* chkIgnoreCase;
    QCheckBox* chkMultiline;
    QLabel* lblSummary;
    // "Arrêter", under the count line, shown only while a long run or export goes on.
    QPushButton* btnStop;

    VBScriptRegex::TRegexOptions Options() const;

    TesterSettings::Options State() const;
    void SetState(const TesterSettings::Options& state);
};
