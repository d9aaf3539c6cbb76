// vantello-screenshot OUT.png [SCENE]: draws the window through its own code into a PNG.
//
//   example     (the default) after a run of the worked example, the sub-match line
//               "consectetuer" selected: drawn by the window itself (works offscreen)
//   highlights  the same on the screen: the matches highlighted, the count-and-time line
//   options     "Ignorer la casse" and "Multiligne" ticked, ^ matching at every line
//   error       "[b-a]x" rejected: the faulty "b" selected once the box is closed
//   replace     "Remplacer…" open over the window
//   menu        the result list's context menu open
//   history     Up pressed in the pattern field after three runs
//   details-explication, details-pieges, details-correspondances, details-code,
//   details-aide
//               "Détails" beside the window after a run of an address pattern, on that tab
//
// Every scene but "example" grabs the X screen around the window (and its dialog or menu), so
// run it on an X server with a window manager (scripts/feature-screenshots.sh does that under
// Xvfb and jwm). The placement is kept in a temporary folder: the user's is never touched.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/application_title.h"
#include "app/details_window.h"
#include "app/error_box.h"
#include "app/form1.h"
#include "app/replace_dialog.h"
#include "app/result_list_model.h"
#include "app/run_options_panel.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"

namespace {

void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
}

// The screen around `area` (frames included), or nothing off an X server.
QPixmap GrabScreen(QRect area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    area = area.adjusted(-4, -4, 4, 4).intersected(screen->geometry());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

void RunPattern(TForm1& window, const QString& pattern, const QString& subject) {
    window.edtPattern->setText(pattern);
    window.edtText->setPlainText(subject);
    window.btnGO->click();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: vantello-screenshot OUT.png [SCENE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString scene = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("example");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    ErrorBox::SetPresenter([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
    });
    com::CoInitialize(nullptr);
    int status = 0;
    {
        const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
        TForm1 window;
        window.show();
        window.activateWindow();
        Settle();
        QPixmap shot;
        if (scene == "example" || scene == "highlights") {
            window.btnGO->click();
            window.lstMatches->setCurrentIndex(window.Matches().index(2));
            Settle();
            shot = scene == "example" ? window.grab() : GrabScreen(window.frameGeometry());
        } else if (scene == "options") {
            window.pnlOptions->chkIgnoreCase->setChecked(true);
            window.pnlOptions->chkMultiline->setChecked(true);
            RunPattern(window, QStringLiteral("^l\\w+"),
                       QStringLiteral("Lorem ipsum\nlorem ipsum\nLOREM IPSUM\nipsum lorem"));
            window.lstMatches->setCurrentIndex(window.Matches().index(1));
            Settle();
            shot = GrabScreen(window.frameGeometry());
        } else if (scene == "error") {
            RunPattern(window, QStringLiteral("[b-a]x"), window.edtText->toPlainText());
            Settle();
            shot = GrabScreen(window.frameGeometry());
        } else if (scene == "replace") {
            window.btnGO->click();
            ReplaceDialog* dialog = OpenReplaceDialog(window);
            dialog->move(window.frameGeometry().center() - QPoint(dialog->width() / 2, 0));
            QTest::keyClicks(dialog->edtReplacement, QStringLiteral(" <$2/$1>"));
            Settle();
            shot = GrabScreen(window.frameGeometry().united(dialog->frameGeometry()));
        } else if (scene == "menu") {
            window.btnGO->click();
            window.lstMatches->setCurrentIndex(window.Matches().index(2));
            Settle();
            const QPoint at = window.lstMatches->visualRect(window.Matches().index(4)).center();
            QTimer::singleShot(600, [&] {
                QWidget* menu = QApplication::activePopupWidget();
                QRect area = window.frameGeometry();
                if (menu) area = area.united(menu->frameGeometry());
                shot = GrabScreen(area);
                if (menu) menu->close();
            });
            emit window.lstMatches->customContextMenuRequested(at);
        } else if (scene == "history") {
            for (const char* pattern : {"(\\w+)um", "\\bd\\w+", "a[a-z]+"})
                RunPattern(window, QString::fromUtf8(pattern), window.edtText->toPlainText());
            window.edtPattern->setFocus();
            QTest::keyClick(window.edtPattern, Qt::Key_Up);
            QTest::keyClick(window.edtPattern, Qt::Key_Up);
            Settle();
            shot = GrabScreen(window.frameGeometry());
        } else if (scene.startsWith(QStringLiteral("details-"))) {
            // The tabs in their order; the pattern shows a group, a class, \w read as ASCII (so
            // "société" is not a word) and a run whose matches fill the table.
            const QStringList tabs = {"explication", "pieges", "code", "aide", "correspondances"};
            const int tab = int(tabs.indexOf(scene.mid(8)));
            if (tab < 0) {
                std::fprintf(stderr, "vantello-screenshot: unknown scene %s\n", argv[2]);
                status = 2;
            } else {
                window.move(16, 40);
                RunPattern(window, QStringLiteral("(\\w+)@([\\w.]+)\\.(fr|com)\\b"),
                           QStringLiteral("Écrire à jean@exemple.fr, à marie@société.com\n"
                                          "ou à paul@vantello.example.com (pas à x@y.org)."));
                DetailsWindow* details = OpenDetailsWindow(window);
                details->setGeometry(window.frameGeometry().right() + 16, 40, 600, window.height());
                details->tabs->setCurrentIndex(tab);
                if (tabs[tab] == "explication") {
                    window.edtPattern->setFocus();
                    window.edtPattern->setCursorPosition(3);  // inside \w: its node selected
                    details->activateWindow();
                }
                Settle();
                shot = GrabScreen(window.frameGeometry().united(details->frameGeometry()));
            }
        } else {
            std::fprintf(stderr, "vantello-screenshot: unknown scene %s\n", argv[2]);
            status = 2;
        }
        if (status == 0 && (shot.isNull() || !shot.save(out, "PNG"))) {
            std::fprintf(stderr, "vantello-screenshot: cannot write %s\n", argv[1]);
            status = 1;
        }
    }
    com::CoUninitialize();
    return status;
}
