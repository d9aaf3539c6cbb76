/*
 * Turns one line of JSON into a Request through parser callbacks, with no document tree in
 * between. The text is marked first so that lone surrogates survive the parser, and each string
 * value is unmarked as it arrives. A key event selects the current field, the value event after it
 * is checked against that field and stored, and the first fault stops the parse with its message
 * kept. Checks that need the whole object, such as required fields, run after the parse.
 */
#include "tools/match/jsonl_request.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/com/utf8.h"
#include "tools/match/json_utf16.h"

namespace vantello::tools {
namespace {

// One bit for each field, so that a single number can record which were given: pattern and subject
// together make 3.
enum Field : unsigned {
    kPattern = 1,
    kSubject = 2,
    kReplacement = 4,
    kIgnoreCase = 8,
    kMultiline = 16,
    kGlobal = 32,
    kOp = 64,
    kMaxWork = 128,
};

struct FieldName {
    std::string_view name;
    Field field;
};
// Serves both ways: a key is looked up here by name, and messages find the name by field. A field
// without a row would be refused as unknown.
constexpr FieldName kFields[] = {
    {"pattern", kPattern},
    {"subject", kSubject},
    {"replacement", kReplacement},
    {"ignoreCase", kIgnoreCase},
    {"multiline", kMultiline},
    {"global", kGlobal},
    {"op", kOp},
    {"maxWork", kMaxWork},
};

// Decides both which fields accept a string and how the message for a wrong value is worded.
bool IsTextField(Field field) {
    return field == kPattern || field == kSubject || field == kReplacement || field == kOp;
}

// A key as the parser gave it (marked, see json_utf16.h), readable in a message: a lone
// surrogate shows as U+FFFD and no mark is left.
std::string ReadableKey(const std::string& markedKey) {
    const std::optional<std::u16string> key = UnmarkedUtf16(markedKey);
    return key ? com::ToUtf8(*key) : std::string("?");
}

// nlohmann's message without its "[json.exception...] " tag and the echo of the text read.
std::string ParseProblem(const nlohmann::detail::exception& error) {
    std::string what = error.what();
    // The tag looks like "[json.exception.parse_error.101] "; the 2 also removes the bracket and
    // space that were searched for.
    if (const auto tagEnd = what.find("] "); tagEnd != std::string::npos) what.erase(0, tagEnd + 2);
    if (const auto echo = what.find("; last read"); echo != std::string::npos) what.erase(echo);
    return what;
}

// Fills a Request from the parser's events. Every handler returns false to stop the parse at
// the first fault, which is then kept in `fault`.
class RequestReader : public nlohmann::json_sax<nlohmann::json> {
  public:
    Request request;
    std::optional<std::string> fault;
    // The Field bits of the keys met so far. It tells a field given as an empty string from one
    // not given.
    unsigned seen = 0;

