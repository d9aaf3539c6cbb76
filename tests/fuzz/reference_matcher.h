// A deliberately simple reference matcher for the fuzz targets' differential checks: a recursive
// backtracker with continuations that interprets the parser's syntax tree directly, written from
// the flavour's rules (ES3 §15.10.2 with VBScript's capture rule), independent of the compiler,
// the program and every engine matcher. It is exponential in the worst case and recurses on the
// machine stack, so it is only for small inputs and gives up past a step or depth cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/syntax/syntax_tree.h"

namespace vantello::fuzz {

class ReferenceMatcher {
  public:
    enum class Outcome { kMatch, kNoMatch, kGaveUp };

    ReferenceMatcher(const engine::Node& root, std::uint32_t group_count, unsigned flags,
                     std::u16string_view subject, std::uint64_t step_cap);

    // The first match starting at or after `from`: slots as the engine's (2 per group, -1 unset).
    Outcome Search(std::size_t from, std::vector<std::int32_t>& slots);

  private:
    using Cont = std::function<bool(std::size_t)>;
    struct GaveUp {};

    bool Match(const engine::Node& node, std::size_t pos, const Cont& cont);
    bool MatchSeq(const engine::Node& node, std::size_t index, std::size_t pos, const Cont& cont);
    bool MatchRepeat(const engine::Node& node, std::uint32_t min, std::uint32_t max,
                     std::size_t pos, const Cont& cont);
    bool ClassHas(const engine::Node& node, char16_t unit) const;
    bool SameUnit(char16_t a, char16_t b) const;
    bool IsWord(std::size_t pos) const;
    void Tick();

    const engine::Node& root_;
    std::uint32_t group_count_;
    bool ignore_case_;
    bool multiline_;
    std::u16string_view s_;
    std::uint64_t steps_left_;
    std::uint32_t depth_ = 0;
    std::vector<std::int32_t> caps_;
};

}  // namespace vantello::fuzz
