#pragma once
// The result list's context menu: copy the line's value, copy all lines, save the results
// ("Enregistrer sous…": the lines as text, or one record per match as CSV or JSON) and open
// "Remplacer…". The records come from a search of their own on what the last successful run
// searched (pattern, options, subject), so they match the listed lines even after an edit.
#include <QObject>
#include <optional>
#include <string>

#include "regex_layer/regex_interfaces.h"

class TForm1;

class ResultMenu : public QObject {
  public:
    enum class Format { Text, Csv, Json };

    explicit ResultMenu(TForm1& form);

    // What the last successful run searched; forgotten when a run fails.
    void Remember(std::u16string pattern, VBScriptRegex::TRegexOptions options,
                  std::u16string subject);
    void Forget() { lastRun_.reset(); }

    void CopyValue() const;  // the value field's text, as the clicked line shows it
    void CopyAllLines() const;
    // Saves in `format`; throws with a clear message when it cannot (shown in the error box).
    void SaveTo(const QString& path, Format format) const;
    // Asks for a file and saves there; a failure goes to the standard error box.
    void SaveAs();

  private:
    struct LastRun {
        std::u16string pattern;
        VBScriptRegex::TRegexOptions options;
        std::u16string subject;
    };
    void ShowMenu(const QPoint& at);

    TForm1& form_;
    std::optional<LastRun> lastRun_;
};
