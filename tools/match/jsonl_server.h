// vantello-match --jsonl: one JSON request per input line, one JSON answer per output line, in
// order, until end of input. Every request gets an answer; a malformed one, or one that does
// not fit in memory, gets an error answer and the stream goes on; so does a blank line, so that
// a client pairing answers with requests never goes out of step.
//
//   request  {"pattern": s, "subject": s, "ignoreCase": b, "multiline": b, "global": b,
//             "op": "execute"|"test"|"replace", "replacement": s, "maxWork": n}
//            defaults: ignoreCase false, multiline false, global true, op "execute";
//            maxWork (as --max-work) the default bound; pattern and subject are required, and
//            replacement for "replace"; other fields,
//            repeated fields and values of the wrong kind are refused (a misspelt option must
//            not pass unnoticed)
//   answers  {"matches":[{"index":i,"length":n,"value":s,"submatches":[s or null,...]}]}
//            {"test":b}   {"result":s}
//            {"error":{"code":n,"hresult":"0x800A1399","message":s}}   code = hresult & 0xFFFF
//            {"matches":[...],"error":{...}}  a search that failed after finding these matches
//            (stopped by the work bound: "...: the search was stopped by the work bound after N
//            matches")
// The matches of an "execute" answer are written as the search finds them: memory stays within
// the request and a constant, however many matches there are.
// Strings carry UTF-16 exactly, lone surrogates as "\udXXX" escapes, both ways.
#pragma once

#include "tools/match/output.h"

namespace vantello::tools {

// Serves the requests read from standard input until its end. Throws WriteError or
// OutputClosed when the answers cannot be written.
void ServeJsonLines(Output& out);

}  // namespace vantello::tools
