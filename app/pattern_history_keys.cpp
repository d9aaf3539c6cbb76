/*
 * Walks a line edit through a list of earlier patterns with the Up and Down keys. The event filter
 * turns the keys into steps of a position, where -1 stands for the typed text, and typing or a new
 * list puts the position back to -1.
 */
#include "app/pattern_history_keys.h"

#include <QKeyEvent>

#include "support/pattern_history.h"

PatternHistoryKeys::PatternHistoryKeys(QLineEdit* field) : QObject(field), field_(field) {
    field_->installEventFilter(this);
    // Typing starts afresh from the newest entry.
    connect(field_, &QLineEdit::textEdited, this, [this] { position_ = -1; });
}

void PatternHistoryKeys::SetEntries(QStringList entries) {
    entries_ = std::move(entries);
    position_ = -1;
}

void PatternHistoryKeys::Add(const QString& pattern) {
    SetEntries(PatternHistory::Added(entries_, pattern));
}

bool PatternHistoryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                Step(+1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                Step(-1);
                return true;
            }
        }
    }
    return false;
}

void PatternHistoryKeys::Step(int by) {
    // Clamping stops the walk at both ends; with no entries both bounds are -1, so nothing moves.
    const int next = std::clamp(position_ + by, -1, static_cast<int>(entries_.size()) - 1);
    if (next == position_) return;
    // Saved only on leaving -1, before setText overwrites it. setText does not emit textEdited, so
    // the walk keeps its position.
    if (position_ == -1) typed_ = field_->text();
    position_ = next;
    field_->setText(position_ == -1 ? typed_ : entries_[position_]);
}
