#pragma once
// The texts the window starts with.
#include <QString>

namespace WindowTexts {

// The initial text of the pattern field.
inline const QString kDefaultPattern = QStringLiteral(R"(\s(a[a-z]+)[^a-z]+([a-z]+))");

// The sample subject text that FormCreate puts into the subject field (272 characters).
inline const QString kSampleText = QStringLiteral(
    "Lorem ipsum dolor sit amet, consectetuer adipiscing elit, sed diam nonummy nibh euismod "
    "tincidunt ut laoreet dolore magna aliquam erat volutpat. Ut wisi enim ad minim veniam, quis "
    "nostrud exerci tation ullamcorper suscipit lobortis nisl ut aliquip ex ea commodo consequat.");

// Where the window's placement is kept.
inline const QString kPlacementKey = QStringLiteral("\\Software\\Korvath\\Vantello");

}  // namespace WindowTexts
