#pragma once
// Stand-in for the platform's list box over a QListView: single selection, and its own
// type-ahead search. Typed characters are collected (TTypeAhead) and the first line that
// begins with them, ignoring case, is selected; Backspace drops the last one, and when none
// is left the first line is selected. Each of these raises the click event, clicked(), also
// when there is no line to select (with an invalid index then).
#include <QElapsedTimer>
#include <QListView>

#include "platform/vcl/type_ahead.h"

class TListBox : public QListView {
  public:
    explicit TListBox(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SelectFirstLineBeginningWith(const QString& prefix);
    void SelectAndClick(const QModelIndex& line);

    TTypeAhead typeAhead_;
    QElapsedTimer clock_;
};
