// Our declarations of the scripting engine's regular-expression class and the four interfaces
// through which we drive it, under names of our own. They are dual automation interfaces: the
// members below follow the seven slots of IDispatch in exactly this order, so each sits at
// the table position the engine gives it (position 1 = slot 7). A property is a read member,
// followed by its write member when it is writable.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace VBScriptRegex {

using com::BSTR;
using com::HRESULT;
using com::VARIANT;
using com::VARIANT_BOOL;

// The engine's regular-expression class.
inline constexpr com::CLSID CLASS_VBScript_RegExp = com::Guid("{3F4DACA4-160D-11D2-A8E9-00104B365C9F}");

struct VBScript_IRegExp2 : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB0-160D-11D2-A8E9-00104B365C9F}");

    virtual HRESULT get_Pattern(BSTR* pattern) = 0;                          // 1
    virtual HRESULT put_Pattern(BSTR pattern) = 0;                           // 2
    virtual HRESULT get_IgnoreCase(VARIANT_BOOL* ignoreCase) = 0;            // 3
    virtual HRESULT put_IgnoreCase(VARIANT_BOOL ignoreCase) = 0;             // 4
    virtual HRESULT get_Global(VARIANT_BOOL* global) = 0;                    // 5
    virtual HRESULT put_Global(VARIANT_BOOL global) = 0;                     // 6
    virtual HRESULT get_Multiline(VARIANT_BOOL* multiline) = 0;              // 7
    virtual HRESULT put_Multiline(VARIANT_BOOL multiline) = 0;               // 8
    virtual HRESULT Execute(BSTR source, com::IDispatch** matches) = 0;      // 9
    virtual HRESULT Test(BSTR source, VARIANT_BOOL* found) = 0;              // 10
    virtual HRESULT Replace(BSTR source, VARIANT replacement, BSTR* result) = 0;  // 11

protected:
    ~VBScript_IRegExp2() = default;
};

struct VBScript_IMatch2 : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB1-160D-11D2-A8E9-00104B365C9F}");

    virtual HRESULT get_Value(BSTR* value) = 0;                     // 1
    virtual HRESULT get_FirstIndex(std::int32_t* firstIndex) = 0;   // 2
    virtual HRESULT get_Length(std::int32_t* length) = 0;           // 3
    virtual HRESULT get_SubMatches(com::IDispatch** subMatches) = 0;  // 4

protected:
    ~VBScript_IMatch2() = default;
};

struct VBScript_IMatchCollection2 : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB2-160D-11D2-A8E9-00104B365C9F}");

    virtual HRESULT get_Item(std::int32_t index, com::IDispatch** match) = 0;  // 1
    virtual HRESULT get_Count(std::int32_t* count) = 0;                        // 2

protected:
    ~VBScript_IMatchCollection2() = default;
};

struct VBScript_ISubMatches : com::IDispatch {
    using Base = com::IDispatch;
    static constexpr com::IID iid = com::Guid("{3F4DACB3-160D-11D2-A8E9-00104B365C9F}");

    virtual HRESULT get_Item(std::int32_t index, VARIANT* value) = 0;  // 1
    virtual HRESULT get_Count(std::int32_t* count) = 0;                // 2

protected:
    ~VBScript_ISubMatches() = default;
};

}  // namespace VBScriptRegex
