/*
 * Stores the result lines and serves them to a view row by row. Rows come in two runs: first the
 * implicit ones, rebuilt from the run's places, then the explicit ones, cut out of one text
 * buffer. Count() covers both, while the view sees only the announced_ rows, which Announce raises
 * to Count(). Places must be set by Follow while the list is empty, since row numbers map directly
 * to matches.
 */
#include "app/result_list_model.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

void ResultListModel::Append(const QString& line) {
    // The default place has to name no match, so that a line given without a place is stored as
    // text.
    Append(std::u16string_view(reinterpret_cast<const char16_t*>(line.utf16()),
                               static_cast<std::size_t>(line.size())),
           LinePlace{});
}

void ResultListModel::Append(std::u16string_view line, LinePlace place) {
    if (Count() >= capacity_) throw std::length_error("the result list is full");
    // Once one explicit line is stored, all later ones are explicit too: implicit rows must stay
    // an unbroken block at the front for the row arithmetic to hold.
    if (ends_.empty() && IsImplicitLine(line, place))
        ++implicitRows_;
    else
        AppendExplicit(line, place);
    if (!deferred_) Announce();
}

void ResultListModel::AppendExplicit(std::u16string_view line, LinePlace place) {
    // Make room first, doubling as a vector would, so that a failing allocation leaves the list
    // as it was and appending stays linear overall.
    if (ends_.size() == ends_.capacity()) {
        // Room grows 64, 128, 256 and so on, for the ends and the places alike, as both hold one
        // entry per explicit line.
        const std::size_t room = std::max<std::size_t>(64, ends_.size() * 2);
        ends_.reserve(room);
        explicitPlaces_.reserve(room);
    }
    const std::size_t needed = text_.size() + line.size();
    if (text_.capacity() < needed) text_.reserve(std::max(needed, text_.size() * 2));
    text_.append(line);
    ends_.push_back(static_cast<qsizetype>(text_.size()));
    explicitPlaces_.push_back(place);
}

// One insertion for the rows stored since the last one.
void ResultListModel::Announce() {
    const int stored = Count();
    if (announced_ == stored) return;
    // The bounds are inclusive: with 3 rows announced and 5 stored, rows 3 to 4 are inserted.
    // announced_ changes between the begin and end calls, so rowCount is already right when the
    // view reacts.
    beginInsertRows(QModelIndex(), announced_, stored - 1);
    announced_ = stored;
    endInsertRows();
}

void ResultListModel::SetDeferred(bool deferred) {
    deferred_ = deferred;
    if (!deferred_) Announce();
}

void ResultListModel::Flush() {
    Announce();
}

void ResultListModel::Clear() {
    beginResetModel();
    places_.reset();
    implicitRows_ = 0;
    // Assigning new objects frees the buffers, where clear() would usually keep their capacity.
    text_ = std::u16string();
    ends_ = std::vector<qsizetype>();
    explicitPlaces_ = std::vector<LinePlace>();
    announced_ = 0;
    endResetModel();
}

void ResultListModel::Follow(SharedRunPlaces places) {
    if (Count() > 0) throw std::logic_error("places are followed from the first line on");
    places_ = std::move(places);
}

ResultListModel::LinePlace ResultListModel::ImplicitPlace(int row) const {
    const VBScriptRegex::MatchTable& table = places_->Table();
    // A match takes one row for itself and one per group. With 2 groups, row 3 is match 1 itself
    // (sub-match -1) and row 4 is its sub-match 0.
    const int perMatch = table.groupCount + 1;
    return LinePlace{row / perMatch, row % perMatch - 1};
}

bool ResultListModel::IsImplicitLine(std::u16string_view line, LinePlace place) const {
    if (!places_ || place.match < 0) return false;
    const VBScriptRegex::MatchTable& table = places_->Table();
    // The place must also be the one due at the next implicit row; a skipped or repeated line
    // would shift all rows after it.
    if (place.match >= table.count || place != ImplicitPlace(implicitRows_)) return false;
    scratch_.clear();
    std::u16string_view value;
    if (place.subMatch < 0) {
        ResultLines::AppendMatchPrefix(scratch_, place.match);
        value = table.Text(table.Start(place.match), table.End(place.match));
    } else {
        ResultLines::AppendSubMatchPrefix(scratch_, place.subMatch);
        const std::int32_t start = table.GroupStart(place.match, place.subMatch);
        // A negative start means the group took no part in the match; its value stays empty and
        // the line is the prefix alone.
        if (start >= 0) value = table.Text(start, table.GroupEnd(place.match, place.subMatch));
    }
    // Comparing the sizes first rejects most differing lines cheaply and ensures that substr stays
    // within the line.
    return line.size() == scratch_.size() + value.size() && line.starts_with(scratch_) &&
           line.substr(scratch_.size()) == value;
}

std::u16string ResultListModel::LineText(int row) const {
    if (row < 0 || row >= Count())
        throw std::out_of_range("no line at index " + std::to_string(row));
    if (row >= implicitRows_) {
        const std::size_t i = static_cast<std::size_t>(row - implicitRows_);
        const std::size_t begin = i == 0 ? 0 : static_cast<std::size_t>(ends_[i - 1]);
        return text_.substr(begin, static_cast<std::size_t>(ends_[i]) - begin);
    }
    const VBScriptRegex::MatchTable& table = places_->Table();
    // Must form the text exactly as IsImplicitLine compares it, or a line kept as its place would
    // read back differently.
    const LinePlace place = ImplicitPlace(row);
    std::u16string line;
    if (place.subMatch < 0) {
        ResultLines::AppendMatchPrefix(line, place.match);
        line += table.Text(table.Start(place.match), table.End(place.match));
    } else {
        ResultLines::AppendSubMatchPrefix(line, place.subMatch);
        const std::int32_t start = table.GroupStart(place.match, place.subMatch);
        if (start >= 0) line += table.Text(start, table.GroupEnd(place.match, place.subMatch));
    }
    return line;
}

QString ResultListModel::Line(int row) const {
    return ToQString(LineText(row));
}

ResultListModel::LinePlace ResultListModel::Place(int row) const {
    if (row < 0 || row >= Count()) return {};
    if (row < implicitRows_) return ImplicitPlace(row);
    return explicitPlaces_[static_cast<std::size_t>(row - implicitRows_)];
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : announced_;
}

QModelIndex ResultListModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || row >= announced_ || column != 0 || parent.isValid()) return {};
    return createIndex(row, column);
}

QString ResultListModel::OneRowText(const QString& line) {
    constexpr char16_t kMark = u'\u21B5';
    QString shown;
    shown.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // The '\r' of a "\r\n" is dropped and the '\n' gives the mark, so "a\r\nb" shows one mark
        // and "a\r\rb" two.
        if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') continue;  // one mark
        const bool lineBreak =
            c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        shown += lineBreak ? QChar(kMark) : c;
    }
    return shown;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Rows stored but not yet announced give nothing, in line with rowCount.
    if (!index.isValid() || index.row() >= announced_) return {};
    if (role == Qt::DisplayRole) return OneRowText(Line(index.row()));
    if (role == Qt::EditRole) return Line(index.row());
    return {};
}
