#pragma once
// The patterns of the last runs, newest first, kept beside the window's placement: at most
// kMostEntries, each once, none longer than kLongestPattern characters and none empty.
// Stored as the string values "Pattern01", "Pattern02", … under the placement key; loading and
// saving absorb every registry failure, like the placement routines.
#include <QString>
#include <QStringList>

#include "platform/registry/registry.h"

namespace PatternHistory {

inline constexpr int kMostEntries = 50;
inline constexpr qsizetype kLongestPattern = 4096;

// `history` with `pattern` put first (moved there when it was already listed); unchanged for
// an empty pattern or one longer than kLongestPattern.
QStringList Added(QStringList history, const QString& pattern);

QStringList Load(HKEY root, const QString& key);
void Save(HKEY root, const QString& key, const QStringList& history);

}  // namespace PatternHistory
