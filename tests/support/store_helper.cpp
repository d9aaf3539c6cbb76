// Helper process for the two-process test: stores a form's placement over and over.
// Arguments: <settings folder> <name> <rounds> <bound value>.
#include <QApplication>
#include <QSettings>
#include <cstdio>

#include "support/regtools.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: store_helper FOLDER NAME ROUNDS VALUE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // setPath affects QSettings objects created after it, so it has to come before the first save.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, args[1]);
    const QString key = QStringLiteral("\\Software\\Korvath\\Vantello");
    const int rounds = args[3].toInt();
    const int value = args[4].toInt();

    TForm form;
    form.SetLeft(value);
    form.SetTop(value);
    // Value 100 gives a form of 500 by 400, value 200 one of 1000 by 800.
    form.SetWidth(value * 5);
    form.SetHeight(value * 4);
    for (int round = 1; round <= rounds; ++round) {
        RegTools::SaveFormPlacement(form, key);
        // The value name is this process's own, RoundsA for name A, so the other process cannot
        // hide a lost write by storing it again.
        RegTools::RegWriteString(HKEY_CURRENT_USER, key, "Rounds" + args[2],
                                 QString::number(round));
    }
    return 0;
}
