// vantello-screenshot OUT.png: draws the window after a run of the worked example (the default
// pattern on the sample text, the sub-match line "consectetuer" selected) into a PNG, through
// the window's own code. Runs offscreen when there is no display, and keeps its placement in a
// temporary folder so that the user's stored placement is neither read nor changed.
#include <QApplication>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

#include "app/application_title.h"
#include "app/form1.h"
#include "app/result_list_model.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantello-screenshot OUT.png\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    com::CoInitialize(nullptr);
    int status = 0;
    {
        const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
        TForm1 window;
        window.show();
        window.btnGO->click();
        window.lstMatches->setCurrentIndex(window.Matches().index(2));
        QApplication::processEvents();
        if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "vantello-screenshot: cannot write %s\n", argv[1]);
            status = 1;
        }
    }
    com::CoUninitialize();
    return status;
}
