#pragma once
// The result list's context menu: copy the line's value, copy all lines, save the results
// ("Enregistrer sous…": the lines as text, or one record per match as CSV or JSON) and open
// "Remplacer…". The records are streamed to the file from the places the list keeps (the run's
// one search), so they match the listed lines even after an edit; a long save shows progress
// and can be stopped, leaving the target as it was. With an engine that does not lend its
// places out, the records come from a search of their own on what the last successful run
// searched (pattern, options, subject).
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "app/result_menu_host.h"
#include "regex_layer/regex_interfaces.h"

class ResultMenu : public QObject {
  public:
    enum class Format { Text, Csv, Json };

    explicit ResultMenu(std::unique_ptr<ResultMenuHost> host);

    // What the last successful run searched, for an engine without places; forgotten when a
    // run fails.
    void Remember(std::u16string pattern, VBScriptRegex::TRegexOptions options,
                  std::u16string subject);
    void Forget() { lastRun_.reset(); }

    void CopyValue() const;  // the value field's text, as the clicked line shows it
    void CopyAllLines() const;
    // Saves in `format`; throws with a clear message when it cannot (shown in the error box),
    // LongWork::Stopped when stopped (the target is then unchanged).
    void SaveTo(const QString& path, Format format) const;
    // The format a file name asks for by its extension (.csv, .json; anything else is text),
    // none without an extension.
    static std::optional<Format> FormatOfName(const QString& path);
    // Asks for a file and saves there; a failure goes to the standard error box.
    void SaveAs();

  private:
    struct LastRun {
        std::u16string pattern;
        VBScriptRegex::TRegexOptions options;
        std::u16string subject;
    };
    void ShowMenu(const QPoint& at);
    void SaveRecords(const QString& path, Format format, LongWork* work) const;

    std::unique_ptr<ResultMenuHost> host_;
    std::optional<LastRun> lastRun_;
};
