/*
 * Loads Qt's French catalogue into a translator owned by the application and installs it; a failed
 * load deletes the translator and returns false.
 */
#include "app/qt_french.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtFrench {

bool Install(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);  // lives as long as the application
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace QtFrench
