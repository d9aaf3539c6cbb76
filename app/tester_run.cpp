#include "app/tester_run.h"

#include <QElapsedTimer>
#include <chrono>
#include <cstdint>
#include <optional>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/long_work.h"
#include "app/match_highlighter.h"
#include "app/pattern_history_keys.h"
#include "app/result_list_model.h"
#include "app/result_menu.h"
#include "app/run_options_panel.h"
#include "regex_layer/regex_exception.h"
#include "support/run_summary.h"

namespace TesterRun {
namespace {

// Gives the pattern field the focus with the faulty character selected (both halves of a
// surrogate pair), or the cursor at the end when the fault is a missing ')' or ']'.
void SelectPatternFault(QLineEdit& field, int offset) {
    const QString text = field.text();
    field.setFocus(Qt::OtherFocusReason);
    if (offset >= text.size()) {
        field.setCursorPosition(text.size());
        return;
    }
    const bool pair = text[offset].isHighSurrogate() && offset + 1 < text.size() &&
                      text[offset + 1].isLowSurrogate();
    field.setSelection(offset, pair ? 2 : 1);
}

}  // namespace

void Run(TForm1& form) {
    // The additions run inside the guard too: running out of memory there shows the box and
    // loses nothing that was typed.
    ErrorBox::RunHandler([&form] {
        form.ShowRunSummary({});
        form.History->Add(form.edtPattern->text());
        QElapsedTimer timer;
        timer.start();
        bool succeeded = false;
        bool stopped = false;
        std::optional<std::int32_t> faultAt;
        ErrorBox::RunHandler([&] {
            try {
                form.btnGOClick(form.btnGO);
                succeeded = true;
            } catch (const LongWork::Stopped&) {
                stopped = true;  // the lines listed so far stay listed
            } catch (const VBScriptRegex::ERegexException& failure) {
                faultAt = failure.PatternOffset();
                throw;  // shown by the error box as described
            }
        });
        // The box is closed by now.
        if (faultAt) SelectPatternFault(*form.edtPattern, *faultAt);
        if (!succeeded && !stopped) {
            form.Highlights->Clear();
            form.Results->Forget();
            return;
        }
        const std::chrono::nanoseconds elapsed(timer.nsecsElapsed());
        const std::u16string summary = stopped ? RunSummary::StoppedAfter(form.ListedMatches())
                                               : RunSummary::Line(form.LastMatchCount(), elapsed);
        form.ShowRunSummary(QString::fromStdU16String(summary));
        if (const SharedRunPlaces& places = form.Matches().Places()) {
            form.Highlights->Show(places);
            form.Results->Forget();  // the export streams from the list's places
            return;
        }
        // An engine without places: the highlights and the export search on their own.
        const std::u16string pattern = form.edtPattern->text().toStdU16String();
        const std::u16string subject = form.SubjectText().toStdU16String();
        form.Highlights->Show(pattern, form.pnlOptions->Options(), subject);
        form.Results->Remember(pattern, form.pnlOptions->Options(), subject);
    });
}

}  // namespace TesterRun