    bool null() override { return WrongType(); }
    bool boolean(bool value) override {
        // Outside the object there is no key, and current_ would still hold its initial value, so
        // the depth is tested before the field.
        if (depth_ != 1) return NotAnObject();
        if (current_ == kIgnoreCase)
            request.ignoreCase = value;
        else if (current_ == kMultiline)
            request.multiline = value;
        else if (current_ == kGlobal)
            request.global = value;
        else
            return WrongType();
        return true;
    }
    // The parser reports negative integers here and the others as unsigned, so a maxWork of -1 is
    // refused by this handler.
    bool number_integer(number_integer_t) override { return WrongType(); }
    bool number_unsigned(number_unsigned_t value) override {
        if (depth_ != 1) return NotAnObject();
        if (current_ != kMaxWork || value == 0) return WrongType();
        request.maxWork = value;
        return true;
    }
    // A number written with a fraction or exponent is refused even if its value is whole, as 5.0
    // is; so is an integer too large for 64 bits, which the parser hands over as a float.
    bool number_float(number_float_t, const string_t&) override { return WrongType(); }
    bool binary(binary_t&) override { return WrongType(); }
    bool string(string_t& value) override {
        if (depth_ != 1) return NotAnObject();
        if (!IsTextField(current_)) return WrongType();
        std::optional<std::u16string> text = UnmarkedUtf16(value);
        value = string_t();  // the parser's copy goes now, not at the next token
        if (!text) return Fail("\"" + std::string(NameOf(current_)) + "\" is not valid text");
        switch (current_) {
            case kPattern:
                request.pattern = std::move(*text);
                break;
            case kSubject:
                request.subject = std::move(*text);
                break;
            case kReplacement:
                request.replacement = std::move(*text);
                // Kept apart from the text because an empty replacement is valid and must not
                // count as missing.
                request.hasReplacement = true;
                break;
            default:
                return SetOperation(*text);
        }
        return true;
    }
    bool start_object(std::size_t) override {
        // Only the outermost object is accepted. At depth 1 this is an object given as a field's
        // value.
        if (depth_ != 0) return WrongType();
        depth_ = 1;
        return true;
    }
    bool key(string_t& name) override {
        for (const FieldName& known : kFields) {
            // The name is still in its marked form, but the known names hold nothing that gets
            // marked, so a plain comparison is enough.
            if (known.name != name) continue;
            if (seen & known.field) return Fail("\"" + name + "\" is given twice");
            seen |= known.field;
            current_ = known.field;
            return true;
        }
        return Fail("unknown field \"" + ReadableKey(name) + "\"");
    }
    bool end_object() override {
        depth_ = 2;  // nothing may follow the request's object
        return true;
    }
    bool start_array(std::size_t) override { return WrongType(); }
    bool end_array() override { return WrongType(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        return Fail("not valid JSON: " + ParseProblem(error));
    }

  private:
    static std::string_view NameOf(Field field) {
        for (const FieldName& known : kFields)
            if (known.field == field) return known.name;
        return {};
    }
    bool Fail(std::string why) {
        fault = std::move(why);
        return false;
    }
    bool NotAnObject() { return Fail("a request must be a JSON object"); }
    // A value of the wrong kind for its field (arrays and objects included: they are refused at
    // their first bracket, before anything nested in them is read).
    bool WrongType() {
        // At depth 1 a value always follows its key, so current_ names the field at fault.
        if (depth_ != 1) return NotAnObject();
        const std::string name = "\"" + std::string(NameOf(current_)) + "\"";
        return Fail(name + (IsTextField(current_)  ? " must be a string"
                            : current_ == kMaxWork ? " must be a whole number from 1"
                                                   : " must be true or false"));
    }
    bool SetOperation(const std::u16string& op) {
        if (op == u"execute")
            request.op = Operation::Execute;
        else if (op == u"test")
            request.op = Operation::Test;
        else if (op == u"replace")
            request.op = Operation::Replace;
        else
            return Fail("\"op\" must be \"execute\", \"test\" or \"replace\"");
        return true;
    }

    // 0 before the request's object, 1 inside it, 2 after its end. Values are taken only at 1.
    int depth_ = 0;
    Field current_ = kPattern;
};

}  // namespace

Request ParseRequest(std::string line) {
    std::string marked = ProtectLoneSurrogates(line);
    // Swapping with an empty string gives the memory back before the parse, which clear() need not
    // do.
    std::string().swap(line);
    RequestReader reader;
    const bool parsed = nlohmann::json::sax_parse(marked, &reader);
    // The reader's own message comes first, as it names the fault; the general one below is for a
    // parse that failed without leaving any.
    if (reader.fault) throw MalformedRequest(*reader.fault);
    if (!parsed) throw MalformedRequest("not valid JSON");
    if (!(reader.seen & kPattern)) throw MalformedRequest("\"pattern\" is missing");
    if (!(reader.seen & kSubject)) throw MalformedRequest("\"subject\" is missing");
    Request request = std::move(reader.request);
    // Checked only now because the fields may come in any order, with "op" after or before
    // "replacement".
    if (request.op == Operation::Replace && !request.hasReplacement)
        throw MalformedRequest("\"replacement\" is missing for \"replace\"");
    return request;
}

}  // namespace vantello::tools
