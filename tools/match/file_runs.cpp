#include "tools/match/file_runs.h"

#include <new>
#include <optional>
#include <string>

#include "platform/com/exceptions.h"
#include "tools/match/caret.h"
#include "tools/match/file_walk.h"
#include "tools/match/json_writer.h"
#include "tools/match/pattern_search.h"
#include "tools/match/shown_message.h"
#include "tools/match/subject_input.h"

namespace vantello::tools {
namespace {

constexpr std::string_view kSubIndent = "          ";  // ten blanks, as in the window's list
constexpr std::string_view kBinaryMatches = "binary file matches\n";
// ripgrep's colours: names magenta, line numbers green, matches bold red.
constexpr std::string_view kNameColor = "\x1b[35m", kLineColor = "\x1b[32m",
                           kMatchColor = "\x1b[1;31m", kReset = "\x1b[0m";

void WriteDecimal(Output& out, std::uint64_t value) {
    out.Write(std::to_string(value));
}

std::u16string_view Part(std::u16string_view subject, MatchSlots slots, std::size_t k) {
    return subject.substr(std::size_t(slots[2 * k]), std::size_t(slots[2 * k + 1] - slots[2 * k]));
}

// Text as it is, except that a NUL (only in a file searched with -a) is never written raw:
// it is shown as U+2400, the symbol for NUL.
void WriteText(Output& out, std::u16string_view text) {
    for (std::size_t nul; (nul = text.find(u'\0')) != std::u16string_view::npos;) {
        out.WriteUtf16(text.substr(0, nul));
        out.Write("\xE2\x90\x80");
        text.remove_prefix(nul + 1);
    }
    out.WriteUtf16(text);
}

// -o: the value on one line; line breaks, NUL and the backslash escaped so that it can be
// read back.
void WriteEscapedValue(Output& out, std::u16string_view value) {
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c != u'\n' && c != u'\r' && c != u'\\' && c != u'\0') continue;
        out.WriteUtf16(value.substr(plainFrom, i - plainFrom));
        out.Write(c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : c == u'\0' ? "\\0" : "\\\\");
        plainFrom = i + 1;
    }
    out.WriteUtf16(value.substr(plainFrom));
}

// -n: the line and column (1-based, the column in bytes of UTF-8, as ripgrep counts it) of
// positions handed over in increasing order, so that the subject is walked once in all.
class PositionTracker {
  public:
    explicit PositionTracker(std::u16string_view subject) : subject_(subject) {}
    void AdvanceTo(std::size_t position) {
        for (; at_ < position; ++at_) {
            const char16_t c = subject_[at_];
            if (c == u'\n') {
                ++line_;
                column_ = 1;
            } else {
                // A surrogate pair is four bytes, two per unit.
                column_ += c < 0x80 ? 1 : c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3;
            }
        }
    }
    std::uint64_t Line() const { return line_; }
    std::uint64_t Column() const { return column_; }

  private:
    std::u16string_view subject_;
    std::size_t at_ = 0;
    std::uint64_t line_ = 1, column_ = 1;
};

class FileRunner {
  public:
    FileRunner(const MatchCommand& command, const PatternSearch& search, Output& out,
               std::ostream& errors, bool colored)
        : command_(command), search_(search), out_(out), errors_(errors), colored_(colored) {}

    // Searches every file; returns the exit status.
    int Run() {
        bool anyDirectory = false;
        for (const std::string& name : command_.files)
            if (name != "-" && IsDirectory(name)) anyDirectory = true;
        showNames_ = command_.withFileName.value_or(command_.files.size() > 1 || anyDirectory);
        const BinaryRule explicitRule =
            command_.binaryAsText ? BinaryRule::Text : BinaryRule::Report;
        const BinaryRule walkedRule = command_.binaryAsText ? BinaryRule::Text : BinaryRule::Skip;

        if (command_.mode == OutputMode::Json) out_.Write("{\"files\":[");
        for (const std::string& name : command_.files) {
            if (name != "-" && IsDirectory(name)) {
                WalkDirectory(
                    name, !command_.filesImplicit, command_.hidden,
                    [&](const WalkedFile& file) {
                        if (!Done()) RunFile(file.path, file.shownName, walkedRule);
                    },
                    [&](const std::string& message) { ReportFailure(message); });
            } else {
                RunFile(name, name == "-" ? "(standard input)" : name, explicitRule);
            }
            if (Done()) break;
        }
        if (command_.mode == OutputMode::Json) out_.Write("]}\n");
        if (Done()) return kExitMatch;  // -q: a match is the answer, whatever failed before
        if (failed_) return kExitError;
        return matched_ ? kExitMatch : kExitNoMatch;
    }

  private:
    // -q has its answer at the first match.
    bool Done() const { return command_.mode == OutputMode::Quiet && matched_; }

