#pragma once
// Stand-in for the platform's push button: besides Space, Enter and Return press it while it
// has the focus. It is never a default button, so Enter elsewhere in the window presses nothing.
#include <QPushButton>

class TButton : public QPushButton {
  public:
    explicit TButton(const QString& caption, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
