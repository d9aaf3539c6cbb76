/*
 * Asks the regex for every match or just the first, then walks the collection by index and hands
 * each match's line to the callback, followed by the lines of its sub-matches. An empty collection
 * skips the loop and yields the single fallback line, yet the returned count stays 0.
 */
#include "tools/match/result_lines.h"

#include <string>

#include "platform/com/variant.h"

namespace vantello::tools {
namespace {

std::u16string Number(std::int32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

int EmitResultLines(VBScriptRegex::IRegex& regex, std::u16string_view subject, bool all,
                    const std::function<void(const std::u16string&)>& emit) {
    const com::ComPtr<VBScriptRegex::IMatchCollection> matches =
        all ? regex.ExecuteAll(subject) : regex.Execute(subject);
    const std::int32_t count = matches->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        emit(u"[" + Number(i) + u"] " + matches->GetItem(i)->GetValue());
        // The window fetches the match a second time for its sub-matches.
        const com::ComPtr<VBScriptRegex::ISubMatches> subMatches =
            matches->GetItem(i)->GetSubMatches();
        const std::int32_t subCount = subMatches->GetCount();
        for (std::int32_t j = 0; j < subCount; ++j) {
            // The prefix must be a Variant for `+` to be the variant addition; with j = 0 and "ab"
            // the line is ten blanks and "[0] ab".
            const com::Variant prefix(u"          [" + Number(j) + u"] ");
            emit((prefix + subMatches->GetItem(j)).ToText());
        }
    }
    if (matches->GetCount() == 0) emit(u"-- rien --");
    return count;
}

}  // namespace vantello::tools
