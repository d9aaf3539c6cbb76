// The command line of vantello-match (the whole list is in kHelp), read with getopt_long as
// grep reads its own: options and operands in any order, "--" ends the options, "-" is
// standard input, every option has a long name and most a short one.
//   vantello-match [OPTION...] PATTERN [FILE...]
//   vantello-match [OPTION...] -e PATTERN [-e PATTERN...] | -f PATTERN_FILE [FILE...]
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
    Lines,             // the window's result lines
    Count,             // -c: the number of matches
    OnlyMatching,      // -o: the match values, one per line
    FilesWithMatches,  // -l: the names of the files that match
    Quiet,             // -q: nothing; the status says whether anything matched
    Json,              // --json: one JSON document for the whole run
    Replace,           // -r: the replaced text
    JsonLines,         // --jsonl: the request server
};

enum class ColorChoice { Auto, Always, Never };

inline constexpr std::uint64_t kNoMatchLimit = ~std::uint64_t(0);

struct MatchCommand {
    OutputMode mode = OutputMode::Lines;
    bool ignoreCase = false;
    bool multiline = false;
    // -m NUM (and -1, which is -m 1): the matches taken from each file at most.
    std::uint64_t maxCount = kNoMatchLimit;
    bool lineNumbers = false;               // -n: line and column of each match's start
    std::optional<bool> withFileName;       // -H / -I; none: names when several files are searched
    ColorChoice color = ColorChoice::Auto;  // --color
    bool hidden = false;                    // --hidden: directories' hidden entries searched too
    bool binaryAsText = false;              // -a: files with NUL bytes searched as text
    std::u16string replacement;
    std::u16string pattern;
    std::optional<std::string> patternFile;  // -f: the pattern is read from here
    // The operands to search, never empty: "-" is standard input, a directory is searched
    // recursively. With no operand: standard input, or "." when standard input is a terminal.
    std::vector<std::string> files;
    bool filesImplicit = false;  // files is the implicit "." (names are shown without "./")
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
    "       vantello-match [OPTION...] -e PATTERN... | -f PATTERN_FILE [FILE...]\n"
    "       vantello-match --jsonl\n"
    "Try 'vantello-match --help' for more information.";

extern const char* const kHelp;

// `args` without the program name; `stdinIsTerminal` decides what no FILE means. Throws
// UsageError.
MatchCommand ParseCommandLine(const std::vector<std::string>& args, bool stdinIsTerminal = false);

// Several -e patterns as one: each in a group of its own that does not capture, joined as
// alternatives, "(?:p1)|(?:p2)". A single pattern is kept as it is.
std::u16string JoinPatterns(const std::vector<std::u16string>& patterns);

// The pattern of a -f file: its UTF-8 text with one final line break dropped. Throws
// InputError naming the pattern file.
std::u16string ReadPatternFile(const std::string& path);

}  // namespace vantello::tools