    void RunFile(const std::string& path, const std::string& shownName, BinaryRule rule) {
        shownName_ = shownName;
        Subject subject;
        try {
            subject = ReadSubject(path, rule);
        } catch (const InputError& error) {
            return FileFailed(error.what());
        } catch (const std::bad_alloc&) {
            return FileFailed(ShownInputName(path) +
                              ": Out of Memory (the file does not fit in memory)");
        }
        if (subject.binary && rule == BinaryRule::Skip) return;
        binary_ = subject.binary;
        positions_.emplace(subject.text);
        if (command_.mode == OutputMode::Json) {
            OpenJsonFile();
            if (binary_) out_.Write(",\"binary\":true");
        }
        try {
            switch (command_.mode) {
                case OutputMode::Lines:
                    return binary_ ? WriteBinaryMatches(subject.text) : WriteLines(subject.text);
                case OutputMode::Count:
                    return WriteCount(subject.text);
                case OutputMode::OnlyMatching:
                    return binary_ ? WriteBinaryMatches(subject.text) : WriteValues(subject.text);
                case OutputMode::FilesWithMatches:
                    return WriteNameIfMatched(subject.text);
                case OutputMode::Quiet:
                    Search(subject.text, 1, [](MatchSlots) { return true; });
                    return;
                case OutputMode::Json:
                    return WriteJson(subject.text);
                case OutputMode::Replace:
                    return binary_ ? WriteBinaryMatches(subject.text) : WriteReplaced(subject.text);
                case OutputMode::JsonLines:
                    break;
            }
        } catch (const EngineFailure& failure) {
            SearchFailed(failure.HResult(), failure.what());
        } catch (const std::bad_alloc&) {
            SearchFailed(com::MakeControlError(7), "Out of Memory");
        }
    }

    void OpenJsonFile() {
        if (jsonFiles_++ > 0) out_.Write(',');
        out_.Write("{\"file\":");
        json::WriteUtf8String(out_, shownName_ == "(standard input)" ? "-" : shownName_);
    }

    void ReportFailure(const std::string& message) {
        failed_ = true;
        out_.Flush();
        errors_ << "vantello-match: " << message << std::endl;
    }

    void FileFailed(const std::string& message) {
        if (command_.mode == OutputMode::Json) {
            OpenJsonFile();
            out_.Write(",\"error\":{\"code\":null,\"hresult\":null,\"message\":");
            json::WriteUtf8String(out_, message);
            out_.Write(",\"offset\":null}}");
        }
        ReportFailure(message);
    }

    // The search stopped part way: what was written stays, the failure is told as the window
    // tells it.
    void SearchFailed(com::HRESULT hr, const std::string& message) {
        failed_ = true;
        if (command_.mode == OutputMode::Json) {
            out_.Write(jsonOpened_ ? "],\"error\":{" : ",\"error\":{");
            json::WriteErrorMembers(out_, hr, message, std::nullopt, true);
            out_.Write("}}");
        }
        out_.Flush();
        errors_ << (showNames_ ? shownName_ + ":" : std::string()) << AsShown(message) << std::endl;
    }

    std::size_t Search(std::u16string_view subject, std::uint64_t maxMatches,
                       const PatternSearch::OnMatch& onMatch) {
        const std::size_t count = search_.ForEachMatch(subject, maxMatches, onMatch);
        if (count > 0) matched_ = true;
        return count;
    }

    void WriteColored(std::string_view color, std::string_view text) {
        if (colored_) out_.Write(color);
        out_.Write(text);
        if (colored_) out_.Write(kReset);
    }

    void WriteName() {
        if (!showNames_) return;
        WriteColored(kNameColor, shownName_);
        out_.Write(':');
    }

    // The start of each line written for a match: the name, then with -n its line and column.
    void WriteMatchPrefix(std::size_t matchStart) {
        if (!showNames_ && !command_.lineNumbers) return;
        WriteName();
        if (!command_.lineNumbers) return;
        positions_->AdvanceTo(matchStart);
        WriteColored(kLineColor, std::to_string(positions_->Line()));
        out_.Write(':');
        WriteColored(kLineColor, std::to_string(positions_->Column()));
        out_.Write(':');
    }

    // Only a file read with -a can hold a NUL (in the others it makes the file binary, whose
    // matches are not printed): the others' text goes out without the look for one.
    void WriteSubjectText(std::u16string_view text) {
        if (command_.binaryAsText)
            WriteText(out_, text);
        else
            out_.WriteUtf16(text);
    }

    void WriteMatchValue(std::u16string_view value) {
        if (colored_ && !value.empty()) out_.Write(kMatchColor);
        WriteSubjectText(value);
        if (colored_ && !value.empty()) out_.Write(kReset);
    }

