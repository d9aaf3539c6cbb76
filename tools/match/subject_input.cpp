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
        struct stat info {};
        if (::fstat(fd_, &info) != 0) Fail(std::strerror(errno));
        if (S_ISDIR(info.st_mode)) Fail("is a directory");
        std::string bytes;
        std::size_t used = 0;
        // A regular file's size is known: one buffer of that size, one pass. A pipe grows it.
        bytes.resize(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1
                                           : std::size_t(64 * 1024));
        for (;;) {
            if (used == bytes.size()) bytes.resize(bytes.size() * 2);
            const ssize_t got = ::read(fd_, bytes.data() + used, bytes.size() - used);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                Fail(errno == EISDIR ? "is a directory" : std::strerror(errno));
            }
            used += static_cast<std::size_t>(got);
        }
        bytes.resize(used);
        return bytes;
    }

  private:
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
    return DecodeSubject(ReadBytes(name), name == "-" ? "standard input" : name);
}

}  // namespace vantello::tools
