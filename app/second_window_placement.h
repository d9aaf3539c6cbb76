#pragma once
// Where "Remplacer…" and "Détails" open: the size and place they had when last closed, stored
// under the window's placement key beside the window's own values as `name` + "Left", "Top",
// "Width" and "Height" ("ReplaceLeft", "DetailsLeft", ...; see TesterSettings). Without a stored
// placement, or with one that no screen shows any more, a window opens at its default size
// centred over the tester window, as a dialog does.
#include <QString>
#include <QWidget>

namespace SecondWindowPlacement {

// The names the placements are stored under.
inline const QString kReplace = QStringLiteral("Replace");
inline const QString kDetails = QStringLiteral("Details");
// Both open at this size the first time.
inline constexpr QSize kDefaultSize(460, 260);

// Before the first show: the stored placement, or kDefaultSize centred over `owner`.
void Restore(QWidget& window, const QString& name, const QWidget& owner);
// At each hide or close: the window's placement, written beside the other placements.
void Save(const QWidget& window, const QString& name);

}  // namespace SecondWindowPlacement
