/*
 * Turns the argument list into a MatchCommand, or throws UsageError with the message.
 * ParseCommandLine works in two stages: a getopt_long loop sets the plain switches and stores
 * modes, patterns and some raw values, then checks in a fixed order settle the output mode, the
 * pattern and the files. That order decides which of several mistakes is reported. A pattern file
 * is only noted by its path; ReadPatternFile loads it in a separate call. The scan works through
 * getopt's global variables, so two calls must not overlap.
 */
#include "tools/match/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstddef>

#include "platform/com/utf8.h"
#include "tools/match/subject_input.h"

#ifndef VANTELLO_VERSION
#error "VANTELLO_VERSION must be defined by the build"
#endif

namespace vantello::tools {

// Nothing ties this text to the parser: a new option needs an entry here, one in kLongOptions or
// kShortOptions, and a case in ParseCommandLine's switch. Backslashes are doubled so that the
// reader sees \n and \0 as two characters.
const char* const kHelp =
    "usage: vantello-match [OPTION...] PATTERN [FILE...]\n"
    "       vantello-match [OPTION...] -e PATTERN... | -f PATTERN_FILE [FILE...]\n"
    "       vantello-match --jsonl\n"
    "\n"
    "Searches each FILE for the VBScript regular expression PATTERN and lists what\n"
    "the Vantello window lists: \"[n] value\" per match, each sub-match indented below\n"
    "it, \"-- rien --\" when nothing matched. A FILE \"-\" is standard input; with no\n"
    "FILE, standard input is searched, or the current directory when standard input\n"
    "is a terminal. A directory is searched recursively, leaving out hidden entries\n"
    "(names starting with \".\") and binary files. Files are read whole as UTF-8 text;\n"
    "a file with a NUL byte is binary: \"binary file matches\" is written for it\n"
    "instead of what matched. When several files are searched, each line starts with\n"
    "the file's name and a colon.\n"
    "\n"
    "Pattern and matching:\n"
    "  -e, --regexp=PATTERN    the pattern (also for one that starts with \"-\"); given\n"
    "                          more than once, the patterns are alternatives, joined\n"
    "                          as (?:P1)|(?:P2)|... with their groups numbered in turn\n"
    "  -f, --file=PATTERN_FILE read the one pattern from a file (UTF-8; one final line\n"
    "                          break is dropped), for quotes and line breaks\n"
    "  -i, --ignore-case       ignore case\n"
    "      --multiline         ^ and $ also match at line breaks (this was -m before\n"
    "                          0.2.0; -m is now --max-count, as in grep)\n"
    "  -m, --max-count=NUM     take at most NUM matches from each file\n"
    "  -1, --first             the first match only (-m 1; with -r, replace the first)\n"
    "      --max-work=N        stop a search that needs more than N steps of work, with\n"
    "                          the error \"too complex\" (default 1000000000: half a\n"
    "                          second to about four seconds, by the kind of work)\n"
    "\n"
    "Output (one of -c, -o, -l, -q, -r, --json, --jsonl):\n"
    "  -c, --count             print the number of matches per file (matches, not\n"
    "                          lines: ripgrep's --count-matches)\n"
    "  -o, --only-matching     print the match values only, one per line; in a value\n"
    "                          a line feed is written \\n, a carriage return \\r, a NUL\n"
    "                          \\0 and a backslash \\\\, so that every value stays on\n"
    "                          one line\n"
    "  -l, --files-with-matches  print the name of each file that matches\n"
    "  -q, --quiet             print nothing; stop at the first match (status 0)\n"
    "  -r, --replace=REPLACEMENT  print the text with the matches replaced ($1, $&, ...)\n"
    "      --json              one JSON document for the whole run: per file its matches\n"
    "                          (index, length, value, sub-matches, null for a group\n"
    "                          that took no part) or its error\n"
    "      --jsonl             serve JSON requests, one per line on standard input, with\n"
    "                          one JSON answer per line (no other argument)\n"
    "  -n, --line-number       start each match's lines with the line and column\n"
    "                          (1-based, in bytes of UTF-8) where the match starts\n"
    "  -H, --with-filename     start each line with the file's name, even for one file\n"
    "  -I, --no-filename       never start lines with the file's name\n"
    "      --color=WHEN        colour the matches, names and line numbers: auto (on a\n"
    "                          terminal; the default), always or never\n"
    "\n"
    "Files:\n"
    "      --hidden            search hidden files and directories too\n"
    "  -a, --text              search binary files as text (a NUL is written as \\0\n"
    "                          by -o and as U+2400 otherwise, never as a raw byte)\n"
    "\n"
    "  -h, --help              show this help and exit\n"
    "      --version           show the program and engine version and exit\n"
    "  --                      end of options: what follows is PATTERN and FILEs\n"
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
    "  printf 'a1 b22\\n' | vantello-match -o '[a-z](\\d+)'\n"
    "  vantello-match -n -e 'TODO' -e 'FIXME' src/\n";

namespace {

// Converts one argument for the engine, which works on UTF-16. `what` opens the error message, so
// it must read as its subject: "the pattern" gives "the pattern is not valid UTF-8".
std::u16string Utf16Argument(const std::string& arg, const char* what) {
    std::optional<std::u16string> text = com::FromUtf8(arg);
    if (!text) throw UsageError(std::string(what) + " is not valid UTF-8");
    return std::move(*text);
}

std::string VersionText() {
    return std::string("vantello-match ") + VANTELLO_VERSION +
           "\nengine: Vantello regular-expression engine " + VANTELLO_VERSION +
           " (VBScript RegExp flavour over UTF-16)\n"
           "Copyright (c) 2026 Korvath; free software under the MIT License.\n";
}

// A whole number written in decimal digits alone, from `least` up.
std::uint64_t WholeNumber(const std::string& text, std::uint64_t least, const std::string& bad) {
    std::uint64_t value = 0;
    // Without this check an empty text would skip the loop and pass as 0 wherever `least` is 0, as
    // it is for --max-count.
    if (text.empty()) throw UsageError(bad);
    for (const char c : text) {
        // Refuses signs, blanks and exponents as well: "1e9" fails at the "e".
        if (c < '0' || c > '9') throw UsageError(bad);
        const std::uint64_t digit = std::uint64_t(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap without a sign of it.
        // The largest value is 18446744073709551615. After its first 19 digits `value` is
        // 1844674407370955161; a last digit 5 gives the limit 1844674407370955161 and is accepted,
        // while a 6 gives 1844674407370955160 and is refused.
        if (value > (~std::uint64_t(0) - digit) / 10) throw UsageError(bad);
        value = value * 10 + digit;
    }
    // Separates the two callers: --max-work passes 1 and so refuses 0, while --max-count passes 0
    // and accepts it.
    if (value < least) throw UsageError(bad);
    return value;
}

// The values getopt_long returns for the options that have no short letter.
enum LongOnly : int {
    // Starts above the range of a char, so that none of these values can equal an option letter,
    // ':' or '?' in the switch.
    kMultiline = 256,
    kColor,
    kHidden,
    kJson,
    kJsonLines,
    kMaxWork,
    kVersion,
};

// The leading ':' makes getopt_long return ':' for a missing value, which keeps it apart from '?'
// for an unknown option. A ':' after a letter means that it takes a value, so "-cm2" reads as -c
// -m 2, and "-i1" as -i -1. There is no leading '+', which would end the scan at the first operand
// and break "a - -c".
constexpr const char* kShortOptions = ":e:f:im:1cor:lqnHIah";
// With a null flag pointer getopt_long returns the last field, so a long name with a short twin
// reaches the same case as the letter. The entry of zeros ends the table and must stay last.
const option kLongOptions[] = {
    {"regexp", required_argument, nullptr, 'e'},
    {"file", required_argument, nullptr, 'f'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"multiline", no_argument, nullptr, kMultiline},
    {"max-count", required_argument, nullptr, 'm'},
    {"first", no_argument, nullptr, '1'},
    {"max-work", required_argument, nullptr, kMaxWork},
    {"count", no_argument, nullptr, 'c'},
    {"only-matching", no_argument, nullptr, 'o'},
    {"files-with-matches", no_argument, nullptr, 'l'},
    {"quiet", no_argument, nullptr, 'q'},
    {"replace", required_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, kJson},
    {"jsonl", no_argument, nullptr, kJsonLines},
    {"line-number", no_argument, nullptr, 'n'},
    {"with-filename", no_argument, nullptr, 'H'},
    {"no-filename", no_argument, nullptr, 'I'},
    {"color", required_argument, nullptr, kColor},
    {"colour", required_argument, nullptr, kColor},
    {"hidden", no_argument, nullptr, kHidden},
    {"text", no_argument, nullptr, 'a'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option getopt_long found at fault, as the user wrote it: "-e" (also inside "-ie"), or
// "--regexp" without its "=value".
std::string OptionAsWritten(char* const* argv, int lastIndex, int shortLetter) {
    const std::string arg = lastIndex >= 1 ? argv[lastIndex] : "";
    // Comes before the test of the letter because for a long option optopt can hold its table
    // value: 'e' for --regexp, which would then be reported as "-e". With no '=' find returns npos
    // and the whole argument is kept.
    if (arg.starts_with("--")) return arg.substr(0, arg.find('='));
    if (shortLetter > 0 && shortLetter < 256) return std::string("-") + char(shortLetter);
    return arg;
}

}  // namespace

std::u16string JoinPatterns(const std::vector<std::u16string>& patterns) {
    // A lone pattern stays unwrapped, so the offsets in its error messages fit the text the user
    // typed.
    if (patterns.size() == 1) return patterns[0];
    std::u16string joined;
    // The wrapper does not capture, so groups are numbered straight through: "(a)b" and "(a)c"
    // become (?:(a)b)|(?:(a)c) with groups 1 and 2. It is added even around an empty pattern, so
    // `joined` is empty only before the first one and the "|" is not lost.
    for (const std::u16string& pattern : patterns)
        joined += (joined.empty() ? u"(?:" : u"|(?:") + pattern + u")";
    return joined;
}

MatchCommand ParseCommandLine(const std::vector<std::string>& args, bool stdinIsTerminal) {
    MatchCommand command;
    // getopt_long starts reading at index 1, so a program name must fill index 0; `args` does not
    // include one.
    std::vector<std::string> storage{"vantello-match"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `storage`, which must not grow or change from here
    // on. Copies are used because getopt_long takes non-const pointers and may reorder the array.
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    bool help = false, version = false;
    std::vector<std::string> modes;  // the output options given, as written
    std::vector<std::u16string> patterns;
    // Kept raw until the loop is over, so that an unknown option or --help is dealt with before a
    // bad --max-work value is.
    std::optional<std::string> replacement, maxWork;
    std::vector<std::string> unknown;

    optind = 0;  // a fresh scan (GNU and the BSDs): ParseCommandLine may run more than once
    opterr = 0;  // the messages are ours
    for (;;) {
        // An optind of 0 asks for a fresh scan, which begins at argument 1; that is the index a
        // fault in the first argument must refer to.
        const int before = optind == 0 ? 1 : optind;
        int longIndex = -1;
        const int letter =
            getopt_long(int(argv.size() - 1), argv.data(), kShortOptions, kLongOptions, &longIndex);
        if (letter == -1) break;
        // For a fault, the argument just read: getopt_long has moved past it, unless it is
        // inside a group of short options ("-ic") that goes on.
        const int lastIndex = optind > before ? optind - 1 : before;
        // Takes a long name from the table, not from the argument, so an abbreviation such as
        // "--cou" is stored as "--count" and still fits the comparisons of `mode` below.
        const std::string written = longIndex >= 0
                                        ? std::string("--") + kLongOptions[longIndex].name
                                        : std::string("-") + char(letter);
        switch (letter) {
            case 'e':
                patterns.push_back(Utf16Argument(optarg, "the pattern"));
                break;
            case 'f':
                if (command.patternFile) throw UsageError("-f takes one pattern file");
                command.patternFile = optarg;
                break;
            case 'i':
                command.ignoreCase = true;
                break;
            case kMultiline:
                command.multiline = true;
                break;
            case 'm':
                // The smallest limit wins in any order: -m 5 with -1 gives 1, and -m 0 with -1
                // stays 0.
                command.maxCount =
                    std::min(command.maxCount,
                             WholeNumber(optarg, 0, written + " needs a whole number of matches"));
                break;
            case '1':
                command.maxCount = std::min<std::uint64_t>(command.maxCount, 1);
                break;
            case kMaxWork:
                maxWork = optarg;
                break;
            case 'c':
            case 'o':
            case 'l':
            case 'q':
            case kJson:
            case kJsonLines:
                modes.push_back(written);
                break;
            case 'r':
                modes.push_back(written);
                replacement = optarg;
                break;
            case 'n':
                command.lineNumbers = true;
                break;
            case 'H':
                command.withFileName = true;
                break;
            case 'I':
                // -H and -I set the same field, so the later one counts.
                command.withFileName = false;
                break;
            case kColor: {
                const std::string when = optarg;
                if (when == "auto")
                    command.color = ColorChoice::Auto;
                else if (when == "always")
                    command.color = ColorChoice::Always;
                else if (when == "never")
                    command.color = ColorChoice::Never;
                else
                    throw UsageError(written + " needs auto, always or never");
                break;
            }
            case kHidden:
                command.hidden = true;
                break;
            case 'a':
                command.binaryAsText = true;
                break;
            case 'h':
                help = true;
                break;
            case kVersion:
                version = true;
                break;
            case ':':
                // Thrown inside the loop, so a missing value is reported ahead of unknown options
                // already collected and even when --help was given.
                throw UsageError(OptionAsWritten(argv.data(), lastIndex, optopt) +
                                 " needs a value");
            default:  // '?': unknown, or a long one written ambiguously or with a stray value
                unknown.push_back(OptionAsWritten(argv.data(), lastIndex, optopt));
        }
    }
    // Checked before --help, so a command line with an unknown option is an error even if it also
    // asks for help.
    if (!unknown.empty()) {
        std::string list;
        for (const std::string& name : unknown) list += (list.empty() ? "" : " ") + name;
        throw UsageError((unknown.size() == 1 ? "unknown option " : "unknown options ") + list);
    }
    // By default getopt_long has moved the options to the front by now, which leaves the operands
    // from optind on. The last element is the null pointer, which must not be made into a string.
    std::vector<std::string> operands(argv.begin() + optind, argv.end() - 1);
    if (help) {
        command.textToPrint = kHelp;
        return command;
    }
    if (version) {
        command.textToPrint = VersionText();
        return command;
    }
    // From here on there is at most one mode, which the choices below rely on.
    if (modes.size() > 1) throw UsageError(modes[0] + " and " + modes[1] + " exclude each other");

    const std::string mode = modes.empty() ? "" : modes[0];
    if (mode == "--jsonl") {
        // Counts the raw arguments, so switches such as -i are refused along with operands.
        if (args.size() != 1)
            throw UsageError("--jsonl takes no other argument: each request carries its own");
        command.mode = OutputMode::JsonLines;
        return command;
    }
    // `mode` keeps the spelling used on the command line for the message above, so both forms have
    // to be compared.
    const auto is = [&](char shortName, const char* longName) {
        return mode == std::string("-") + shortName || mode == longName;
    };
    // Asks whether a replacement was given, not whether it has text: -r "" selects Replace and
    // deletes the matches.
    command.mode = is('c', "--count")                ? OutputMode::Count
                   : is('o', "--only-matching")      ? OutputMode::OnlyMatching
                   : is('l', "--files-with-matches") ? OutputMode::FilesWithMatches
                   : is('q', "--quiet")              ? OutputMode::Quiet
                   : mode == "--json"                ? OutputMode::Json
                   : replacement                     ? OutputMode::Replace
                                                     : OutputMode::Lines;
    if (replacement) command.replacement = Utf16Argument(*replacement, "the replacement");
    if (maxWork)
        command.maxWork = WholeNumber(
            *maxWork, 1, "--max-work needs a whole number of steps from 1 to 18446744073709551615");

    std::size_t firstFile = 0;
    if (!patterns.empty() && command.patternFile)
        throw UsageError("-e and -f exclude each other: give the pattern one way");
    // With -e or -f no operand is taken as the pattern, so `firstFile` stays 0 and all operands
    // are files. Otherwise the first one is the pattern and the files start at 1.
    if (!patterns.empty()) {
        command.pattern = JoinPatterns(patterns);
    } else if (!command.patternFile) {
        if (operands.empty()) throw UsageError("missing PATTERN");
        command.pattern = Utf16Argument(operands[0], "the pattern");
        firstFile = 1;
    }
    command.files.assign(operands.begin() + std::ptrdiff_t(firstFile), operands.end());
    if (command.files.empty()) {
        // True only for a "." filled in here, so it can be told apart from one the user typed.
        command.filesImplicit = stdinIsTerminal;
        command.files.push_back(stdinIsTerminal ? "." : "-");
    }
    return command;
}

std::u16string ReadPatternFile(const std::string& path) {
    std::string bytes = ReadBytes(path);
    // "\r\n" has to be tested first, or the '\n' branch would leave the carriage return in the
    // pattern. One break at most is removed: "a\n\n" becomes "a\n", which still requires a line
    // feed in the subject.
    if (bytes.ends_with("\r\n"))
        bytes.resize(bytes.size() - 2);
    else if (bytes.ends_with('\n'))
        bytes.pop_back();
    return DecodeUtf8(bytes, path, "pattern file");
}

}  // namespace vantello::tools
