/*
 * Starts the measured program with redirected standard handles, waits for it to end, then reads
 * its peak working set and exit code through the process handle. Windows takes the arguments as
 * one string, so each is widened from UTF-8 and quoted before they are joined. OwnedHandle closes
 * what is already open when a later step throws.
 */
#ifndef _WIN32
#error "child_run_windows.cpp is the Windows form of child_run.h"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// psapi.h needs windows.h first
#include <psapi.h>

#include <chrono>
#include <stdexcept>

#include "bench/match_stream/child_run.h"

namespace vantello::bench {
namespace {

// The first conversion only measures, the second fills the buffer. The explicit size means no
// terminator is counted.
std::wstring Wide(const std::string& utf8) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes escape only in front of a quote. One backslash before a quote becomes 2 * 1
        // + 1 = 3, then the quote; before another character the run is copied unchanged.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote comes next, so a trailing run is doubled; otherwise its last backslash
    // would turn that quote into a literal one.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Closes a handle when it goes.
struct OwnedHandle {
    // Must not be copied, since both copies would close the same handle.
    HANDLE handle;
    ~OwnedHandle() {
        if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

}  // namespace

Peak RunChild(const std::vector<std::string>& args, const std::string& stdinPath) {
    const auto start = std::chrono::steady_clock::now();
    // TRUE makes the two file handles inheritable; the child gets them only because CreateProcessW
    // is also told to inherit.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const OwnedHandle in{::CreateFileW(Wide(stdinPath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       &inherit, OPEN_EXISTING, 0, nullptr)};
    const OwnedHandle out{::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit,
                                        OPEN_EXISTING, 0, nullptr)};
    if (in.handle == INVALID_HANDLE_VALUE || out.handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open the child's input or output");
    // With no application name passed to CreateProcessW, the program is taken from the first item
    // of this string.
    std::wstring commandLine = Quoted(Wide(VANTELLO_MATCH_PATH));
    for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.handle;
    startup.hStdOutput = out.handle;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it needs a modifiable buffer.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process))
        throw std::runtime_error("CreateProcess failed");
    const OwnedHandle processHandle{process.hProcess}, threadHandle{process.hThread};
    ::WaitForSingleObject(process.hProcess, INFINITE);
    Peak peak;
    peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS counters{};
    // The counters can still be read after the exit because the process handle is open. If the
    // call fails, peakMb stays 0.
    if (::GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
        peak.peakMb = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    peak.status = int(code);
    return peak;
}

}  // namespace vantello::bench
