#include "support/pattern_history.h"

#include "support/regtools.h"

namespace PatternHistory {
namespace {

QString ValueName(int position) {
    return QStringLiteral("Pattern%1").arg(position + 1, 2, 10, QLatin1Char('0'));
}

}  // namespace

QStringList Added(QStringList history, const QString& pattern) {
    if (pattern.isEmpty() || pattern.size() > kLongestPattern) return history;
    history.removeAll(pattern);
    history.prepend(pattern);
    while (history.size() > kMostEntries) history.removeLast();
    return history;
}

QStringList Load(HKEY root, const QString& key) {
    QStringList history;
    for (int position = 0; position < kMostEntries; ++position) {
        const QString pattern = RegTools::RegReadString(root, key, ValueName(position));
        if (pattern.isEmpty()) break;  // the list ends at the first missing entry
        // Values edited by hand may repeat an entry or be too long: the rules hold on loading.
        if (pattern.size() <= kLongestPattern && !history.contains(pattern)) history << pattern;
    }
    return history;
}

void Save(HKEY root, const QString& key, const QStringList& history) {
    for (int position = 0; position < history.size() && position < kMostEntries; ++position)
        RegTools::RegWriteString(root, key, ValueName(position), history[position]);
}

}  // namespace PatternHistory
