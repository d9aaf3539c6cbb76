#include "tools/match/subject_input.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/com/utf8.h"

namespace vantello::tools {

std::u16string DecodeSubject(std::string_view bytes, const std::string& name) {
    std::size_t badAt = 0;
    std::optional<std::u16string> text = com::FromUtf8(bytes, &badAt);
    if (!text)
        throw InputError(name + ": invalid UTF-8 at byte " + std::to_string(badAt) +
                         " (the subject must be UTF-8 text)");
    return std::move(*text);
}

std::u16string ReadSubject(const std::optional<std::string>& file, std::istream& standardInput) {
    if (!file || *file == "-") {
        std::ostringstream bytes;
        bytes << standardInput.rdbuf();
        if (standardInput.bad()) throw InputError("standard input: read error");
        return DecodeSubject(bytes.str(), "standard input");
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw InputError(*file + ": " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw InputError(*file + ": read error");
    return DecodeSubject(bytes, *file);
}

}  // namespace vantello::tools
