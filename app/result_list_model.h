#pragma once
// The lines of the result list, behind a QListView.
//
// A test run can list tens of millions of lines, handed over one at a time. One widget item per
// line (QListWidget) costs an object and a layout pass each; here the view asks for the text of
// the rows it paints only, and the lines are stored in one of two compact ways:
//  - a line that is exactly what the run's places give for its row ("[n] " and the match's
//    text, ten blanks, "[k] " and the group's text, in the order a run lists them) is kept as
//    nothing at all: its text is formed again from the places (RunPlaces) when asked for;
//  - any other line (an engine without places, "-- rien --", a line that differs) is kept as
//    text in one UTF-16 buffer with a table of where each ends, and its place beside it.
// Each line is appended with its own beginInsertRows/endInsertRows, as with a list box; a run
// defers that (SetDeferred) and announces the lines stored since in one insertion (Flush, or
// leaving the deferred state), which spares the view a pass per line.
#include <QAbstractListModel>
#include <QString>
#include <limits>
#include <string_view>
#include <vector>

#include "app/run_places.h"
#include "support/result_lines.h"

class ResultListModel : public QAbstractListModel {
  public:
    using LinePlace = ResultLines::LinePlace;

    explicit ResultListModel(QObject* parent = nullptr);

    // Appends one line at the end. Throws std::length_error when the list holds as many lines as
    // it can take (Capacity()), std::bad_alloc when memory runs out; the list is unchanged then.
    void Append(const QString& line);
    // The same for a line of a run, with the match (and sub-match) it stands for.
    void Append(std::u16string_view line, LinePlace place);
    void Clear();  // removes every line and gives the memory back

    // The places of the run whose lines follow: each appended line equal to the line these
    // places give for its row is kept as its place only. Clear() forgets them.
    void Follow(SharedRunPlaces places);
    // The places the stored lines are formed from; null when there are none.
    const SharedRunPlaces& Places() const { return places_; }

    // While deferred, appended lines are stored but announced to the view only by Flush() (or
    // by leaving the deferred state), in one insertion.
    void SetDeferred(bool deferred);
    void Flush();

    QString Line(int row) const;     // the line's real text
    LinePlace Place(int row) const;  // its match and sub-match; none for "-- rien --"
    std::u16string LineText(int row) const;

    // A line as the list shows it, on one row: each line break of a value ("\r\n", "\n", "\r",
    // U+2028, U+2029) becomes the mark U+21B5 (a downwards arrow with a corner leftwards).
    static QString OneRowText(const QString& line);
    // How many UTF-16 units of line text the list holds (lines formed from places hold none).
    std::size_t StoredTextUnits() const { return text_.size(); }
    // Every line stored, announced or not.
    int Count() const { return implicitRows_ + static_cast<int>(ends_.size()); }

    // The most lines the list takes; a view's rows are counted in int.
    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity) { capacity_ = capacity; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The same indexes as QAbstractListModel gives, without its calls to rowCount and
    // columnCount: the view asks for every row's index each time it lays the list out.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole gives OneRowText, EditRole the real text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    // The place of implicit row `row`, from the shape of a run's lines.
    LinePlace ImplicitPlace(int row) const;
    bool IsImplicitLine(std::u16string_view line, LinePlace place) const;
    void AppendExplicit(std::u16string_view line, LinePlace place);
    void Announce();

    SharedRunPlaces places_;
    int implicitRows_ = 0;         // rows [0, implicitRows_) are formed from places_
    std::u16string text_;          // the other lines, one after the other
    std::vector<qsizetype> ends_;  // ends_[i]: where explicit line i ends in text_
    std::vector<LinePlace> explicitPlaces_;
    int announced_ = 0;  // rows the view has been told of
    bool deferred_ = false;
    int capacity_ = std::numeric_limits<int>::max();
    mutable std::u16string scratch_;  // a line's prefix while it is compared
};
