// The scripting engine's regular-expression class and the four interfaces through which the
// layer drives it, under the layer's own names. They come from the engine's type library, the
// declaration that the engine's server implements: dual automation interfaces whose members
// follow the seven slots of IDispatch (position 1 = slot 7; a property is a read member,
// followed by its write member when it is writable):
//
//   VBScript_IRegExp2           Pattern r/w, IgnoreCase r/w, Global r/w, Multiline r/w,
//                               Execute, Test, Replace
//   VBScript_IMatch2            Value, FirstIndex, Length, SubMatches
//   VBScript_IMatchCollection2  Item, Count
//   VBScript_ISubMatches        Item, Count
//
// and VBScript_ISubMatchPlaces (FirstIndex of a group), our own addition that the sub-match
// list may also answer, and VBScript_IMatchPlaces (every match's places at once), which the
// match collection may answer.
#pragma once

#include "platform/typelib/vbscript_regexp.h"

namespace VBScriptRegex {

using com::BSTR;
using com::HRESULT;
using com::VARIANT;
using com::VARIANT_BOOL;

inline constexpr com::CLSID CLASS_VBScript_RegExp = vbscript::CLSID_RegExp;
using VBScript_IRegExp2 = vbscript::IRegExp2;
using VBScript_IMatch2 = vbscript::IMatch2;
using VBScript_IMatchCollection2 = vbscript::IMatchCollection2;
using VBScript_ISubMatches = vbscript::ISubMatches;
using VBScript_ISubMatchPlaces = vbscript::ISubMatchPlaces;
using VBScript_IMatchPlaces = vbscript::IMatchPlaces;

}  // namespace VBScriptRegex
