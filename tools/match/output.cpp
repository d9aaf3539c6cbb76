/*
 * Gathers small writes in a buffer and passes them on in order when it fills or is flushed. System
 * errors become the two exceptions callers handle.
 */
#include "tools/match/output.h"

#include "platform/com/utf8.h"

namespace vantello::tools {

void Output::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kCapacity) {
        // Goes first even for a large piece, or that piece would overtake the bytes still waiting.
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
        // Four bytes are the longest UTF-8 form of one character, so the append cannot pass the
        // capacity.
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
    if (collected_) {
        collected_->append(bytes);
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        try {
            // One call may take only part of the bytes; the loop goes on from where it stopped.
            done += sys::WriteSome(stream_, bytes.data() + done, bytes.size() - done);
        } catch (const sys::PipeClosed&) {
            throw OutputClosed();
        } catch (const sys::SystemError& error) {
            throw WriteError(std::string("write error: ") + error.what());
        }
    }
}

}  // namespace vantello::tools
