#include "support/result_lines.h"

#include <string>

#include "platform/com/variant.h"

namespace ResultLines {
namespace {

// "[" + number + "] " after `indent`, built by appending (GCC 12 misreads chained operator+ on
// short strings as an overlapping copy).
std::u16string Prefix(std::u16string_view indent, std::int32_t number) {
    const std::string digits = std::to_string(number);
    std::u16string prefix(indent);
    prefix += u'[';
    prefix.append(digits.begin(), digits.end());
    prefix += u"] ";
    return prefix;
}

}  // namespace

int EmitLines(VBScriptRegex::IMatchCollection& matches, const Emit& emit) {
    const std::int32_t count = matches.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        std::u16string line = Prefix(u"", i);
        line += matches.GetItem(i)->GetValue();
        emit(line);
        const com::ComPtr<VBScriptRegex::ISubMatches> subMatches =
            matches.GetItem(i)->GetSubMatches();
        const std::int32_t subCount = subMatches->GetCount();
        for (std::int32_t j = 0; j < subCount; ++j) {
            const com::Variant prefix(Prefix(u"          ", j));
            emit((prefix + subMatches->GetItem(j)).ToText());
        }
    }
    if (matches.GetCount() == 0) emit(u"-- rien --");
    return count;
}

int EmitResultLines(VBScriptRegex::IRegex& regex, std::u16string_view subject, bool all,
                    const Emit& emit) {
    const com::ComPtr<VBScriptRegex::IMatchCollection> matches =
        all ? regex.ExecuteAll(subject) : regex.Execute(subject);
    return EmitLines(*matches.get(), emit);
}

}  // namespace ResultLines
