// Vantello: COM for the main thread, the engine's class, the one window, the event loop.
#include <QApplication>
#include <QIcon>
#include <memory>

#include "app/application_title.h"
#include "app/error_box.h"
#include "app/qt_french.h"
#include "app/window_arguments.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"
#include "window_api/tester_window.h"

int main(int argc, char* argv[]) {
    if (WindowArguments::PrintIfAsked(argc, argv)) return 0;  // --help, --version: no window
    QApplication application(argc, argv);
    QtFrench::Install(application);  // without the translation Qt's texts stay in English
    const bool comInitialized = com::SUCCEEDED(com::CoInitialize(nullptr));
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantello/vantello.svg")));
    {
        const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
        // Destroyed (FormDestroy) once, after the loop, however closed.
        std::unique_ptr<TesterWindow> window;
        ErrorBox::RunHandler([&] { window = TesterWindow::Create(); });
        if (window) {
            window->Widget().show();
            application.exec();
        }
    }
    if (comInitialized) com::CoUninitialize();
    return 0;
}
