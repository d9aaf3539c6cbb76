#include "tools/match/command_line.h"

#include <cstddef>

#include "platform/com/utf8.h"

namespace vantello::tools {
namespace {

std::u16string Utf16Argument(const std::string& arg, const char* what) {
    std::optional<std::u16string> text = com::FromUtf8(arg);
    if (!text) throw UsageError(std::string(what) + " is not valid UTF-8");
    return std::move(*text);
}

}  // namespace

MatchCommand ParseCommandLine(const std::vector<std::string>& args) {
    MatchCommand command;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--jsonl") {
            command.jsonl = true;
        } else if (arg == "-i") {
            command.ignoreCase = true;
        } else if (arg == "-m") {
            command.multiline = true;
        } else if (arg == "-1") {
            command.firstOnly = true;
        } else if (arg == "-r") {
            if (++i == args.size()) throw UsageError("-r needs a replacement text");
            command.replacement = Utf16Argument(args[i], "the replacement");
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (command.jsonl) {
        if (!operands.empty() || command.ignoreCase || command.multiline || command.firstOnly ||
            command.replacement)
            throw UsageError("--jsonl takes no other argument: each request carries its own");
        return command;
    }
    if (operands.empty()) throw UsageError("missing PATTERN");
    if (operands.size() > 2) throw UsageError("too many arguments");
    command.pattern = Utf16Argument(operands[0], "the pattern");
    if (operands.size() == 2) command.file = operands[1];
    return command;
}

}  // namespace vantello::tools
