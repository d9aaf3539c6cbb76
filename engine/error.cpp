// Error numbers and their descriptions: the one table of engine error texts.
// Keep in sync with kEngineMessages in regex_layer/regex_exception.cpp, which gives the same
// texts for the numbers the layer receives from the engine's COM server.
#include "engine/error.h"

namespace vantello::engine {

std::string_view ErrorDescription(int number) {
    switch (number) {
        case kErrOutOfMemory:
            return "Out of Memory";
        case kErrSyntax:
            return "Syntax error in regular expression";
        case kErrUnexpectedQuantifier:
            return "Unexpected quantifier";
        case kErrExpectedBracket:
            return "Expected ']' in regular expression";
        case kErrExpectedParen:
            return "Expected ')' in regular expression";
        case kErrInvalidRange:
            return "Invalid range in character set";
        case kErrTooComplex:
            return "Regular expression too complex for this subject: the search was stopped and "
                   "no result was produced";
        default:
            return {};
    }
}

Error::Error(int number, std::size_t offset)
    : std::runtime_error(std::string(ErrorDescription(number))), number_(number), offset_(offset) {}

}  // namespace vantello::engine
