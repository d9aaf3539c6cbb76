#include "app/result_list_model.h"

#include <algorithm>
#include <stdexcept>
#include <string>

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

void ResultListModel::Append(const QString& line) {
    if (Count() >= capacity_) throw std::length_error("the result list is full");
    // Make room first, doubling as a vector would, so that a failing allocation leaves the list
    // as it was and appending stays linear overall.
    if (ends_.size() == ends_.capacity())
        ends_.reserve(std::max<std::size_t>(64, ends_.size() * 2));
    const qsizetype needed = text_.size() + line.size();
    if (text_.capacity() < needed) text_.reserve(std::max(needed, text_.size() * 2));
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    text_.append(line);
    ends_.push_back(text_.size());
    endInsertRows();
}

void ResultListModel::Clear() {
    beginResetModel();
    text_ = QString();
    ends_ = std::vector<qsizetype>();
    endResetModel();
}

QString ResultListModel::Line(int row) const {
    if (row < 0 || row >= Count())
        throw std::out_of_range("no line at index " + std::to_string(row));
    const qsizetype begin = row == 0 ? 0 : ends_[row - 1];
    return text_.sliced(begin, ends_[row] - begin);
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QString ResultListModel::OneRowText(const QString& line) {
    constexpr char16_t kMark = u'\u21B5';
    QString shown;
    shown.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') continue;  // one mark
        const bool lineBreak =
            c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        shown += lineBreak ? QChar(kMark) : c;
    }
    return shown;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::DisplayRole) return OneRowText(Line(index.row()));
    if (role == Qt::EditRole) return Line(index.row());
    return {};
}
