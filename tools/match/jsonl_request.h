// One request line of vantello-match --jsonl, parsed without building a document: a callback
// parser takes the one JSON object and its fields, and stops at the first fault. A value that
// is an array or an object is refused where it starts, so no nesting, however deep, is ever
// followed; a repeated field is refused; the work is linear in the length of the line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace vantello::tools {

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
    std::optional<std::uint64_t> maxWork;  // the work bound of the search; none: the default
};

// Takes the line by value and releases it as soon as it is read: a large request is not held
// twice longer than needed. Throws MalformedRequest; std::bad_alloc when it does not fit.
Request ParseRequest(std::string line);

}  // namespace vantello::tools
