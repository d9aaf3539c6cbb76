/*
 * Answers requests from standard input one at a time, each with one line that is flushed before
 * the next is read. A line is parsed into a Request, and its operation and work bound choose
 * between the pattern search and the regex layer. Failures of a request come back as exceptions
 * and are turned into an error answer in one place, so the loop goes on. Failures of the output
 * pass through and end it.
 */
#include "tools/match/jsonl_server.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "platform/com/exceptions.h"
#include "platform/com/hresult.h"
#include "regex_layer/regex.h"
#include "regex_layer/regex_exception.h"
#include "tools/match/json_writer.h"
#include "tools/match/jsonl_request.h"
#include "tools/match/line_reader.h"
#include "tools/match/pattern_search.h"
#include "tools/match/regex_options.h"

namespace vantello::tools {
namespace {

constexpr com::HRESULT kTypeMismatch = com::MakeHResult(0x80020005);  // DISP_E_TYPEMISMATCH
constexpr int kOutOfMemory = 7;

void WriteErrorAnswer(Output& out, com::HRESULT hr, std::string_view message) {
    out.Write("{\"error\":{");
    json::WriteErrorMembers(out, hr, message, std::nullopt, false);
    out.Write("}}");
}

std::uint64_t MaxMatches(const Request& request) {
    // All bits set is the largest count, in effect no limit; 1 stops after the first match.
    return request.global ? ~std::uint64_t(0) : 1;
}

// The matches as they are found. The answer's opening is written with the first match, so that
// a search failing before any match answers with the error alone.
void WriteExecuteAnswer(Output& out, const Request& request) {
    // Built outside the try block: a failure here comes before any output and is answered by
    // AnswerRequest.
    const PatternSearch search(request.pattern, request.ignoreCase, request.multiline,
                               request.maxWork);
    bool opened = false;
    try {
        search.ForEachMatch(request.subject, MaxMatches(request), [&](MatchSlots slots) {
            out.Write(opened ? "," : "{\"matches\":[");
            opened = true;
            json::WriteMatch(out, request.subject, slots);
            return true;
        });
    } catch (const EngineFailure& failure) {
        // Nothing has been written yet, so the caller can still answer with a plain error object.
        // After the first match the array is already out and can only be closed, with the error
        // added beside it.
        if (!opened) throw;
        out.Write("],\"error\":{");
        json::WriteErrorMembers(out, failure.HResult(), failure.what(), std::nullopt, false);
        out.Write("}}");
        return;
    }
    out.Write(opened ? "]}" : "{\"matches\":[]}");
}

// "test" and "replace" with their own work bound, which the regex layer does not take.
void WriteBoundedAnswer(Output& out, const Request& request) {
    const PatternSearch search(request.pattern, request.ignoreCase, request.multiline,
                               request.maxWork);
    // One match settles the question, so the limit is 1 and the slots are ignored.
    if (request.op == Operation::Test) {
        const bool found =
            search.ForEachMatch(request.subject, 1, [](MatchSlots) { return true; }) > 0;
        out.Write(found ? "{\"test\":true}" : "{\"test\":false}");
        return;
    }
    // Collected whole before anything is written, so that a search stopped by its bound halfway
    // leaves no partial result in front of the error answer.
    std::u16string result;
    search.ReplaceInto(request.subject, request.replacement, MaxMatches(request),
                       [&](std::u16string_view piece) { result += piece; });
    out.Write("{\"result\":");
    json::WriteString(out, result);
    out.Write('}');
}

void WriteAnswer(Output& out, const Request& request) {
    if (request.op == Operation::Execute) return WriteExecuteAnswer(out, request);
    // "execute" has already been handled with or without a bound, so this choice concerns only
    // "test" and "replace".
    if (request.maxWork) return WriteBoundedAnswer(out, request);
    const auto regex = VBScriptRegex::Regex::Create(
        request.pattern, RegexOptions(request.ignoreCase, request.multiline));
    if (request.op == Operation::Test) {
        const bool found = regex->Test(request.subject);
        out.Write(found ? "{\"test\":true}" : "{\"test\":false}");
        return;
    }
    const std::u16string result = request.global
                                      ? regex->ReplaceAll(request.subject, request.replacement)
                                      : regex->Replace(request.subject, request.replacement);
    out.Write("{\"result\":");
    json::WriteString(out, result);
    out.Write('}');
}

void AnswerRequest(std::string line, Output& out) {
    try {
        // The parsed request is a temporary that lives until WriteAnswer returns, so the
        // references to it and the views into its subject hold during the search.
        WriteAnswer(out, ParseRequest(std::move(line)));
    } catch (const MalformedRequest& error) {
        WriteErrorAnswer(out, com::E_INVALIDARG, error.what());
    } catch (const EngineFailure& failure) {
        WriteErrorAnswer(out, failure.HResult(), failure.what());
    } catch (const VBScriptRegex::ERegexException& error) {
        WriteErrorAnswer(out, error.ErrorCode(), error.Message());
    } catch (const com::EOleSysError& error) {
        WriteErrorAnswer(out, error.ErrorCode(), error.Message());
    } catch (const com::EVariantTypeCastError& error) {
        WriteErrorAnswer(out, kTypeMismatch, error.Message());
    } catch (const com::EIntfCastError& error) {
        WriteErrorAnswer(out, com::E_NOINTERFACE, error.Message());
    } catch (const std::bad_alloc&) {
        WriteErrorAnswer(out, com::MakeControlError(kOutOfMemory), "Out of Memory");
    } catch (const std::length_error&) {
        // A string asked to grow past its maximum size throws this instead of bad_alloc; both mean
        // that the request does not fit. They stand before the std::exception handler, which would
        // otherwise answer them as E_FAIL.
        WriteErrorAnswer(out, com::MakeControlError(kOutOfMemory), "Out of Memory");
    } catch (const WriteError&) {
        // Once the output has failed no error answer can be delivered either, so this and
        // OutputClosed leave to the caller and stop the serving loop.
        throw;
    } catch (const OutputClosed&) {
        throw;
    } catch (const std::exception& error) {
        WriteErrorAnswer(out, com::E_FAIL, error.what());
    }
}

bool IsBlank(const std::string& line) {
    // An empty line counts as blank too, and so does a lone "\r" left from a CRLF line end.
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

}  // namespace

void ServeJsonLines(Output& out) {
    sys::InputFile input(std::nullopt);
    LineReader reader(input);
    for (;;) {
        // Declared inside the loop so that one request's text is not kept while the next is read.
        std::optional<std::string> line;
        try {
            line = reader.Next();
        } catch (const LineTooLarge&) {
            // The line was read to its end and dropped: it is answered, and the stream goes on.
            WriteErrorAnswer(out, com::MakeControlError(kOutOfMemory), "Out of Memory");
            out.Write('\n');
            out.Flush();
            continue;
        }
        if (!line) return;
        if (IsBlank(*line))
            WriteErrorAnswer(out, com::E_INVALIDARG, "malformed request: the line is blank");
        else
            AnswerRequest(std::move(*line), out);
        // The only line break of an answer: those inside strings are written as escapes, so one
        // line is one answer.
        out.Write('\n');
        out.Flush();  // a client may wait for each answer
    }
}

}  // namespace vantello::tools
