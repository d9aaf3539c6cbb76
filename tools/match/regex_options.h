// The regex layer's option set for the two switches of a request or a command line.
#pragma once

#include "regex_layer/regex_interfaces.h"

namespace vantello::tools {

inline VBScriptRegex::TRegexOptions RegexOptions(bool ignoreCase, bool multiline) {
    VBScriptRegex::TRegexOptions options;
    if (ignoreCase && multiline)
        options = {VBScriptRegex::roIgnoreCase, VBScriptRegex::roMultiline};
    else if (ignoreCase)
        options = {VBScriptRegex::roIgnoreCase};
    else if (multiline)
        options = {VBScriptRegex::roMultiline};
    return options;
}

}  // namespace vantello::tools
