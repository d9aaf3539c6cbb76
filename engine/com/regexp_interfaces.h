// The interfaces this server implements, from the engine's type library.
#pragma once

#include "platform/typelib/vbscript_regexp.h"

namespace vantello::engine::com_server {

inline constexpr com::CLSID kRegExpClassId = vbscript::CLSID_RegExp;
using vbscript::IMatch2;
using vbscript::IMatchCollection2;
using vbscript::IMatchPlaces;
using vbscript::IRegExp2;
using vbscript::ISubMatches;
using vbscript::ISubMatchPlaces;

}  // namespace vantello::engine::com_server
