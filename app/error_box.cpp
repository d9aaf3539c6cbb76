/*
 * Shows error messages through a replaceable presenter and turns caught exceptions into text. Show
 * completes the message with TextFor, then calls whatever presenter is installed at that moment.
 */
#include "app/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

#include "app/application_title.h"
#include "platform/com/exceptions.h"

namespace ErrorBox {
namespace {

void ShowMessageBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

Presenter& CurrentPresenter() {
    // Made at first use; returned by reference so that SetPresenter can exchange it in place.
    static Presenter presenter = ShowMessageBox;
    return presenter;
}

}  // namespace

QString TextFor(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

Presenter SetPresenter(Presenter presenter) {
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

void Show(const QString& message) {
    CurrentPresenter()(kApplicationTitle, TextFor(message));
}

// Rethrowing recovers the exception's type for the handlers below; `caught` must not be null.
QString MessageOf(std::exception_ptr caught) {
    try {
        std::rethrow_exception(caught);
    } catch (const com::Exception& e) {
        return QString::fromStdString(e.Message());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception de type inconnu");
    }
}

}  // namespace ErrorBox
