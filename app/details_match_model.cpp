/*
 * Presents the match table of one run as rows and columns, working out each cell on request from
 * offsets into the subject. Show takes a new run and rebuilds the index of line starts that
 * LineColumn searches. After a sort, the view's data and the copy made by ToTsv both go through
 * MatchAt, so they agree on the row order. Cell formats the values for both, and relies on its
 * callers to have ruled out a null places_.
 */
#include "app/details_match_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <numeric>

namespace {

const QString kNotUsed = QStringLiteral("non utilisé");

}  // namespace

// The whole change sits inside a model reset because the number of columns can change with the run
// as well as the rows. Clearing order_ puts the new run in match order; a permutation left from
// the old run could index past the new table.
void DetailsMatchModel::Show(SharedRunPlaces places) {
    beginResetModel();
    places_ = std::move(places);
    order_.clear();
    // The first line starts at 0 even without a run or with an empty subject, so LineColumn finds
    // a start at or before any offset from 0 up.
    lineStarts_.assign(1, 0);
    if (places_) {
        // Lines as Multiline sees them: after each \n or \r; \r\n counts as one for the reader.
        const std::u16string_view s = places_->Table().subject;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Steps onto the \n of a pair, so that the pair records one start, after both
            // characters: "a\r\nb" gives the starts 0 and 3.
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            if (s[i] == u'\n' || s[i] == u'\r') lineStarts_.push_back(int(i + 1));
        }
    }
    endResetModel();
}

int DetailsMatchModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !places_ ? 0 : places_->Table().count;
}

int DetailsMatchModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFixedColumns + (places_ ? places_->Table().groupCount : 0);
}

std::pair<int, int> DetailsMatchModel::LineColumn(int offset) const {
    const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    const int line = int(it - lineStarts_.begin());
    return {line, offset - lineStarts_[std::size_t(line - 1)] + 1};
}

QString DetailsMatchModel::Cell(int match, int column, bool whole) const {
    const VBScriptRegex::MatchTable& t = places_->Table();
    const auto text = [&](std::int32_t start, std::int32_t end) {
        std::u16string_view v = t.Text(start, end);
        // The limit counts UTF-16 units and is inclusive: 1000 units show whole, 1001 show the
        // first 1000 and the ellipsis.
        const bool cut = !whole && v.size() > std::size_t(kValueLimit);
        if (cut) v = v.substr(0, std::size_t(kValueLimit));
        QString s = QString::fromUtf16(v.data(), qsizetype(v.size()));
        return cut ? s + QStringLiteral("…") : s;
    };
    switch (column) {
        case 0:
            return QString::number(match);
        case 1: {
            const auto [line, col] = LineColumn(t.Start(match));
            return QStringLiteral("%1:%2").arg(line).arg(col);
        }
        case 2:
            return QString::number(t.Start(match));
        case 3:
            return QString::number(t.End(match) - t.Start(match));
        case 4:
            return text(t.Start(match), t.End(match));
        default: {
            const int g = column - kFixedColumns;
            // A negative start marks a group that took no part. An empty capture has a valid start
            // equal to its end, and so goes on to give an empty text.
            if (t.GroupStart(match, g) < 0) return kNotUsed;
            return text(t.GroupStart(match, g), t.GroupEnd(match, g));
        }
    }
}

QVariant DetailsMatchModel::data(const QModelIndex& index, int role) const {
    if (!places_ || !index.isValid()) return {};
    const int match = MatchAt(index.row());
    const int column = index.column();
    // The column test must come first: for a fixed column the group index would be negative.
    const bool notUsed =
        column >= kFixedColumns && places_->Table().GroupStart(match, column - kFixedColumns) < 0;
    switch (role) {
        case Qt::DisplayRole:
            return Cell(match, column, false);
        case Qt::ForegroundRole:
            return notUsed ? QVariant(QBrush(QColor(0x80, 0x80, 0x80))) : QVariant();
        case Qt::FontRole:
            if (notUsed) {
                QFont font;
                font.setItalic(true);
                return font;
            }
            return {};
        case Qt::UserRole:
            return notUsed;
        case Qt::TextAlignmentRole:
            return column <= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
    }
}

QVariant DetailsMatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    static const char* const fixed[kFixedColumns] = {"n°", "ligne:colonne", "position", "longueur",
                                                     "valeur"};
    if (section < kFixedColumns) return QString::fromUtf8(fixed[section]);
    return QStringLiteral("groupe %1").arg(section - kFixedColumns + 1);
}

// Each sort starts again from match order, and the sort is stable, so rows with equal keys stay in
// match order whatever was sorted before.
void DetailsMatchModel::sort(int column, Qt::SortOrder order) {
    if (!places_) return;
    const VBScriptRegex::MatchTable& t = places_->Table();
    beginResetModel();
    order_.resize(std::size_t(t.count));
    std::iota(order_.begin(), order_.end(), 0);
    // Numbers, positions and line:column follow the match order; length and text compare as such.
    const auto key = [&](int m) -> std::pair<std::int64_t, std::u16string_view> {
        switch (column) {
            case 3:
                return {t.End(m) - t.Start(m), {}};
            case 4:
                return {0, t.Text(t.Start(m), t.End(m))};
            default:
                if (column >= kFixedColumns) {
                    const int g = column - kFixedColumns;
                    // -1 comes before the 0 of the captures, so in ascending order unused groups
                    // precede even the empty captures.
                    if (t.GroupStart(m, g) < 0) return {-1, {}};
                    return {0, t.Text(t.GroupStart(m, g), t.GroupEnd(m, g))};
                }
                // The match number serves for columns 0 to 2, and for the -1 a view can pass to
                // mean no column.
                return {m, {}};
        }
    };
    // The keys formed once (a number and a view into the subject, no copy of any text), then a
    // permutation of row numbers sorted on them.
    std::vector<std::pair<std::int64_t, std::u16string_view>> keys(std::size_t(t.count));
    for (int m = 0; m < t.count; ++m) keys[std::size_t(m)] = key(m);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const auto& ka = keys[std::size_t(a)];
        const auto& kb = keys[std::size_t(b)];
        // Descending swaps the operands instead of negating the result: equal keys must compare
        // false both ways, or the ordering would be invalid for the sort.
        return order == Qt::AscendingOrder ? ka < kb : kb < ka;
    });
    endResetModel();
}

QString DetailsMatchModel::ToTsv() const {
    QString out;
    const int columns = columnCount();
    const auto escape = [](QString s) {
        // The backslash goes first; done later, it would double the backslashes that the other
        // replacements add, and a tab would no longer read as \t.
        s.replace(u'\\', QStringLiteral("\\\\"));
        s.replace(u'\t', QStringLiteral("\\t"));
        s.replace(u'\n', QStringLiteral("\\n"));
        s.replace(u'\r', QStringLiteral("\\r"));
        return s;
    };
    for (int c = 0; c < columns; ++c)
        out += (c ? QStringLiteral("\t") : QString()) +
               headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    out += u'\n';
    for (int row = 0; row < rowCount(); ++row) {
        const int match = MatchAt(row);
        for (int c = 0; c < columns; ++c)
            out += (c ? QStringLiteral("\t") : QString()) + escape(Cell(match, c, true));
        out += u'\n';
    }
    return out;
}
