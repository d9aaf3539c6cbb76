#include "tools/match/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantello::tools {
namespace {

bool IsHigh(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void Output::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kCapacity) {
        Flush();
        if (bytes.size() >= kCapacity) {  // a large piece goes out directly, uncopied
            WriteAll(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void Output::WriteUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (buffer_.size() + 4 > kCapacity) Flush();
        char32_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1]))
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (IsHigh(c) || IsLow(c))
            c = 0xFFFD;
        AppendUtf8(buffer_, c);
    }
}

void Output::Flush() {
    try {
        WriteAll(buffer_);
    } catch (...) {
        buffer_.clear();  // what could not be written is not tried again
        throw;
    }
    buffer_.clear();
}

void Output::WriteAll(std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written >= 0) {
            done += static_cast<std::size_t>(written);
        } else if (errno == EPIPE) {
            throw OutputClosed();
        } else if (errno != EINTR) {
            throw WriteError(std::string("write error: ") + std::strerror(errno));
        }
    }
}

}  // namespace vantello::tools
