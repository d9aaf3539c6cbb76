#include "support/result_lines.h"

#include <cstdint>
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

constexpr std::u16string_view kSubMatchIndent = u"          [";

// The number after `from` up to the first "]"; -1 when there is none.
int NumberAt(std::u16string_view line, std::size_t from) {
    const std::size_t close = line.find(u']', from);
    if (close == std::u16string_view::npos || close == from || close - from > 10) return -1;
    std::int64_t value = 0;
    for (std::size_t i = from; i < close; ++i) {
        if (line[i] < u'0' || line[i] > u'9') return -1;
        value = value * 10 + (line[i] - u'0');
    }
    return value > INT32_MAX ? -1 : static_cast<int>(value);
}

}  // namespace

LinePlace Locate(const std::function<std::u16string(int row)>& lineAt, int row) {
    LinePlace place;
    if (row < 0) return place;
    std::u16string line = lineAt(row);
    if (std::u16string_view(line).starts_with(kSubMatchIndent)) {
        place.subMatch = NumberAt(line, kSubMatchIndent.size());
        if (place.subMatch < 0) return {};
        do {  // up to the match line the sub-match belongs to
            if (--row < 0) return {};
            line = lineAt(row);
        } while (std::u16string_view(line).starts_with(kSubMatchIndent));
    }
    if (line.empty() || line[0] != u'[') return {};
    place.match = NumberAt(line, 1);
    if (place.match < 0) return {};
    return place;
}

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
