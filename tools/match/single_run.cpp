/*
 * Builds the regex from the command, then either writes the replaced text or streams result lines,
 * and turns "matched or not" into the exit status on both paths.
 */
#include "tools/match/single_run.h"

#include "platform/com/utf8.h"
#include "regex_layer/regex.h"
#include "support/result_lines.h"
#include "tools/match/regex_options.h"

namespace vantello::tools {

int RunOnce(const MatchCommand& command, std::u16string_view subject, std::ostream& out) {
    const com::ComPtr<VBScriptRegex::IRegex> regex = VBScriptRegex::Regex::Create(
        command.pattern, RegexOptions(command.ignoreCase, command.multiline));

    if (command.replacement) {
        // The replaced text is printed whether or not anything matched (then it is the subject);
        // Test tells the exit status.
        const bool matched = regex->Test(subject);
        // Comparing texts could not replace Test: "a" replaced by "a" matches but changes nothing.
        // The result is complete before output starts, and no line break is added.
        const std::u16string replaced = command.firstOnly
                                            ? regex->Replace(subject, *command.replacement)
                                            : regex->ReplaceAll(subject, *command.replacement);
        out << com::ToUtf8(replaced) << std::flush;
        return matched ? 0 : 1;
    }
    // The parameter means "all matches", hence the negation.
    const int count = ResultLines::EmitResultLines(
        *regex.get(), subject, !command.firstOnly,
        [&](const std::u16string& line) { out << com::ToUtf8(line) << '\n'; });
    return count > 0 ? 0 : 1;
}

}  // namespace vantello::tools
