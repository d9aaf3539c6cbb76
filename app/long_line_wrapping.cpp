/*
 * Switches a field between wrapping and sideways scrolling by two paths. While it wraps, a change
 * is checked at once, over the blocks it touched. While it does not, a change just starts the
 * timer, whose timeout scans the whole document before wrapping returns.
 */
#include "app/long_line_wrapping.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace LongLineWrapping {
namespace {

// The end block is scanned too; if it is invalid, the scan runs to the last block.
bool HasLongLine(QTextBlock block, const QTextBlock& end) {
    for (; block.isValid(); block = block.next()) {
        // A line of 10,000 characters has length() 10,001 and still counts as short.
        if (block.length() - 1 > kLongLine) return true;  // length() counts the line's end
        if (block == end) break;
    }
    return false;
}

void SetWrapping(QPlainTextEdit& field, bool wrap) {
    if ((field.lineWrapMode() == QPlainTextEdit::WidgetWidth) == wrap) return;
    field.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    field.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

}  // namespace

void Install(QPlainTextEdit& field) {
    auto* recheck = new QTimer(&field);
    recheck->setSingleShot(true);
    // Restarting a pending timer leaves one timeout, so several edits in one event cost one scan.
    recheck->setInterval(0);
    QObject::connect(recheck, &QTimer::timeout, &field, [&field] {
        const QTextDocument& document = *field.document();
        if (!HasLongLine(document.begin(), document.lastBlock())) SetWrapping(field, true);
    });
    QTextDocument* document = field.document();
    QObject::connect(
        document, &QTextDocument::contentsChange, &field,
        [&field, recheck, document](int from, int, int added) {
            if (field.lineWrapMode() != QPlainTextEdit::WidgetWidth) {
                recheck->start();
                return;
            }
            // Only the lines this change touched can have grown.
            if (HasLongLine(document->findBlock(from), document->findBlock(from + added)))
                SetWrapping(field, false);
        });
}

}  // namespace LongLineWrapping
