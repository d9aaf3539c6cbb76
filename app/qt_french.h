#pragma once
// Qt's own texts (the save dialog, the fields' context menus, the message box buttons) in
// French like the window's: Qt's French translation (qtbase_fr, Debian's qt6-translations-l10n)
// installed on the application at start.
class QCoreApplication;

namespace QtFrench {

// Installs the translator on `application`; false when the translation is not installed (the
// texts then stay in English).
bool Install(QCoreApplication& application);

}  // namespace QtFrench
