// The scripting engine's regular-expression type library: the RegExp class and its four dual
// automation interfaces (the RegExp object, the match collection, the match and the sub-match
// list). This is the binary contract between the engine's server (engine/com/) and its clients
// (regex_layer/): the members sit in the slots given here, right after IDispatch's seven, and
// must not be reordered. Both sides include this one declaration, as COM clients and servers
// share a type library's header.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace vbscript {

inline constexpr com::CLSID CLSID_RegExp = com::Guid("{3F4DACA4-160D-11D2-A8E9-00104B365C9F}");

struct IRegExp2 : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB0-160D-11D2-A8E9-00104B365C9F}");

    virtual com::HRESULT get_Pattern(com::BSTR* pattern) = 0;
    virtual com::HRESULT put_Pattern(com::BSTR pattern) = 0;
    virtual com::HRESULT get_IgnoreCase(com::VARIANT_BOOL* ignoreCase) = 0;
    virtual com::HRESULT put_IgnoreCase(com::VARIANT_BOOL ignoreCase) = 0;
    virtual com::HRESULT get_Global(com::VARIANT_BOOL* global) = 0;
    virtual com::HRESULT put_Global(com::VARIANT_BOOL global) = 0;
    virtual com::HRESULT get_Multiline(com::VARIANT_BOOL* multiline) = 0;
    virtual com::HRESULT put_Multiline(com::VARIANT_BOOL multiline) = 0;
    virtual com::HRESULT Execute(com::BSTR source, com::IDispatch** matches) = 0;
    virtual com::HRESULT Test(com::BSTR source, com::VARIANT_BOOL* result) = 0;
    // The replacement travels by value, as in the type library.
    virtual com::HRESULT Replace(com::BSTR source, com::VARIANT replacement, com::BSTR* result) = 0;

  protected:
    ~IRegExp2() = default;
};

struct IMatch2 : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB1-160D-11D2-A8E9-00104B365C9F}");

    virtual com::HRESULT get_Value(com::BSTR* value) = 0;
    virtual com::HRESULT get_FirstIndex(std::int32_t* firstIndex) = 0;
    virtual com::HRESULT get_Length(std::int32_t* length) = 0;
    virtual com::HRESULT get_SubMatches(com::IDispatch** subMatches) = 0;

  protected:
    ~IMatch2() = default;
};

struct IMatchCollection2 : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB2-160D-11D2-A8E9-00104B365C9F}");

    virtual com::HRESULT get_Item(std::int32_t index, com::IDispatch** match) = 0;
    virtual com::HRESULT get_Count(std::int32_t* count) = 0;

  protected:
    ~IMatchCollection2() = default;
};

struct ISubMatches : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB3-160D-11D2-A8E9-00104B365C9F}");

    virtual com::HRESULT get_Item(std::int32_t index, com::VARIANT* value) = 0;
    virtual com::HRESULT get_Count(std::int32_t* count) = 0;

  protected:
    ~ISubMatches() = default;
};

// Our own addition to the library, beside the four interfaces above: when a matching call
// (Execute, Test, Replace) fails on a fault in the pattern, the error info it sets on the thread
// also answers this interface, which tells where the fault is. The HRESULT and the error info's
// description are the same as without it.
struct IPatternErrorInfo : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{11970498-A6BE-4AD6-B629-A02662FA074F}");

    // The fault's offset in the pattern, in UTF-16 code units from 0: the offending character,
    // or the pattern's length when a closing ']' or ')' is missing.
    virtual com::HRESULT get_PatternOffset(std::int32_t* offset) = 0;

  protected:
    ~IPatternErrorInfo() = default;
};

// Our own addition too: the sub-match list also answers this interface, which tells where each
// group's text lies in the subject (ISubMatches gives only the texts, which cannot tell apart
// two groups holding the same text). A group's length is the length of its value.
struct ISubMatchPlaces : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{6A0FB956-3535-4C37-9644-3F4CF5F620A9}");

    // Group `index`'s offset in the subject, in UTF-16 code units from 0, or -1 when the group
    // took no part in the match. An index outside [0, Count) fails as ISubMatches::get_Item does.
    virtual com::HRESULT get_FirstIndex(std::int32_t index, std::int32_t* firstIndex) = 0;

  protected:
    ~ISubMatchPlaces() = default;
};

// Our own addition too: the match collection also answers this interface, which lends out the
// whole outcome of its Execute at once, as the engine keeps it: the subject searched and, per
// match, 2 * (groupCount + 1) offsets in UTF-16 units, flat: the match's [start, end), then each
// group's, -1 and -1 for a group that took no part. A client that shows millions of matches
// (highlights, exports) reads them there instead of through an object per match. The memory
// belongs to the collection: valid, unchanged, for as long as the caller holds a reference to it.
struct IMatchPlaces : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::IID iid = com::Guid("{2C5E0F0B-7E3D-4F53-9D0B-6A1B8E2F4C71}");

    // `offsets` is null when `count` is 0.
    virtual com::HRESULT GetPlaces(const std::int32_t** offsets, std::int32_t* count,
                                   std::int32_t* groupCount) = 0;
    virtual com::HRESULT GetSubject(const char16_t** text, std::int32_t* length) = 0;

  protected:
    ~IMatchPlaces() = default;
};

}  // namespace vbscript
