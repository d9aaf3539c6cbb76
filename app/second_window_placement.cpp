/*
 * Keeps a window's bounds between openings in the current user's settings; Save and Restore must
 * be given the same name for a placement to be found again.
 */
#include "app/second_window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/window_texts.h"
#include "support/tester_settings.h"

namespace SecondWindowPlacement {
namespace {

bool OnSomeScreen(const QRect& bounds) {
    // Any overlap is enough, even one pixel.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(bounds)) return true;
    return false;
}

}  // namespace

void Restore(QWidget& window, const QString& name, const QWidget& owner) {
    const std::optional<QRect> stored =
        TesterSettings::LoadWindowBounds(HKEY_CURRENT_USER, WindowTexts::kPlacementKey, name);
    if (stored && OnSomeScreen(*stored)) {
        window.setGeometry(*stored);
        return;
    }
    window.resize(kDefaultSize);
    QRect bounds(QPoint(0, 0), kDefaultSize);
    bounds.moveCenter(owner.geometry().center());
    window.move(bounds.topLeft());
}

// geometry() leaves out the frame, as setGeometry in Restore expects; frameGeometry() would make
// the window grow at each reopening.
void Save(const QWidget& window, const QString& name) {
    TesterSettings::SaveWindowBounds(HKEY_CURRENT_USER, WindowTexts::kPlacementKey, name,
                                     window.geometry());
}

}  // namespace SecondWindowPlacement
