// The command line of vantello-match (the whole list is in kHelp):
//   vantello-match [OPTION...] PATTERN [FILE...]
//   vantello-match [OPTION...] -e PATTERN | -f PATTERN_FILE [FILE...]
//   vantello-match --jsonl
// Arguments are UTF-8; the pattern and the replacement are handed on as UTF-16.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantello::tools {

enum class OutputMode {
    Lines,         // the window's result lines
    Count,         // -c: the number of matches
    OnlyMatching,  // -o: the match values, one per line
    Json,          // --json: one JSON document for the whole run
    Replace,       // -r: the replaced text
    JsonLines,     // --jsonl: the request server
};

struct MatchCommand {
    OutputMode mode = OutputMode::Lines;
    bool ignoreCase = false;
    bool multiline = false;
    bool firstOnly = false;  // -1: the first match only (Execute / Replace, not the "All" forms)
    std::u16string replacement;
    std::u16string pattern;
    std::optional<std::string> patternFile;  // -f: the pattern is read from here
    std::vector<std::string> files;          // never empty: "-" is standard input
    // --max-work: the work bound of each search (in the engine's steps); none: the default.
    std::optional<std::uint64_t> maxWork;
    // --help or --version: print this on standard output and do nothing else.
    std::optional<std::string> textToPrint;
};

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: vantello-match [OPTION...] PATTERN [FILE...]\n"
    "       vantello-match [OPTION...] -e PATTERN | -f PATTERN_FILE [FILE...]\n"
    "       vantello-match --jsonl\n"
    "Try 'vantello-match --help' for more information.";

extern const char* const kHelp;

// `args` without the program name. Throws UsageError.
MatchCommand ParseCommandLine(const std::vector<std::string>& args);

// The pattern of a -f file: its UTF-8 text with one final line break dropped. Throws
// InputError.
std::u16string ReadPatternFile(const std::string& path);

}  // namespace vantello::tools
