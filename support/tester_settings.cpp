/*
 * Keeps the run options and a window's rectangle as registry strings, each load reading back the
 * format its matching save writes. Options fall back to off one by one, whereas a rectangle is
 * accepted whole or not at all.
 */
#include "support/tester_settings.h"

#include "support/regtools.h"

namespace TesterSettings {
namespace {

const QString kIgnoreCase = QStringLiteral("IgnoreCase");
const QString kMultiline = QStringLiteral("Multiline");
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

}  // namespace

Options LoadOptions(HKEY root, const QString& key) {
    Options options;
    // Only an exact "1" turns a switch on, so "true" or "01" reads as off.
    options.ignoreCase = RegTools::RegReadString(root, key, kIgnoreCase) == kOn;
    options.multiline = RegTools::RegReadString(root, key, kMultiline) == kOn;
    return options;
}

void SaveOptions(HKEY root, const QString& key, const Options& options) {
    RegTools::RegWriteString(root, key, kIgnoreCase, options.ignoreCase ? kOn : kOff);
    RegTools::RegWriteString(root, key, kMultiline, options.multiline ? kOn : kOff);
}

std::optional<QRect> LoadWindowBounds(HKEY root, const QString& key, const QString& name) {
    int values[4];
    // These suffixes and their order must match SaveWindowBounds and the QRect built below; a name
    // "Find" gives "FindLeft", "FindTop" and so on.
    const char* parts[4] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = RegTools::RegReadString(root, key, name + QLatin1String(parts[i])).toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // Only the size is checked: a negative left or top is valid, as on a monitor placed left of
    // the main one.
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void SaveWindowBounds(HKEY root, const QString& key, const QString& name, const QRect& bounds) {
    RegTools::RegWriteString(root, key, name + QStringLiteral("Left"), QString::number(bounds.x()));
    RegTools::RegWriteString(root, key, name + QStringLiteral("Top"), QString::number(bounds.y()));
    // Width is stored rather than the right edge, because QRect::right() is x + width - 1 and
    // would lose a pixel if taken for it.
    RegTools::RegWriteString(root, key, name + QStringLiteral("Width"),
                             QString::number(bounds.width()));
    RegTools::RegWriteString(root, key, name + QStringLiteral("Height"),
                             QString::number(bounds.height()));
}

}  // namespace TesterSettings
