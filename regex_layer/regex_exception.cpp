/*
 * Builds the exception that replaces a platform COM error raised in a matching operation. The low
 * 16 bits of the status are looked up in a fixed table of messages; a number the table lacks keeps
 * the message of the caught error. The full status, the origin and any pattern offset are carried
 * along beside the message, so shortening the number for the lookup loses nothing for the caller.
 */
#include "regex_layer/regex_exception.h"

#include <array>

namespace VBScriptRegex {
namespace {

// The engine's error numbers and their messages, ordered by message. Keep the rows the engine
// raises (7, 5017-5021) in sync with ErrorDescription in engine/error.cpp, which
// vantello-match falls back on for numbers this table lacks (5090).
constexpr std::array<TVBScriptErrRec, 43> kEngineMessages{{
    {429, "ActiveX component can't create object"},
    {507, "An exception occurred"},
    {449, "Argument not optional"},
    {17, "Can't perform requested operation"},
    {430, "Class doesn't support Automation"},
    {506, "Class not defined"},
    {11, "Division by zero"},
    {48, "Error in loading DLL"},
    {5020, "Expected ')' in regular expression"},
    {5019, "Expected ']' in regular expression"},
    {432, "File name or class name not found during Automation operation"},
    {92, "For loop not initialized"},
    {5008, "Illegal assignment"},
    {51, "Internal error"},
    {505, "Invalid or unqualified reference"},
    {481, "Invalid picture"},
    {5, "Invalid procedure call or argument"},
    {5021, "Invalid range in character set"},
    {94, "Invalid use of Null"},
    {448, "Named argument not found"},
    {447, "Object doesn't support current locale setting"},
    {445, "Object doesn't support this action"},
    {438, "Object doesn't support this property or method"},
    {451, "Object not a collection"},
    {504, "Object not safe for creating"},
    {503, "Object not safe for initializing"},
    {502, "Object not safe for scripting"},
    {424, "Object required"},
    {91, "Object variable not set"},
    {7, "Out of Memory"},
    {28, "Out of stack space"},
    {14, "Out of string space"},
    {6, "Overflow"},
    {35, "Sub or function not defined"},
    {9, "Subscript out of range"},
    {5017, "Syntax error in regular expression"},
    {462, "The remote server machine does not exist or is unavailable"},
    {10, "This array is fixed or temporarily locked"},
    {13, "Type mismatch"},
    {5018, "Unexpected quantifier"},
    {500, "Variable is undefined"},
    {458, "Variable uses an Automation type not supported in VBScript"},
    {450, "Wrong number of arguments or invalid property assignment"},
}};

}  // namespace

// A linear scan, because the rows are ordered by message and not by code; a binary search on the
// code would miss rows. The codes are unique, so the order of the rows does not affect the result.
std::string_view LookupEngineMessage(std::int32_t code) {
    for (const TVBScriptErrRec& row : kEngineMessages)
        if (row.Code == code) return row.Message;
    // No row has an empty message, so an empty result can only mean that the code is not in the
    // table.
    return {};
}

namespace {
// Only the low 16 bits name the engine error; severity and facility take no part.
std::string MessageFor(const com::EOleSysError& caught) {
    // For example 0x800A1399 is masked to 0x1399, which is 5017, "Syntax error in regular
    // expression". The cast to unsigned comes first so that the mask works on the plain bit
    // pattern of a negative status.
    const auto number =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(caught.ErrorCode()) & 0xFFFFu);
    const std::string_view known = LookupEngineMessage(number);
    // The table's text is copied into a string of its own; the caught message serves for numbers
    // such as 5090.
    return known.empty() ? caught.Message() : std::string(known);
}
}  // namespace

// Everything needed is copied out of the caught error, so the new exception does not depend on it
// once the handler has ended. errorCode_ keeps the whole status, not the masked number.
ERegexException::ERegexException(const com::EOleSysError& caught,
                                 std::optional<std::int32_t> patternOffset)
    : com::Exception(MessageFor(caught)),
      errorCode_(caught.ErrorCode()),
      origin_(caught.Origin()),
      patternOffset_(patternOffset) {}

}  // namespace VBScriptRegex
