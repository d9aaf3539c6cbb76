#include "tools/match/subject_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/com/utf8.h"

namespace vantello::tools {
namespace {

// Closes the descriptor it was given, if it opened one.
class InputFile {
  public:
    explicit InputFile(const std::string& name)
        : shownName_(name == "-" ? "standard input" : name),
          fd_(name == "-" ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC)),
          owned_(name != "-") {
        if (fd_ < 0) Fail(std::strerror(errno));
    }
    ~InputFile() {
        if (owned_ && fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::string ReadAll() const {
        const struct stat info = Stat();
        std::string bytes;
        std::size_t used = 0;
        // A regular file's size is known: one buffer of that size, one pass. A pipe grows it.
        bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1
                                           : std::size_t(64 * 1024));
        for (;;) {
            if (used == bytes.size()) bytes.resize(bytes.size() * 2);
            const std::size_t got = ReadSome(bytes.data() + used, bytes.size() - used);
            if (got == 0) break;
            used += got;
        }
        bytes.resize(used);
        return bytes;
    }

    // The whole input as UTF-16, decoded piece by piece as it is read: the bytes are never held
    // whole, only the text is (reserved once at the file's size when that is known).
    std::u16string ReadText() const {
        const struct stat info = Stat();
        std::u16string text;
        if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size));
        std::string piece(kPiece, '\0');
        std::size_t carried = 0;       // bytes of a sequence cut by the end of the last read
        std::size_t decodedBytes = 0;  // bytes before `piece`, for the error's offset
        for (;;) {
            const std::size_t got = ReadSome(piece.data() + carried, piece.size() - carried);
            const std::size_t size = carried + got;
            const std::size_t whole = got == 0 ? size : CompleteSequencesEnd(piece, size);
            std::size_t badAt = 0;
            const std::optional<std::u16string> decoded =
                com::FromUtf8(std::string_view(piece.data(), whole), &badAt);
            if (!decoded)
                throw InputError(shownName_ + ": invalid UTF-8 at byte " +
                                 std::to_string(decodedBytes + badAt) +
                                 " (the subject must be UTF-8 text)");
            text += *decoded;
            decodedBytes += whole;
            carried = size - whole;
            std::memmove(piece.data(), piece.data() + whole, carried);
            if (got == 0) return text;
        }
    }

  private:
    static constexpr std::size_t kPiece = 1 << 20;

    // The end of the last complete UTF-8 sequence among the first `size` bytes (a sequence cut
    // by the end is left for the next read; anything malformed is left for the decoder to judge).
    static std::size_t CompleteSequencesEnd(const std::string& bytes, std::size_t size) {
        for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
            const auto byte = static_cast<unsigned char>(bytes[size - back]);
            if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const std::size_t length = byte < 0x80             ? 1
                                       : (byte & 0xE0) == 0xC0 ? 2
                                       : (byte & 0xF0) == 0xE0 ? 3
                                       : (byte & 0xF8) == 0xF0 ? 4
                                                               : 1;
            return length > back ? size - back : size;
        }
        return size;
    }

    struct stat Stat() const {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) Fail(std::strerror(errno));
        if (S_ISDIR(info.st_mode)) Fail("is a directory");
        return info;
    }

    std::size_t ReadSome(char* into, std::size_t room) const {
        for (;;) {
            const ssize_t got = ::read(fd_, into, room);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) Fail(errno == EISDIR ? "is a directory" : std::strerror(errno));
        }
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw InputError(shownName_ + ": " + why);
    }
    std::string shownName_;
    int fd_;
    bool owned_;
};

}  // namespace

std::string ReadBytes(const std::string& name) {
    return InputFile(name).ReadAll();
}

std::u16string DecodeSubject(std::string_view bytes, const std::string& name) {
    std::size_t badAt = 0;
    std::optional<std::u16string> text = com::FromUtf8(bytes, &badAt);
    if (!text)
        throw InputError(name + ": invalid UTF-8 at byte " + std::to_string(badAt) +
                         " (the subject must be UTF-8 text)");
    return std::move(*text);
}

std::u16string ReadSubject(const std::string& name) {
    return InputFile(name).ReadText();
}

}  // namespace vantello::tools
