// vantello-match --jsonl: one JSON request per input line, one JSON answer per output line, in
// order, until end of input. Every request gets an answer; a malformed one gets an error answer
// and the stream goes on. Blank lines are skipped.
//
//   request  {"pattern": s, "subject": s, "ignoreCase": b, "multiline": b, "global": b,
//             "op": "execute"|"test"|"replace", "replacement": s}
//            defaults: ignoreCase false, multiline false, global true, op "execute";
//            pattern and subject are required, and replacement for "replace"; other fields are
//            refused (a misspelt option must not pass unnoticed)
//   answers  {"matches":[{"index":i,"length":n,"value":s,"submatches":[s or null,...]}]}
//            {"test":b}   {"result":s}
//            {"error":{"code":n,"hresult":"0x800A1399","message":s}}   code = hresult & 0xFFFF
// Strings carry UTF-16 exactly, lone surrogates as "\udXXX" escapes, both ways.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace vantello::tools {

// The answer line (without its line break) to one request line.
std::string AnswerRequest(std::string_view requestLine);

void ServeJsonLines(std::istream& in, std::ostream& out);

}  // namespace vantello::tools
