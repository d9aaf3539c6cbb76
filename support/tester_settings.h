#pragma once
// The tester's own settings, stored as string values under the window's placement key beside
// the five placement values (which they never touch): the two option switches of a run.
// Like the placement routines, loading and saving absorb every registry failure.
#include <QRect>
#include <QString>
#include <optional>

#include "platform/registry/registry.h"

namespace TesterSettings {

struct Options {
    bool ignoreCase = false;
    bool multiline = false;
    bool operator==(const Options&) const = default;
};

// Both switches off when nothing (or anything but "1") is stored.
Options LoadOptions(HKEY root, const QString& key);
// Writes "IgnoreCase" and "Multiline" as "1" or "0"; other values under the key stay.
void SaveOptions(HKEY root, const QString& key, const Options& options);

// A second window's placement, as four string values named `name` + "Left", "Top", "Width" and
// "Height" (the style of the main window's "WindowLeft", ...). Nothing when a value is missing
// or not a number, or the size is not positive.
std::optional<QRect> LoadWindowBounds(HKEY root, const QString& key, const QString& name);
void SaveWindowBounds(HKEY root, const QString& key, const QString& name, const QRect& bounds);

}  // namespace TesterSettings
