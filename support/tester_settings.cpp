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
    options.ignoreCase = RegTools::RegReadString(root, key, kIgnoreCase) == kOn;
    options.multiline = RegTools::RegReadString(root, key, kMultiline) == kOn;
    return options;
}

void SaveOptions(HKEY root, const QString& key, const Options& options) {
    RegTools::RegWriteString(root, key, kIgnoreCase, options.ignoreCase ? kOn : kOff);
    RegTools::RegWriteString(root, key, kMultiline, options.multiline ? kOn : kOff);
}

}  // namespace TesterSettings
