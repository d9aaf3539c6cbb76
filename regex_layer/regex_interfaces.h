// The pattern and result objects that the rest of the system sees. Each is a reference-counted
// interface with a fixed identifier, deriving from IUnknown (not IDispatch); the operations are
// listed in slot order. Failures are exceptions, never return values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace VBScriptRegex {

// The options of a pattern object: a one-byte set. Bits other than these two are ignored.
enum TRegexOption : std::uint8_t { roIgnoreCase = 0, roMultiline = 1 };

class TRegexOptions {
  public:
    constexpr TRegexOptions() = default;
    constexpr TRegexOptions(std::initializer_list<TRegexOption> options) {
        for (TRegexOption option : options)
            bits_ = static_cast<std::uint8_t>(bits_ | (1u << option));
    }
    static constexpr TRegexOptions FromBits(std::uint8_t bits) {
        TRegexOptions options;
        options.bits_ = bits;
        return options;
    }
    constexpr bool Contains(TRegexOption option) const { return (bits_ >> option) & 1u; }

  private:
    std::uint8_t bits_ = 0;
};
static_assert(sizeof(TRegexOptions) == 1);

struct IMatchCollection;
struct IMatch;
struct ISubMatches;

struct IRegex : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{7F3A84DA-31A0-45FC-BB6A-390300FBC439}");

    virtual std::u16string GetPattern() = 0;
    virtual bool GetIgnoreCase() = 0;
    virtual bool GetMultiline() = 0;
    virtual bool Test(std::u16string_view source) = 0;
    virtual com::ComPtr<IMatchCollection> Execute(std::u16string_view source) = 0;
    virtual com::ComPtr<IMatchCollection> ExecuteAll(std::u16string_view source) = 0;
    virtual std::u16string Replace(std::u16string_view source, std::u16string_view replacement) = 0;
    virtual std::u16string ReplaceAll(std::u16string_view source,
                                      std::u16string_view replacement) = 0;

  protected:
    ~IRegex() = default;
};

struct IMatchCollection : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{A765779A-0EDA-42B5-938D-576BDCD7BA22}");

    virtual std::int32_t GetCount() = 0;
    virtual com::ComPtr<IMatch> GetItem(std::int32_t index) = 0;

  protected:
    ~IMatchCollection() = default;
};

struct IMatch : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{4BF1FA3E-A27D-4E93-A659-38CB256059B3}");

    virtual std::u16string GetValue() = 0;
    virtual std::int32_t GetFirstIndex() = 0;
    virtual std::int32_t GetLength() = 0;
    virtual com::ComPtr<ISubMatches> GetSubMatches() = 0;

  protected:
    ~IMatch() = default;
};

struct ISubMatches : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{80A9ADFB-0020-4F50-88D6-CF2725BAE525}");

    virtual std::int32_t GetCount() = 0;
    // The engine's value as it gives it: text, or Empty for a group that took no part.
    virtual com::Variant GetItem(std::int32_t index) = 0;
    // Where group `index` starts in the subject (UTF-16 code units from 0), -1 when it took no
    // part; none when the engine does not tell places (then only the text is known).
    virtual std::optional<std::int32_t> FirstIndexOf(std::int32_t index) = 0;

  protected:
    ~ISubMatches() = default;
};

}  // namespace VBScriptRegex
