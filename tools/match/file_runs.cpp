#include "tools/match/file_runs.h"

#include <new>
#include <optional>
#include <string>

#include "platform/com/exceptions.h"
#include "tools/match/caret.h"
#include "tools/match/json_writer.h"
#include "tools/match/pattern_search.h"
#include "tools/match/shown_message.h"
#include "tools/match/subject_input.h"

namespace vantello::tools {
namespace {

constexpr std::string_view kSubIndent = "          ";  // ten blanks, as in the window's list

void WriteDecimal(Output& out, std::size_t value) {
    out.Write(std::to_string(value));
}

std::u16string_view Part(std::u16string_view subject, MatchSlots slots, std::size_t k) {
    return subject.substr(std::size_t(slots[2 * k]), std::size_t(slots[2 * k + 1] - slots[2 * k]));
}

// -o: the value on one line; line breaks and the backslash escaped so that it can be read back.
void WriteEscapedValue(Output& out, std::u16string_view value) {
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c != u'\n' && c != u'\r' && c != u'\\') continue;
        out.WriteUtf16(value.substr(plainFrom, i - plainFrom));
        out.Write(c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : "\\\\");
        plainFrom = i + 1;
    }
    out.WriteUtf16(value.substr(plainFrom));
}

class FileRunner {
  public:
    FileRunner(const MatchCommand& command, const PatternSearch& search, Output& out,
               std::ostream& errors)
        : command_(command), search_(search), out_(out), errors_(errors) {}

    // Searches every file; returns the exit status.
    int Run() {
        if (command_.mode == OutputMode::Json) out_.Write("{\"files\":[");
        for (std::size_t i = 0; i < command_.files.size(); ++i) {
            if (command_.mode == OutputMode::Json && i > 0) out_.Write(',');
            RunFile(command_.files[i]);
        }
        if (command_.mode == OutputMode::Json) out_.Write("]}\n");
        if (failed_) return kExitError;
        return matched_ ? kExitMatch : kExitNoMatch;
    }

  private:
    void RunFile(const std::string& name) {
        // The name as a line prefix: only when there are several files, as grep does.
        prefix_ = command_.files.size() > 1 ? (name == "-" ? "(standard input)" : name) + ":"
                                            : std::string();
        if (command_.mode == OutputMode::Json) {
            out_.Write("{\"file\":");
            json::WriteUtf8String(out_, name);
        }
        std::u16string subject;
        try {
            subject = ReadSubject(name);
        } catch (const InputError& error) {
            return FileFailed(error.what());
        } catch (const std::bad_alloc&) {
            return FileFailed((name == "-" ? "standard input" : name) +
                              ": Out of Memory (the file does not fit in memory)");
        }
        try {
            switch (command_.mode) {
                case OutputMode::Lines:
                    return WriteLines(subject);
                case OutputMode::Count:
                    return WriteCount(subject);
                case OutputMode::OnlyMatching:
                    return WriteValues(subject);
                case OutputMode::Json:
                    return WriteJson(subject);
                case OutputMode::Replace:
                    return WriteReplaced(subject);
                case OutputMode::JsonLines:
                    break;
            }
        } catch (const EngineFailure& failure) {
            SearchFailed(failure.HResult(), failure.what());
        } catch (const std::bad_alloc&) {
            SearchFailed(com::MakeControlError(7), "Out of Memory");
        }
    }

    void FileFailed(const std::string& message) {
        failed_ = true;
        if (command_.mode == OutputMode::Json) {
            out_.Write(",\"error\":{\"code\":null,\"hresult\":null,\"message\":");
            json::WriteUtf8String(out_, message);
            out_.Write(",\"offset\":null}}");
        }
        out_.Flush();
        errors_ << "vantello-match: " << message << std::endl;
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
        errors_ << prefix_ << AsShown(message) << std::endl;
    }

    std::size_t Search(std::u16string_view subject, const PatternSearch::OnMatch& onMatch) {
        const std::size_t count = search_.ForEachMatch(subject, !command_.firstOnly, onMatch);
        if (count > 0) matched_ = true;
        return count;
    }

    void WriteLines(std::u16string_view subject) {
        std::size_t number = 0;
        const std::size_t count = Search(subject, [&](MatchSlots slots) {
            out_.Write(prefix_);
            out_.Write('[');
            WriteDecimal(out_, number++);
            out_.Write("] ");
            out_.WriteUtf16(Part(subject, slots, 0));
            out_.Write('\n');
            for (std::size_t k = 1; 2 * k < slots.size(); ++k) {
                out_.Write(prefix_);
                out_.Write(kSubIndent);
                out_.Write('[');
                WriteDecimal(out_, k - 1);
                out_.Write("] ");
                if (slots[2 * k] >= 0) out_.WriteUtf16(Part(subject, slots, k));
                out_.Write('\n');
            }
            return true;
        });
        if (count == 0) {
            out_.Write(prefix_);
            out_.Write("-- rien --\n");
        }
    }

    void WriteCount(std::u16string_view subject) {
        const std::size_t count = Search(subject, [](MatchSlots) { return true; });
        out_.Write(prefix_);
        WriteDecimal(out_, count);
        out_.Write('\n');
    }

    void WriteValues(std::u16string_view subject) {
        Search(subject, [&](MatchSlots slots) {
            out_.Write(prefix_);
            WriteEscapedValue(out_, Part(subject, slots, 0));
            out_.Write('\n');
            return true;
        });
    }

    void WriteJson(std::u16string_view subject) {
        jsonOpened_ = false;
        Search(subject, [&](MatchSlots slots) {
            out_.Write(jsonOpened_ ? "," : ",\"matches\":[");
            jsonOpened_ = true;
            json::WriteMatch(out_, subject, slots);
            return true;
        });
        out_.Write(jsonOpened_ ? "]}" : ",\"matches\":[]}");
    }

    // The replaced text, whether or not anything matched (then it is the subject).
    void WriteReplaced(std::u16string_view subject) {
        const PatternSearch::Replaced replaced =
            search_.Replace(subject, command_.replacement, !command_.firstOnly);
        if (replaced.matched) matched_ = true;
        out_.WriteUtf16(replaced.text);
    }

    const MatchCommand& command_;
    const PatternSearch& search_;
    Output& out_;
    std::ostream& errors_;
    std::string prefix_;
    bool matched_ = false, failed_ = false, jsonOpened_ = false;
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

int RunOnFiles(const MatchCommand& command, Output& out, std::ostream& errors) {
    std::optional<PatternSearch> search;
    try {
        search.emplace(command.pattern, command.ignoreCase, command.multiline, command.maxWork);
    } catch (const EngineFailure& failure) {
        return PatternFailed(command, failure, out, errors);
    }
    return FileRunner(command, *search, out, errors).Run();
}

}  // namespace vantello::tools
