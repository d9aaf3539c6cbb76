/*
 * Typed characters and Backspace change the prefix held in typeAhead_, and the first line
 * beginning with it, ignoring case, becomes current and is announced through clicked.
 */
#include "platform/vcl/list_box.h"

#include <QKeyEvent>

TListBox::TListBox(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    clock_.start();
}

void TListBox::keyboardSearch(const QString& search) {
    if (search.isEmpty() || !search.front().isPrint()) return;
    SelectFirstLineBeginningWith(typeAhead_.Type(search, clock_.elapsed()));
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Backspace) {
        // QListView's base class hands typed text on to keyboardSearch from here.
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    const QString& left = typeAhead_.Backspace(clock_.elapsed());
    if (!left.isEmpty()) {
        SelectFirstLineBeginningWith(left);
        return;
    }
    // With no prefix left the first row is taken; an empty list yields an invalid index.
    SelectAndClick(model() ? model()->index(0, 0, rootIndex()) : QModelIndex());
}

// A linear pass over the lines' texts, as the list box's own search makes.
void TListBox::SelectFirstLineBeginningWith(const QString& prefix) {
    if (!model()) return;
    const int rows = model()->rowCount(rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex line = model()->index(row, 0, rootIndex());
        // Without a match the current line stays and clicked is not emitted.
        if (line.data(Qt::DisplayRole).toString().startsWith(prefix, Qt::CaseInsensitive)) {
            SelectAndClick(line);
            return;
        }
    }
}

void TListBox::SelectAndClick(const QModelIndex& line) {
    if (line.isValid()) {
        setCurrentIndex(line);
        scrollTo(line);
    }
    // Emitted for an invalid index too, so slots must check it.
    emit clicked(line);
}
