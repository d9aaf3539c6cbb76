#include "support/result_lines.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace ResultLines {
namespace {

// The decimal digits of `number` appended to `out`, without a temporary string: the run forms
// tens of millions of prefixes.
void AppendNumber(std::u16string& out, std::int32_t number) {
    char digits[12];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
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

void AppendMatchPrefix(std::u16string& out, int match) {
    out += u'[';
    AppendNumber(out, match);
    out += u"] ";
}

void AppendSubMatchPrefix(std::u16string& out, int subMatch) {
    out += kSubMatchIndent;
    AppendNumber(out, subMatch);
    out += u"] ";
}

int EmitLines(VBScriptRegex::IMatchCollection& matches, const Emit& emit) {
    return EmitLinesAt(matches, [&emit](const std::u16string& line, LinePlace) { emit(line); });
}

// One buffer holds each line in turn: forming a line allocates nothing once the buffer has
// grown to the longest line.
int EmitLinesAt(VBScriptRegex::IMatchCollection& matches, const EmitAt& emit) {
    const std::int32_t count = matches.GetCount();
    std::u16string line;
    for (std::int32_t i = 0; i < count; ++i) {
        line.clear();
        AppendMatchPrefix(line, i);
        line += matches.GetItem(i)->GetValue();
        emit(line, LinePlace{i, -1});
        const com::ComPtr<VBScriptRegex::ISubMatches> subMatches =
            matches.GetItem(i)->GetSubMatches();
        const std::int32_t subCount = subMatches->GetCount();
        for (std::int32_t j = 0; j < subCount; ++j) {
            line.clear();
            AppendSubMatchPrefix(line, j);
            const com::Variant value = subMatches->GetItem(j);
            // The variant addition prefix + value: text is appended, Empty adds nothing; any
            // other kind goes through the addition itself (Null fails there).
            if (value.vt() == com::VT_BSTR)
                line += com::BstrView(value.raw().bstrVal);
            else if (value.vt() != com::VT_EMPTY)
                line = (com::Variant(line) + value).ToText();
            emit(line, LinePlace{i, j});
        }
    }
    if (matches.GetCount() == 0) emit(u"-- rien --", LinePlace{});
    return count;
}

int EmitResultLines(VBScriptRegex::IRegex& regex, std::u16string_view subject, bool all,
                    const Emit& emit) {
    const com::ComPtr<VBScriptRegex::IMatchCollection> matches =
        all ? regex.ExecuteAll(subject) : regex.Execute(subject);
    return EmitLines(*matches.get(), emit);
}

}  // namespace ResultLines
