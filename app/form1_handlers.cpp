// TForm1's test run (btnGOClick) and result inspection (lstMatchesClick).
//
// Text stays UTF-16 from the fields to the engine and back into the list: Qt and the engine
// both work in UTF-16, so nothing is narrowed to a code page on the way.
#include <QItemSelectionModel>
#include <QTextDocument>
#include <new>
#include <stdexcept>
#include <string>

#include "app/form1.h"
#include "app/list_errors.h"
#include "app/long_work.h"
#include "app/result_list_model.h"
#include "app/run_options_panel.h"
#include "regex_layer/regex.h"
#include "support/common.h"
#include "support/result_lines.h"
#include "support/run_summary.h"

namespace {

// A field's text exactly as typed. toPlainText() would turn no-break spaces into blanks; the
// raw text keeps them, and only what the field shows as a line break becomes one: its
// paragraph separators (Enter) and line separators (Shift+Enter).
QString FieldText(const QPlainTextEdit* field) {
    QString text = field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace

// The run: every step may fail; what it added to the list before that stays listed. The lines
// are formed as ResultLines forms them and handed to the list one at a time. The subject goes
// to the engine as a view of the field's text (the layer copies it once, into the call), and the
// list keeps each line that the run's places can form again as that place only.
void TForm1::btnGOClick(QObject* /*Sender*/) {
    using namespace VBScriptRegex;
    matches_->Clear();
    // The view keeps its scroll offset over a reset; the new list opens at its first line.
    lstMatches->scrollToTop();
    if (!edtValeur->document()->isEmpty()) edtValeur->clear();

    const std::u16string pattern = edtPattern->text().toStdU16String();
    const com::ComPtr<IRegex> regex = Regex::Create(pattern, pnlOptions->Options());
    const QString subject = SubjectText();
    const com::ComPtr<IMatchCollection> matches =
        regex->ExecuteAll(std::u16string_view(reinterpret_cast<const char16_t*>(subject.utf16()),
                                              static_cast<std::size_t>(subject.size())));
    matches_->Follow(RunPlaces::Of(matches));

    // The first lines are announced to the view one by one, as a list box takes them; past
    // them, a run's lines are stored one at a time but announced in batches (each announcement
    // costs the view a pass): at the end, and past half a second while the window's events are
    // processed (LongWork). The guard announces what is stored however the run ends, so the lines
    // added before a failure are listed when the error shows.
    constexpr int kAnnouncedOneByOne = 1000;
    LongWork work(*this, *pnlOptions->lblSummary, *pnlOptions->btnStop);
    struct Announce {
        ResultListModel& lines;
        ~Announce() { lines.SetDeferred(false); }
    } announce{*matches_};
    const auto progress = [this] {
        return QString::fromStdU16String(RunSummary::ListedSoFar(ListedMatches()));
    };
    // The view lays all its rows out again after each announcement (QListView reads every
    // row's index), so a long run announces its lines when they have doubled since the last
    // time: a few dozen layouts in all, not one per pause.
    const auto showSoFar = [this] {
        if (matches_->Count() >= 2 * matches_->rowCount()) matches_->Flush();
    };
    lastMatchCount_ = ResultLines::EmitLinesAt(
        *matches.get(), [&](const std::u16string& line, ResultLines::LinePlace place) {
            AddLine(line, place);
            if (matches_->Count() == kAnnouncedOneByOne) matches_->SetDeferred(true);
            work.Step(progress, showSoFar);
        });
}

void TForm1::AddLine(std::u16string_view line, ResultLines::LinePlace place) {
    try {
        matches_->Append(line, place);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kInsertLineError);
    } catch (const std::length_error&) {
        throw EOutOfResources(kInsertLineError);
    }
}

int TForm1::ListedMatches() const {
    const int listed = matches_->Count();
    return listed == 0 ? 0 : matches_->Place(listed - 1).match + 1;
}

QString TForm1::SubjectText() const {
    return FieldText(edtText);
}

int TForm1::SelectedIndex() const {
    const QModelIndexList selected = lstMatches->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Shows the value of the selected line: what follows the blank after its first "]". A line
// without "]" ("-- rien --") leaves the field alone, and so does a click with no line selected
// (the type-ahead search raises one on an empty list).
void TForm1::lstMatchesClick(QObject* /*Sender*/) {
    const int index = SelectedIndex();
    if (index < 0) return;
    const std::u16string line = matches_->Line(index).toStdU16String();
    const std::size_t p = Common::PosOf(line, u"]");
    if (p <= 1) return;
    const std::size_t count = line.size() > p ? line.size() - p - 1 : 0;
    const QString value = QString::fromStdU16String(Common::RightChars(line, count));
    if (FieldText(edtValeur) != value) edtValeur->setPlainText(value);
}
