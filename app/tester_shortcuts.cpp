/*
 * Each key gets a QShortcut that is a child of the form, so the form deletes it and no pointer has
 * to be kept. The run keys act through the button, while the other two call their window's opening
 * function directly.
 */
#include "app/tester_shortcuts.h"

#include <QKeySequence>
#include <QShortcut>

#include "app/details_window.h"
#include "app/form1.h"
#include "app/replace_dialog.h"

namespace TesterShortcuts {

void Install(TForm1& form) {
    // Ctrl with the main Enter key (Return) and with the keypad's.
    const QKeySequence runKeys[] = {QKeySequence(Qt::Key_F5),
                                    QKeySequence(Qt::ControlModifier | Qt::Key_Return),
                                    QKeySequence(Qt::ControlModifier | Qt::Key_Enter)};
    for (const QKeySequence& keys : runKeys) {
        auto* shortcut = new QShortcut(keys, &form);
        shortcut->setContext(Qt::WindowShortcut);
        // click() does nothing while the button is disabled, so a key cannot start a run that the
        // mouse could not.
        QObject::connect(shortcut, &QShortcut::activated, form.btnGO, &QPushButton::click);
    }
    auto* replace = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_R), &form);
    replace->setContext(Qt::WindowShortcut);
    QObject::connect(replace, &QShortcut::activated, &form, [&form] { OpenReplaceDialog(form); });
    auto* details = new QShortcut(QKeySequence(Qt::Key_F1), &form);
    details->setContext(Qt::WindowShortcut);
    QObject::connect(details, &QShortcut::activated, &form, [&form] { OpenDetailsWindow(form); });
}

}  // namespace TesterShortcuts
