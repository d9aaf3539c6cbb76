/*
 * Cuts an input into lines by scanning a fixed buffer that is refilled only once it is used up.
 * Pieces of a line that spans several fills are joined in a string, the only part that grows with
 * the line.
 */
#include "tools/match/line_reader.h"

#include <cstring>
#include <new>

namespace vantello::tools {

LineReader::LineReader(sys::InputFile& input) : input_(input), buffer_(64 * 1024, '\0') {}

bool LineReader::Fill() {
    std::size_t got = 0;
    try {
        got = input_.ReadSome(buffer_.data(), buffer_.size());
    } catch (const sys::SystemError& error) {
        throw std::runtime_error(std::string("read error: ") + error.what());
    }
    // The new bytes overwrite the old ones from the front, so this may be called only when start_
    // equals end_.
    start_ = 0;
    end_ = got;
    return got > 0;
}

std::optional<std::string> LineReader::Next() {
    std::string line;
    bool tooLarge = false, readAny = false;
    for (;;) {
        if (start_ == end_ && !Fill()) break;
        // Tells an empty line, which returns an empty string, from the end of input, which returns
        // nullopt.
        readAny = true;
        const char* from = buffer_.data() + start_;
        const void* newline = std::memchr(from, '\n', end_ - start_);
        const std::size_t length =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - from)
                    : end_ - start_;
        // After a failed append the rest of the line is still scanned but not kept, so the next
        // call starts at the following line.
        if (!tooLarge) {
            try {
                line.append(from, length);
            } catch (const std::bad_alloc&) {
                tooLarge = true;
                std::string().swap(line);
            } catch (const std::length_error&) {
                tooLarge = true;
                std::string().swap(line);
            }
        }
        start_ += length;
        if (newline) {
            ++start_;
            break;
        }
    }
    if (tooLarge) throw LineTooLarge();
    if (!readAny) return std::nullopt;
    return line;
}

}  // namespace vantello::tools
