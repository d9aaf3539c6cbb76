// system.h on Windows, with the Win32 API. Paths and arguments are UTF-8 inside the program and
// UTF-16 at the API; the console is switched to UTF-8 output.
#ifndef _WIN32
#error "system_windows.cpp is the Windows form of system.h"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs windows.h first
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>

#include "platform/com/utf8.h"
#include "tools/match/system.h"

namespace vantello::tools::sys {
namespace {

HANDLE StandardHandle(Stream stream) {
    return ::GetStdHandle(stream == Stream::Input    ? STD_INPUT_HANDLE
                          : stream == Stream::Output ? STD_OUTPUT_HANDLE
                                                     : STD_ERROR_HANDLE);
}

std::string Utf8(const wchar_t* text) {
    // wchar_t is 16 bits wide on Windows, so its units can be read as char16_t unchanged. The
    // length comes from wcslen, so the text must be non-null and null-terminated.
    const std::u16string units(reinterpret_cast<const char16_t*>(text),
                               reinterpret_cast<const char16_t*>(text) + std::wcslen(text));
    return com::ToUtf8(units);
}

std::wstring Wide(const std::string& utf8) {
    const std::optional<std::u16string> units = com::FromUtf8(utf8);
    if (!units) throw SystemError("the name is not valid UTF-8");
    return std::wstring(units->begin(), units->end());
}

// The system's text for an error code, without its final line break.
[[noreturn]] void ThrowLastError(DWORD error = ::GetLastError()) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        throw SystemError("No such file or directory");
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores the address of a buffer it allocates
    // here, hence the cast of a pointer to a pointer. That buffer has to be released with
    // LocalFree.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The text is copied into the string before the buffer is freed. A code without a system
    // message falls back to its number, as in "system error 1234".
    std::string message = length > 0 ? Utf8(text) : "system error " + std::to_string(error);
    if (text) ::LocalFree(text);
    // Trailing periods and spaces go too, so "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    throw SystemError(message);
}

HANDLE Handle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

// The parameters are ignored: the narrow argv is in the process's code page and may have lost
// characters, so the UTF-16 command line is split again.
std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) ThrowLastError();
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

void PrepareStandardStreams() {
    ::SetConsoleOutputCP(CP_UTF8);
}

bool IsTerminal(Stream stream) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a stream redirected to a file or pipe
    // gives false. The mode itself is not used.
    return ::GetConsoleMode(StandardHandle(stream), &mode) != 0;
}

std::optional<std::string> Environment(const char* name) {
    const std::wstring wideName = Wide(name);
    // Without a buffer the call returns the size needed, including the terminating null: 4 for
    // "abc", 1 for a variable set to nothing, 0 for one that is not set.
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD written = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    // On success the second call's count leaves out the null, so "abc" shrinks from 4 units to 3.
    value.resize(written);
    return Utf8(value.c_str());
}

std::size_t WriteSome(Stream stream, const char* data, std::size_t size) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so a request is capped at 1 GiB; for 3 GiB at most the first
    // 1 GiB is written, and the caller must go on from the returned count.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : DWORD(size);
    if (!::WriteFile(StandardHandle(stream), data, chunk, &written, nullptr)) {
        const DWORD error = ::GetLastError();
        // Both codes mean that the reading end of the pipe has gone, which callers can tell from
        // other failures by the exception type.
        if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) throw PipeClosed();
        ThrowLastError(error);
    }
    return written;
}

std::uint64_t MemoryCeiling() {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    // When the amount is unknown, the largest 64-bit value stands for no ceiling.
    if (!::GlobalMemoryStatusEx(&status)) return ~std::uint64_t(0);
    return status.ullTotalPhys;
}

InputFile::InputFile(const std::optional<std::string>& path) : owned_(path.has_value()) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory at all, which lets GetKind report
    // one. Sharing for writing admits files that another process has open for writing.
    HANDLE handle =
        path ? ::CreateFileW(Wide(*path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
             : StandardHandle(Stream::Input);
    if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

InputFile::~InputFile() {
    // Standard input belongs to the process, so only a handle opened from a path is closed.
    if (owned_) ::CloseHandle(Handle(handle_));
}

InputFile::Kind InputFile::GetKind() const {
    if (::GetFileType(Handle(handle_)) != FILE_TYPE_DISK) return Kind::Other;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(handle_), &info)) ThrowLastError();
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Directory : Kind::Regular;
}

std::uint64_t InputFile::Size() const {
    // Pipes, consoles and directories give 0 as well, so 0 does not prove that there is nothing to
    // read.
    if (GetKind() != Kind::Regular) return 0;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(handle_), &size)) ThrowLastError();
    return std::uint64_t(size.QuadPart);
}

std::size_t InputFile::ReadSome(char* into, std::size_t room) {
    DWORD got = 0;
    const DWORD chunk = room > 0x40000000u ? 0x40000000u : DWORD(room);
    if (!::ReadFile(Handle(handle_), into, chunk, &got, nullptr)) {
        // The code is saved at once because GetKind below makes further API calls that can replace
        // the last error.
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer left
        if (error == ERROR_ACCESS_DENIED && GetKind() == Kind::Directory)
            throw SystemError("is a directory");
        ThrowLastError(error);
    }
    return got;
}

bool HasHiddenAttribute(const std::string& utf8Path) {
    const DWORD attributes = ::GetFileAttributesW(Wide(utf8Path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // count as hidden.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace vantello::tools::sys
