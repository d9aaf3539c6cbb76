#include "tools/match/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/com/utf8.h"

namespace vantello::tools {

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
    for (std::size_t i = 0; i < text.size();) {
        if (buffer_.size() + 4 > kCapacity) Flush();
        i += com::AppendUtf8At(buffer_, text, i);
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