    void WriteLines(std::u16string_view subject) {
        std::size_t number = 0;
        const std::size_t count = Search(subject, command_.maxCount, [&](MatchSlots slots) {
            WriteMatchPrefix(std::size_t(slots[0]));
            out_.Write('[');
            WriteDecimal(out_, number++);
            out_.Write("] ");
            WriteMatchValue(Part(subject, slots, 0));
            out_.Write('\n');
            for (std::size_t k = 1; 2 * k < slots.size(); ++k) {
                WriteMatchPrefix(std::size_t(slots[0]));
                out_.Write(kSubIndent);
                out_.Write('[');
                WriteDecimal(out_, k - 1);
                out_.Write("] ");
                if (slots[2 * k] >= 0) WriteSubjectText(Part(subject, slots, k));
                out_.Write('\n');
            }
            return true;
        });
        if (count == 0) {
            WriteName();
            out_.Write("-- rien --\n");
        }
    }

    // A binary file's matches are not printed (they would carry its NUL bytes): one line says
    // that it matches.
    void WriteBinaryMatches(std::u16string_view subject) {
        if (Search(subject, std::min<std::uint64_t>(command_.maxCount, 1),
                   [](MatchSlots) { return true; }) == 0)
            return;
        WriteName();
        out_.Write(kBinaryMatches);
    }

    void WriteCount(std::u16string_view subject) {
        const std::size_t count =
            Search(subject, command_.maxCount, [](MatchSlots) { return true; });
        WriteName();
        WriteDecimal(out_, count);
        out_.Write('\n');
    }

    void WriteValues(std::u16string_view subject) {
        Search(subject, command_.maxCount, [&](MatchSlots slots) {
            WriteMatchPrefix(std::size_t(slots[0]));
            if (colored_) out_.Write(kMatchColor);
            WriteEscapedValue(out_, Part(subject, slots, 0));
            if (colored_) out_.Write(kReset);
            out_.Write('\n');
            return true;
        });
    }

    // -l: the name alone, shown whether or not names are shown elsewhere.
    void WriteNameIfMatched(std::u16string_view subject) {
        if (Search(subject, std::min<std::uint64_t>(command_.maxCount, 1),
                   [](MatchSlots) { return true; }) == 0)
            return;
        WriteColored(kNameColor, shownName_);
        out_.Write('\n');
    }

    void WriteJson(std::u16string_view subject) {
        jsonOpened_ = false;
        Search(subject, command_.maxCount, [&](MatchSlots slots) {
            out_.Write(jsonOpened_ ? "," : ",\"matches\":[");
            jsonOpened_ = true;
            json::WriteMatch(out_, subject, slots);
            return true;
        });
        out_.Write(jsonOpened_ ? "]}" : ",\"matches\":[]}");
    }

    // The replaced text, whether or not anything matched (then it is the subject), written in
    // pieces as it is made.
    void WriteReplaced(std::u16string_view subject) {
        const std::size_t count =
            search_.ReplaceInto(subject, command_.replacement, command_.maxCount,
                                [&](std::u16string_view piece) { WriteSubjectText(piece); });
        if (count > 0) matched_ = true;
    }

    const MatchCommand& command_;
    const PatternSearch& search_;
    Output& out_;
    std::ostream& errors_;
    bool colored_;
    bool showNames_ = false;
    std::string shownName_;
    std::optional<PositionTracker> positions_;
    std::size_t jsonFiles_ = 0;
    bool matched_ = false, failed_ = false, jsonOpened_ = false, binary_ = false;
};

// The pattern error: for --json as the run's one document, and always on stderr as the window's
// error box words it, with the pattern and a caret under the fault.
int PatternFailed(const MatchCommand& command, const EngineFailure& failure, Output& out,
                  std::ostream& errors) {
    const std::optional<std::size_t> offset = failure.Offset() == EngineFailure::kNoOffset
                                                  ? std::nullopt
                                                  : std::optional(failure.Offset());
    if (command.mode == OutputMode::Json) {
        out.Write("{\"error\":{");
        json::WriteErrorMembers(out, failure.HResult(), failure.what(), offset, true);
        out.Write("}}\n");
        out.Flush();
    }
    errors << AsShown(failure.what()) << '\n';
    if (offset) errors << PatternWithCaret(command.pattern, *offset);
    errors.flush();
    return kExitError;
}

}  // namespace

int RunOnFiles(const MatchCommand& command, Output& out, std::ostream& errors, bool colored) {
    std::optional<PatternSearch> search;
    try {
        search.emplace(command.pattern, command.ignoreCase, command.multiline, command.maxWork);
    } catch (const EngineFailure& failure) {
        return PatternFailed(command, failure, out, errors);
    }
    return FileRunner(command, *search, out, errors, colored).Run();
}

}  // namespace vantello::tools
