/*
 * Keeps the width the base class computes for a row and replaces its height with the fixed one.
 */
#include "app/result_line_delegate.h"

QSize ResultLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
}
