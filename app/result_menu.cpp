/*
 * Fills the clipboard or a file from a list of results, as chosen in a context menu over that
 * list. A request from the list reaches ShowMenu, which enables the copy and save entries only
 * when they have something to work on. Saving goes from SaveAs, which settles path and format, to
 * SaveTo, which writes text itself and leaves CSV and JSON to SaveRecords. Both writers gather
 * bytes, pass them on in chunks and commit last, so an exception on the way skips the commit.
 */
#include "app/result_menu.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <stdexcept>

#include "app/error_box.h"
#include "app/long_work.h"
#include "app/result_list_model.h"
#include "regex_layer/regex.h"
#include "support/result_export.h"
#include "support/run_summary.h"

namespace {

// Bytes gathered before they go to the file.
constexpr std::size_t kChunkBytes = 1 << 20;

QString RecordsSoFar(std::int64_t records) {
    return QString::fromStdU16String(RunSummary::ListedSoFar(records));
}

}  // namespace

ResultMenu* CreateResultMenu(std::unique_ptr<ResultMenuHost> host) {
    return new ResultMenu(std::move(host));
}

// The base class is initialised before host_, so List() is called before the pointer is moved
// away; the same call after the move would go through null.
ResultMenu::ResultMenu(std::unique_ptr<ResultMenuHost> host)
    : QObject(&host->List()), host_(std::move(host)) {
    QListView& list = host_->List();
    // Without this policy Qt calls the list's own contextMenuEvent and does not emit the signal
    // connected below.
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowMenu(at); });
}

void ResultMenu::Remember(std::u16string pattern, VBScriptRegex::TRegexOptions options,
                          std::u16string subject) {
    lastRun_ = LastRun{std::move(pattern), options, std::move(subject)};
}

void ResultMenu::CopyValue() const {
    QGuiApplication::clipboard()->setText(host_->ValueText());
}

void ResultMenu::CopyAllLines() const {
    const ResultListModel& lines = host_->Lines();
    QString text;
    // Every line ends with a newline, the last one too: lines a and b give "a\nb\n". An empty list
    // puts an empty text on the clipboard.
    for (int row = 0; row < lines.Count(); ++row) {
        text += lines.Line(row);
        text += u'\n';
    }
    QGuiApplication::clipboard()->setText(text);
}

std::optional<ResultMenu::Format> ResultMenu::FormatOfName(const QString& path) {
    // Only the part after the last dot counts, in any letter case: "r.CSV" gives Csv, "r.json.bak"
    // gives Text, and "r" gives none.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) return std::nullopt;
    if (suffix == QStringLiteral("csv")) return Format::Csv;
    if (suffix == QStringLiteral("json")) return Format::Json;
    return Format::Text;
}

void ResultMenu::SaveTo(const QString& path, Format format) const {
    // Lives until the save ends or throws; SaveRecords only borrows it. It may be null, hence the
    // test before each Step.
    const std::unique_ptr<LongWork> work = host_->StartLongWork();
    if (format != Format::Text) {
        SaveRecords(path, format, work.get());
        return;
    }
    const ResultListModel& lines = host_->Lines();
    ResultExport::StreamedFile file(path);
    std::string bytes;
    for (int row = 0; row < lines.Count(); ++row) {
        ResultExport::AppendLine(bytes, lines.LineText(row));
        if (bytes.size() >= kChunkBytes) file.Write(bytes);
        if (work) work->Step([row] { return RecordsSoFar(row); }, [] {});
    }
    file.Commit(bytes);
}

