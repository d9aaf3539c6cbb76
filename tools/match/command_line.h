// The command line of vantello-match:
//   vantello-match [-i] [-m] [-1] [-r REPLACEMENT] [--] PATTERN [FILE]
//   vantello-match --jsonl
// Arguments are UTF-8; the pattern and the replacement are handed on as UTF-16.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantello::tools {

struct MatchCommand {
    bool jsonl = false;
    bool ignoreCase = false;
    bool multiline = false;
    bool firstOnly = false;                     // -1: Execute / Replace instead of the "All" forms
    std::optional<std::u16string> replacement;  // -r: print the replaced text
    std::u16string pattern;
    std::optional<std::string> file;  // none: standard input
};

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: vantello-match [-i] [-m] [-1] [-r REPLACEMENT] [--] PATTERN [FILE]\n"
    "       vantello-match --jsonl";

// `args` without the program name. Throws UsageError.
MatchCommand ParseCommandLine(const std::vector<std::string>& args);

}  // namespace vantello::tools
