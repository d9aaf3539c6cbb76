/*
 * Builds both lines in one pass over the pattern, adding each unit's shown form to the text and
 * the width of those before the fault to the caret's column.
 */
#include "tools/match/caret.h"

#include "platform/com/utf8.h"

namespace vantello::tools {
namespace {

// How a unit is shown on the pattern's line; empty: as itself.
std::u16string_view Shown(char16_t unit) {
    switch (unit) {
        case u'\n':
            return u"\\n";
        case u'\r':
            return u"\\r";
        case u'\t':
            return u"\\t";
        default:
            return {};
    }
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string PatternWithCaret(std::u16string_view pattern, std::size_t offset) {
    std::u16string line;
    std::size_t column = 0;
    // Goes on past `offset` because the whole pattern is shown. An offset equal to the size, such
    // as 3 for "x(a", puts the caret after the last character.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t unit = pattern[i];
        const std::u16string_view shown = Shown(unit);
        if (i < offset && !IsLowSurrogate(unit))  // a pair takes one column
            column += shown.empty() ? 1 : shown.size();
        if (shown.empty())
            line += unit;
        else
            line += shown;
    }
    return "  " + com::ToUtf8(line) + "\n  " + std::string(column, ' ') + "^\n";
}

}  // namespace vantello::tools
