#include "tools/match/command_line.h"

#include <CLI/CLI.hpp>
#include <cstddef>
#include <sstream>

#include "platform/com/utf8.h"
#include "tools/match/subject_input.h"

#ifndef VANTELLO_VERSION
#error "VANTELLO_VERSION must be defined by the build"
#endif

namespace vantello::tools {

const char* const kHelp =
    "usage: vantello-match [OPTION...] PATTERN [FILE...]\n"
    "       vantello-match [OPTION...] -e PATTERN | -f PATTERN_FILE [FILE...]\n"
    "       vantello-match --jsonl\n"
    "\n"
    "Searches each FILE (standard input when there is none, or for \"-\") for the\n"
    "VBScript regular expression PATTERN and lists what the Vantello window lists:\n"
    "\"[n] value\" per match, each sub-match indented below it, \"-- rien --\" when\n"
    "nothing matched. With several files each line starts with the file's name and\n"
    "a colon. Files are read whole as UTF-8 text.\n"
    "\n"
    "Options:\n"
    "  -i                 ignore case\n"
    "  -m                 multiline: ^ and $ also match at line breaks\n"
    "  -1                 the first match only (and with -r, replace the first only)\n"
    "  -c                 print the number of matches (per file)\n"
    "  -o                 print the match values only, one per line; in a value a\n"
    "                     line feed is written \\n, a carriage return \\r and a\n"
    "                     backslash \\\\, so that every value stays on one line\n"
    "  -r REPLACEMENT     print the text with the matches replaced ($1, $&, ...)\n"
    "  -e PATTERN         the pattern (for a pattern that starts with \"-\")\n"
    "  -f PATTERN_FILE    read the pattern from a file (UTF-8; one final line break\n"
    "                     is dropped), for patterns with quotes and line breaks\n"
    "  --json             one JSON document for the whole run: per file its matches\n"
    "                     (index, length, value, sub-matches, null for a group\n"
    "                     that took no part) or its error\n"
    "  --jsonl            serve JSON requests, one per line on standard input, with\n"
    "                     one JSON answer per line (no other argument)\n"
    "  --max-work N       stop a search that needs more than N steps of work, with\n"
    "                     the error \"too complex\" (default 1000000000: half a\n"
    "                     second to about four seconds, by the kind of work)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the program and engine version and exit\n"
    "  --                 end of options: what follows is PATTERN and FILEs\n"
    "\n"
    "Text output is UTF-8. A value holding half of a UTF-16 surrogate pair (a pattern\n"
    "such as \".\" cuts a pair in two) shows that half as U+FFFD; --json and --jsonl\n"
    "keep it exactly, as a \\udXXX escape.\n"
    "\n"
    "A pattern error is reported with the pattern and a caret under the fault.\n"
    "\n"
    "Exit status:\n"
    "  0  at least one match\n"
    "  1  no match\n"
    "  2  an error: a bad command line, a pattern error, a file that could not be\n"
    "     read (the other files are still searched), a failed write\n"
    "\n"
    "Examples:\n"
    "  vantello-match -i '\\bcolou?r\\b' notes.txt\n"
    "  printf 'a1 b22\\n' | vantello-match -o '[a-z](\\d+)'\n";

namespace {

std::u16string Utf16Argument(const std::string& arg, const char* what) {
    std::optional<std::u16string> text = com::FromUtf8(arg);
    if (!text) throw UsageError(std::string(what) + " is not valid UTF-8");
    return std::move(*text);
}

std::string VersionText() {
    return std::string("vantello-match ") + VANTELLO_VERSION +
           "\nengine: Vantello regular-expression engine " + VANTELLO_VERSION +
           " (VBScript RegExp flavour over UTF-16)\n";
}

// CLI11's message starts with a capital and names options in its own words; ours reads as
// the rest of the tool's messages do.
std::string UsageMessage(const CLI::ParseError& error) {
    std::string text = error.what();
    // Operands take every non-option argument, so an "extra" is always an option we lack.
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        if (const auto colon = text.find(": "); colon != std::string::npos) {
            // CLI11 read the arguments backwards: name them in the order they were given.
            std::vector<std::string> unknown;
            std::istringstream names(text.substr(colon + 2));
            for (std::string name; names >> name;) unknown.insert(unknown.begin(), name);
            std::string list;
            for (const std::string& name : unknown) list += (list.empty() ? "" : " ") + name;
            return (unknown.size() == 1 ? "unknown option " : "unknown options ") + list;
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        if (const auto colon = text.find(':'); colon != std::string::npos)
            return text.substr(0, colon) + " needs a value";
    }
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

// CLI11 reads a list argument written "[a,b]" as the two values "a" and "b"; for a regex tool
// that would silently change patterns such as "[a,b]" and file names. Every argument that
// starts with "[" therefore reaches CLI11 behind one 0xFF byte (never valid UTF-8, and added to
// an argument that starts with 0xFF itself, so that the change can always be undone), and every
// value CLI11 hands back has it removed.
constexpr char kShield = '\xFF';

std::string Shielded(const std::string& arg) {
    return !arg.empty() && (arg[0] == '[' || arg[0] == kShield) ? kShield + arg : arg;
}
std::string Unshielded(const std::string& value) {
    return !value.empty() && value[0] == kShield ? value.substr(1) : value;
}
void Unshield(std::optional<std::string>& value) {
    if (value) value = Unshielded(*value);
}

// --max-work: a whole number of steps, at least 1, written in decimal digits alone.
std::uint64_t MaxWork(const std::string& text) {
    const char* const kBad =
        "--max-work needs a whole number of steps from 1 to 18446744073709551615";
    std::uint64_t value = 0;
    if (text.empty()) throw UsageError(kBad);
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError(kBad);
        const std::uint64_t digit = std::uint64_t(c - '0');
        if (value > (~std::uint64_t(0) - digit) / 10) throw UsageError(kBad);
        value = value * 10 + digit;
    }
    if (value == 0) throw UsageError(kBad);
    return value;
}

}  // namespace

MatchCommand ParseCommandLine(const std::vector<std::string>& args) {
    MatchCommand command;
    bool help = false, version = false, count = false, only = false, json = false, jsonl = false;
    std::optional<std::string> replacement, patternArg, maxWork;
    std::vector<std::string> operands;

    CLI::App app("vantello-match");
    app.set_help_flag();  // our own help text, kHelp
    app.allow_windows_style_options(false);
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_flag("-i", command.ignoreCase);
    app.add_flag("-m", command.multiline);
    app.add_flag("-1", command.firstOnly);
    auto* countFlag = app.add_flag("-c", count);
    auto* onlyFlag = app.add_flag("-o", only);
    auto* jsonFlag = app.add_flag("--json", json);
    auto* jsonlFlag = app.add_flag("--jsonl", jsonl);
    auto* replaceOption = app.add_option("-r", replacement)->expected(1);
    auto* patternOption = app.add_option("-e", patternArg)->expected(1);
    auto* fileOption = app.add_option("-f", command.patternFile)->expected(1);
    app.add_option("--max-work", maxWork)->expected(1);
    app.add_option("operands", operands);
    patternOption->excludes(fileOption);
    for (auto* mode : {countFlag, onlyFlag, jsonFlag, jsonlFlag}) {
        for (auto* other : {countFlag, onlyFlag, jsonFlag, jsonlFlag})
            if (mode != other) mode->excludes(other);
        mode->excludes(replaceOption);
    }

    std::vector<std::string> reversed;  // CLI11 takes them backwards
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) reversed.push_back(Shielded(*arg));
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        throw UsageError(UsageMessage(error));
    }
    for (std::string& operand : operands) operand = Unshielded(operand);
    Unshield(replacement);
    Unshield(patternArg);
    Unshield(command.patternFile);
    if (help) {
        command.textToPrint = kHelp;
        return command;
    }
    if (version) {
        command.textToPrint = VersionText();
        return command;
    }

    if (jsonl) {
        if (!operands.empty() || command.ignoreCase || command.multiline || command.firstOnly ||
            patternArg || command.patternFile || maxWork)
            throw UsageError("--jsonl takes no other argument: each request carries its own");
        command.mode = OutputMode::JsonLines;
        return command;
    }
    command.mode = count         ? OutputMode::Count
                   : only        ? OutputMode::OnlyMatching
                   : json        ? OutputMode::Json
                   : replacement ? OutputMode::Replace
                                 : OutputMode::Lines;
    if (replacement) command.replacement = Utf16Argument(*replacement, "the replacement");
    if (maxWork) command.maxWork = MaxWork(*maxWork);

    std::size_t firstFile = 0;
    if (patternArg) {
        command.pattern = Utf16Argument(*patternArg, "the pattern");
    } else if (!command.patternFile) {
        if (operands.empty()) throw UsageError("missing PATTERN");
        command.pattern = Utf16Argument(operands[0], "the pattern");
        firstFile = 1;
    }
    command.files.assign(operands.begin() + std::ptrdiff_t(firstFile), operands.end());
    if (command.files.empty()) command.files.push_back("-");
    return command;
}

std::u16string ReadPatternFile(const std::string& path) {
    std::string bytes = ReadBytes(path);
    if (bytes.ends_with("\r\n"))
        bytes.resize(bytes.size() - 2);
    else if (bytes.ends_with('\n'))
        bytes.pop_back();
    return DecodeSubject(bytes, path);
}

}  // namespace vantello::tools
