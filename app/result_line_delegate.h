#pragma once
// Draws the result list's lines as plain text rows of one fixed height: 13 pixels at 96 dpi,
// every row one line high whatever its text (line breaks are shown as marks by the model).
#include <QStyledItemDelegate>

class ResultLineDelegate : public QStyledItemDelegate {
  public:
    static constexpr int kItemHeight = 13;

    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
