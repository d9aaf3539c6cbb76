#pragma once
// The lines of the result list, behind a QListView.
//
// A test run can list a million lines, handed over one at a time. One widget item per line
// (QListWidget) costs an object and a layout pass each; here all lines share one UTF-16 buffer
// and a table of where each ends, and the view asks for the text of the rows it paints only.
// Each line is appended with its own beginInsertRows/endInsertRows, so lines added before a
// failure are listed, as with a list box.
#include <QAbstractListModel>
#include <QString>
#include <limits>
#include <vector>

class ResultListModel : public QAbstractListModel {
  public:
    explicit ResultListModel(QObject* parent = nullptr);

    // Appends one line at the end. Throws std::length_error when the list holds as many lines as
    // it can take (Capacity()), std::bad_alloc when memory runs out; the list is unchanged then.
    void Append(const QString& line);
    void Clear();  // removes every line and gives the memory back

    QString Line(int row) const;  // the line's real text

    // A line as the list shows it, on one row: each line break of a value ("\r\n", "\n", "\r",
    // U+2028, U+2029) becomes the mark U+21B5 (a downwards arrow with a corner leftwards).
    static QString OneRowText(const QString& line);
    int Count() const { return static_cast<int>(ends_.size()); }

    // The most lines the list takes; a view's rows are counted in int.
    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity) { capacity_ = capacity; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole gives OneRowText, EditRole the real text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    QString text_;                 // every line, one after the other
    std::vector<qsizetype> ends_;  // ends_[row]: where line `row` ends in text_
    int capacity_ = std::numeric_limits<int>::max();
};
