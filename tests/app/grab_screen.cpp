// vantello-grab-screen OUT.png: saves the whole screen of the current X display as a PNG, for
// the checks on a real X server (scripts/check-placement-x11.sh); needs no image tools.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantello-grab-screen OUT.png\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "vantello-grab-screen: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