// One record per listed match, streamed from the list's places; without places, from a search
// of their own.
void ResultMenu::SaveRecords(const QString& path, Format format, LongWork* work) const {
    const ResultListModel& lines = host_->Lines();
    std::vector<ResultExport::Record> searched;
    // This share keeps the table's memory alive until the file is committed, even if the list lets
    // go of its own.
    SharedRunPlaces places = lines.Places();
    if (!places) {
        if (!lastRun_)
            throw std::runtime_error("Aucun résultat à enregistrer : lancez d'abord un test");
        // The search runs before the StreamedFile is created, so a pattern that fails here leaves
        // the path untouched.
        const auto matches = VBScriptRegex::Regex::Create(lastRun_->pattern, lastRun_->options)
                                 ->ExecuteAll(lastRun_->subject);
        searched = ResultExport::Collect(*matches.get());
    }
    // Matches count from 0, so the last line's match plus one is the number listed: a last line in
    // match 4 gives 5, and a table of 9 is then cut to 5. An empty list has no last line to ask
    // and gives 0.
    const int listed = lines.Count() == 0 ? 0 : lines.Place(lines.Count() - 1).match + 1;
    const std::int32_t count = places ? std::min(places->Table().count, listed)
                                      : static_cast<std::int32_t>(searched.size());
    std::size_t groups = places ? static_cast<std::size_t>(places->Table().groupCount) : 0;
    // The widest record sets the CSV width: records with 1 and 3 sub-matches give 3. All are
    // looked at first because the header is written before any row.
    if (!places)
        for (const auto& record : searched) groups = std::max(groups, record.subMatches.size());

    ResultExport::StreamedFile file(path);
    std::string bytes;
    if (format == Format::Csv) ResultExport::AppendCsvHeader(bytes, groups);
    std::vector<std::optional<std::u16string_view>> subMatches;
    for (std::int32_t i = 0; i < count; ++i) {
        ResultExport::RecordView record;
        subMatches.clear();
        if (places) {
            const VBScriptRegex::MatchTable& table = places->Table();
            record.index = table.Start(i);
            record.length = table.End(i) - table.Start(i);
            record.value = table.Text(table.Start(i), table.End(i));
            for (std::int32_t k = 0; k < table.groupCount; ++k) {
                // A negative start marks a group that took no part in the match and becomes
                // nullopt; a group that matched an empty text has equal start and end and stays a
                // value.
                const std::int32_t start = table.GroupStart(i, k);
                subMatches.push_back(start < 0
                                         ? std::nullopt
                                         : std::optional(table.Text(start, table.GroupEnd(i, k))));
            }
        } else {
            const ResultExport::Record& full = searched[static_cast<std::size_t>(i)];
            record.index = full.index;
            record.length = full.length;
            record.value = full.value;
            for (const auto& text : full.subMatches)
                subMatches.push_back(text ? std::optional<std::u16string_view>(*text)
                                          : std::nullopt);
        }
        record.subMatches = subMatches;
        if (format == Format::Csv)
            ResultExport::AppendCsvRow(bytes, record, groups);
        else
            ResultExport::AppendJsonRecord(bytes, record, i == 0);
        if (bytes.size() >= kChunkBytes) file.Write(bytes);
        if (work) work->Step([i] { return RecordsSoFar(i); }, [] {});
    }
    if (format == Format::Json) ResultExport::AppendJsonEnd(bytes, count == 0);
    file.Commit(bytes);
}

void ResultMenu::SaveAs() {
    const QString text = QStringLiteral("Lignes (*.txt)");
    const QString csv = QStringLiteral("Correspondances CSV (*.csv)");
    const QString json = QStringLiteral("Correspondances JSON (*.json)");
    QString filter = text;
    QString path = QFileDialog::getSaveFileName(
        &host_->List(), QStringLiteral("Enregistrer sous"), {},
        QStringList{text, csv, json}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) return;
    // A name with an extension says the format; without one, the chosen filter does.
    const Format chosen = filter == csv    ? Format::Csv
                          : filter == json ? Format::Json
                                           : Format::Text;
    // A typed extension wins over the filter: "r.csv" under the JSON filter is saved as CSV, while
    // "r" under it becomes "r.json".
    const Format format = FormatOfName(path).value_or(chosen);
    const char* suffix = format == Format::Csv ? ".csv" : format == Format::Json ? ".json" : ".txt";
    if (QFileInfo(path).suffix().isEmpty()) path += QString::fromLatin1(suffix);
    ErrorBox::RunHandler([&] {
        try {
            SaveTo(path, format);
        } catch (const LongWork::Stopped&) {
            // Stopped by the user: the target is as it was, nothing to report.
        }
    });
}

void ResultMenu::ShowMenu(const QPoint& at) {
    QListView& list = host_->List();
    const ResultListModel& lines = host_->Lines();
    QMenu menu(&list);
    QAction* copyValue = menu.addAction(QStringLiteral("Copier la valeur"));
    copyValue->setEnabled(!host_->ValueText().isEmpty());
    QAction* copyAll = menu.addAction(QStringLiteral("Copier toutes les lignes"));
    copyAll->setEnabled(lines.Count() > 0);
    menu.addSeparator();
    QAction* saveAs = menu.addAction(QStringLiteral("Enregistrer sous…"));
    saveAs->setEnabled(lines.Count() > 0);
    menu.addSeparator();
    QAction* replace = menu.addAction(QStringLiteral("Remplacer…"));
    replace->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_R));
    QAction* details = menu.addAction(QStringLiteral("Détails…"));
    details->setShortcut(QKeySequence(Qt::Key_F1));
    // The position is in the viewport's coordinates, so the viewport maps it. exec waits until the
    // menu closes and returns null when it is dismissed, which matches no entry below.
    const QAction* chosen = menu.exec(list.viewport()->mapToGlobal(at));
    if (chosen == copyValue) CopyValue();
    if (chosen == copyAll) CopyAllLines();
    if (chosen == saveAs) SaveAs();
    if (chosen == replace) host_->OpenReplace();
    if (chosen == details) host_->OpenDetails();
}
