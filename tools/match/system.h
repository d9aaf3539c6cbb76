// Every call vantello-match makes to the operating system, behind one small interface: the
// POSIX form is system_posix.cpp, the Win32 form system_windows.cpp (the build compiles one).
// Names and texts cross this boundary as UTF-8 on both systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantello::tools::sys {

// A call failed; the message is the system's description of the cause ("No such file or
// directory"), without the name of what was being read or written.
class SystemError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The reader of an output closed it (EPIPE, ERROR_NO_DATA): nothing more can be delivered.
class PipeClosed : public std::runtime_error {
  public:
    PipeClosed() : std::runtime_error("pipe closed by its reader") {}
};

enum class Stream { Input, Output, Error };

// The program's arguments as UTF-8, without the program name. On Windows they are taken from
// the wide command line, whatever the console's code page; on POSIX systems they are argv.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Prepares the standard streams for UTF-8 bytes (the console's code page on Windows).
void PrepareStandardStreams();

bool IsTerminal(Stream stream);

// The value of an environment variable, nullopt when it is not set.
std::optional<std::string> Environment(const char* name);

// Writes up to `size` bytes; returns how many were written. Throws PipeClosed, SystemError.
std::size_t WriteSome(Stream stream, const char* data, std::size_t size);

// The most memory this process may hope to allocate for a subject: the smaller of its
// address-space limit (none on Windows) and the machine's physical memory.
std::uint64_t MemoryCeiling();

// A file (or standard input) open for reading; closed when destroyed.
class InputFile {
  public:
    enum class Kind { Regular, Directory, Other };

    // `path` is UTF-8; nullopt opens standard input. Throws SystemError.
    explicit InputFile(const std::optional<std::string>& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Kind GetKind() const;
    // The size in bytes of a regular file (0 for the others).
    std::uint64_t Size() const;
    // Reads up to `room` bytes; 0 at the end. Throws SystemError.
    std::size_t ReadSome(char* into, std::size_t room);

  private:
    std::intptr_t handle_;  // a descriptor (POSIX) or a HANDLE (Windows)
    bool owned_;            // standard input is not closed
};

// True for an entry the system itself marks hidden (the hidden attribute on Windows; nothing
// on POSIX systems, where only the leading dot hides a name).
bool HasHiddenAttribute(const std::string& utf8Path);

}  // namespace vantello::tools::sys
