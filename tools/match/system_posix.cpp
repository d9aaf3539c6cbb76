// system.h on POSIX systems (Linux, the BSDs, macOS).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/match/system.h"

namespace vantello::tools::sys {
namespace {

int Descriptor(Stream stream) {
    return stream == Stream::Input    ? STDIN_FILENO
           : stream == Stream::Output ? STDOUT_FILENO
                                      : STDERR_FILENO;
}

[[noreturn]] void ThrowErrno(int error) {
    // A directory can be opened read-only and fails only at the read; the fixed wording matches
    // what the subject reader says for one.
    throw SystemError(error == EISDIR ? "is a directory" : std::strerror(error));
}

struct stat Stat(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowErrno(errno);
    return info;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    // With argc 3 this copies argv[1] and argv[2]; with argc 0 both ends coincide, so the range is
    // empty instead of reversed.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams() {}

bool IsTerminal(Stream stream) {
    return ::isatty(Descriptor(stream)) == 1;
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // A variable set to nothing gives an empty string, distinct from nullopt.
    return std::string(value);
}

std::size_t WriteSome(Stream stream, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(Descriptor(stream), data, size);
        // The count may be less than `size`; the caller must send the rest.
        if (written >= 0) return static_cast<std::size_t>(written);
        // EPIPE is seen only if SIGPIPE does not end the process first.
        if (errno == EPIPE) throw PipeClosed();
        // EINTR means nothing was transferred, so repeating the same call neither loses nor
        // doubles bytes.
        if (errno != EINTR) ThrowErrno(errno);
    }
}

std::uint64_t MemoryCeiling() {
    // Starts at the maximum, so a query that fails or reports no limit leaves the ceiling
    // unbounded by it.
    std::uint64_t ceiling = ~std::uint64_t(0);
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ceiling = std::uint64_t(limit.rlim_cur);
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        // Widened before multiplying: 1048576 pages of 4096 bytes are 2^32, too much for a 32-bit
        // long.
        const std::uint64_t physical = std::uint64_t(pages) * std::uint64_t(pageSize);
        if (physical < ceiling) ceiling = physical;
    }
    return ceiling;
}

InputFile::InputFile(const std::optional<std::string>& path)
    : handle_(path ? ::open(path->c_str(), O_RDONLY | O_CLOEXEC) : STDIN_FILENO),
      owned_(path.has_value()) {
    // Throwing here skips the destructor, so a failed open is never closed.
    if (handle_ < 0) ThrowErrno(errno);
}

InputFile::~InputFile() {
    if (owned_) ::close(int(handle_));
}

InputFile::Kind InputFile::GetKind() const {
    const struct stat info = Stat(int(handle_));
    return S_ISREG(info.st_mode)   ? Kind::Regular
           : S_ISDIR(info.st_mode) ? Kind::Directory
                                   : Kind::Other;
}

std::uint64_t InputFile::Size() const {
    const struct stat info = Stat(int(handle_));
    return S_ISREG(info.st_mode) ? std::uint64_t(info.st_size) : 0;
}

std::size_t InputFile::ReadSome(char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(int(handle_), into, room);
        // Zero marks the end; a short count does not, since pipes deliver what they have.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) ThrowErrno(errno);
    }
}

bool HasHiddenAttribute(const std::string&) {
    return false;
}

}  // namespace vantello::tools::sys
