#pragma once
// The application's title: the window caption, the name on the taskbar and the caption of the
// standard error box.
#include <QString>

inline const QString kApplicationTitle = QStringLiteral("Vantello");
