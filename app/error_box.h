#pragma once
// The application's standard error box, and the guard every handler runs inside.
//
// Debian's Qt is built without exception support, so an exception must never cross Qt's event
// loop: each handler (creation, destruction, clicks, resize) runs through RunHandler, which
// catches whatever leaves it and shows the message modally; the window then goes on working.
#include <QString>
#include <exception>
#include <functional>

namespace ErrorBox {

// The box's text: the message, with "." appended when it is not empty and the code of its
// last character is greater than that of "." (so a message ending in ")" or "." is unchanged).
QString TextFor(const QString& message);

// Shows what a box would show. The default presenter opens a modal QMessageBox with the stop
// icon, one OK button and the caption kApplicationTitle over the active window. Tests install
// their own to capture the text; SetPresenter returns the one it replaces.
using Presenter = std::function<void(const QString& caption, const QString& text)>;
Presenter SetPresenter(Presenter presenter);

// Shows `message` through the current presenter, with the period rule applied.
void Show(const QString& message);

// The message of a caught exception: the platform exceptions' (UTF-8) message, what() of any
// other standard exception.
QString MessageOf(std::exception_ptr caught);

// Runs one handler; an exception that leaves it is shown in the box and goes no further.
template <class Body>
void RunHandler(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        try {
            Show(MessageOf(std::current_exception()));
        } catch (...) {
            // Showing the box failed too (out of memory); nothing more can be reported.
        }
    }
}

}  // namespace ErrorBox
