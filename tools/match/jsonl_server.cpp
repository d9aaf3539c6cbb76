#include "tools/match/jsonl_server.h"

#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/com/exceptions.h"
#include "platform/com/hresult.h"
#include "platform/com/utf8.h"
#include "platform/com/variant.h"
#include "regex_layer/regex.h"
#include "regex_layer/regex_exception.h"
#include "tools/match/json_utf16.h"
#include "tools/match/regex_options.h"

namespace vantello::tools {
namespace {

using Json = nlohmann::ordered_json;  // answers keep the documented order of their fields

// The status codes of failures that are not the engine's.
constexpr com::HRESULT kTypeMismatch = com::MakeHResult(0x80020005);  // DISP_E_TYPEMISMATCH

class MalformedRequest : public std::runtime_error {
  public:
    explicit MalformedRequest(const std::string& why)
        : std::runtime_error("malformed request: " + why) {}
};

enum class Operation { Execute, Test, Replace };

struct Request {
    std::u16string pattern, subject, replacement;
    bool ignoreCase = false, multiline = false, global = true, hasReplacement = false;
    Operation op = Operation::Execute;
};

std::u16string TextField(const Json& value, const std::string& name) {
    if (!value.is_string()) throw MalformedRequest("\"" + name + "\" must be a string");
    std::optional<std::u16string> text = UnmarkedUtf16(value.get_ref<const std::string&>());
    if (!text) throw MalformedRequest("\"" + name + "\" is not valid text");
    return std::move(*text);
}

bool BoolField(const Json& value, const std::string& name) {
    if (!value.is_boolean()) throw MalformedRequest("\"" + name + "\" must be true or false");
    return value.get<bool>();
}

// nlohmann's message without its "[json.exception...] " tag and the echo of the text read.
std::string ParseProblem(const nlohmann::json::parse_error& error) {
    std::string what = error.what();
    if (const auto tagEnd = what.find("] "); tagEnd != std::string::npos) what.erase(0, tagEnd + 2);
    if (const auto echo = what.find("; last read"); echo != std::string::npos) what.erase(echo);
    return what;
}

Request ParseRequest(std::string_view line) {
    Json json;
    try {
        json = Json::parse(ProtectLoneSurrogates(line));
    } catch (const nlohmann::json::parse_error& error) {
        throw MalformedRequest("not valid JSON: " + ParseProblem(error));
    }
    if (!json.is_object()) throw MalformedRequest("a request must be a JSON object");
    Request request;
    bool hasPattern = false, hasSubject = false;
    for (const auto& [key, value] : json.items()) {
        if (key == "pattern") {
            request.pattern = TextField(value, key);
            hasPattern = true;
        } else if (key == "subject") {
            request.subject = TextField(value, key);
            hasSubject = true;
        } else if (key == "replacement") {
            request.replacement = TextField(value, key);
            request.hasReplacement = true;
        } else if (key == "ignoreCase") {
            request.ignoreCase = BoolField(value, key);
        } else if (key == "multiline") {
            request.multiline = BoolField(value, key);
        } else if (key == "global") {
            request.global = BoolField(value, key);
        } else if (key == "op") {
            const std::u16string op = TextField(value, key);
            if (op == u"execute")
                request.op = Operation::Execute;
            else if (op == u"test")
                request.op = Operation::Test;
            else if (op == u"replace")
                request.op = Operation::Replace;
            else
                throw MalformedRequest("\"op\" must be \"execute\", \"test\" or \"replace\"");
        } else {
            throw MalformedRequest("unknown field \"" + key + "\"");
        }
    }
    if (!hasPattern) throw MalformedRequest("\"pattern\" is missing");
    if (!hasSubject) throw MalformedRequest("\"subject\" is missing");
    if (request.op == Operation::Replace && !request.hasReplacement)
        throw MalformedRequest("\"replacement\" is missing for \"replace\"");
    return request;
}

Json JsonText(std::u16string_view text) {
    return MarkedUtf8(text);
}

// A UTF-8 message (no lone surrogates) as a JSON string value.
Json JsonMessage(const std::string& message) {
    const std::optional<std::u16string> text = com::FromUtf8(message);
    return text ? JsonText(*text) : Json(message);
}

Json ExecuteAnswer(VBScriptRegex::IRegex& regex, const Request& request) {
    const auto matches =
        request.global ? regex.ExecuteAll(request.subject) : regex.Execute(request.subject);
    Json list = Json::array();
    const std::int32_t count = matches->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const auto match = matches->GetItem(i);
        const auto subMatches = match->GetSubMatches();
        Json groups = Json::array();
        const std::int32_t groupCount = subMatches->GetCount();
        for (std::int32_t j = 0; j < groupCount; ++j) {
            const com::Variant group = subMatches->GetItem(j);
            // Empty: the group took no part. Anything else is converted as the window would
            // (Null cannot become text and fails the request).
            groups.push_back(group.vt() == com::VT_EMPTY ? Json(nullptr)
                                                         : JsonText(group.ToText()));
        }
        Json entry;
        entry["index"] = match->GetFirstIndex();
        entry["length"] = match->GetLength();
        entry["value"] = JsonText(match->GetValue());
        entry["submatches"] = std::move(groups);
        list.push_back(std::move(entry));
    }
    return Json{{"matches", std::move(list)}};
}

Json Answer(const Request& request) {
    const auto regex = VBScriptRegex::Regex::Create(
        request.pattern, RegexOptions(request.ignoreCase, request.multiline));
    switch (request.op) {
        case Operation::Test:
            return Json{{"test", regex->Test(request.subject)}};
        case Operation::Replace:
            return Json{
                {"result",
                 JsonText(request.global ? regex->ReplaceAll(request.subject, request.replacement)
                                         : regex->Replace(request.subject, request.replacement))}};
        case Operation::Execute:
            break;
    }
    return ExecuteAnswer(*regex.get(), request);
}

Json ErrorAnswer(com::HRESULT hr, const std::string& message) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    Json error;
    error["code"] = static_cast<unsigned>(hr) & 0xFFFFu;
    error["hresult"] = code;
    error["message"] = JsonMessage(message);
    return Json{{"error", std::move(error)}};
}

std::string Serialise(const Json& answer) {
    // Marks come out as UTF-8 (not ASCII escapes) so that EscapeMarks can find them.
    return EscapeMarks(answer.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

std::string AnswerRequest(std::string_view requestLine) {
    Json answer;
    try {
        answer = Answer(ParseRequest(requestLine));
    } catch (const MalformedRequest& error) {
        answer = ErrorAnswer(com::E_INVALIDARG, error.what());
    } catch (const VBScriptRegex::ERegexException& error) {
        answer = ErrorAnswer(error.ErrorCode(), error.Message());
    } catch (const com::EOleSysError& error) {
        answer = ErrorAnswer(error.ErrorCode(), error.Message());
    } catch (const com::EVariantTypeCastError& error) {
        answer = ErrorAnswer(kTypeMismatch, error.Message());
    } catch (const com::EIntfCastError& error) {
        answer = ErrorAnswer(com::E_NOINTERFACE, error.Message());
    } catch (const std::bad_alloc&) {
        answer = ErrorAnswer(com::MakeControlError(7), "Out of Memory");
    } catch (const std::exception& error) {
        answer = ErrorAnswer(com::E_FAIL, error.what());
    }
    return Serialise(answer);
}

void ServeJsonLines(std::istream& in, std::ostream& out) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << AnswerRequest(line) << '\n' << std::flush;  // a client may wait for each answer
    }
}

}  // namespace vantello::tools
