// vantello-match: the command-line companion of the window. It matches with the same engine and
// prints what the window would list (see command_line.h for the arguments, file_runs.h for a
// run on files, jsonl_server.h for the request mode).
// Exit status as grep: 0 a match, 1 none, 2 an error.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "engine/com/server.h"
#include "platform/com/runtime.h"
#include "tools/match/command_line.h"
#include "tools/match/file_runs.h"
#include "tools/match/jsonl_server.h"
#include "tools/match/output.h"
#include "tools/match/shown_message.h"
#include "tools/match/subject_input.h"
#include "tools/match/system.h"

namespace {

// The thread's COM apartment for the life of the program.
class Apartment {
  public:
    Apartment() { com::CoInitialize(nullptr); }
    ~Apartment() { com::CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

// --color=auto colours on a terminal that is not a "dumb" one, as ripgrep does.
bool Colored(vantello::tools::ColorChoice choice) {
    using vantello::tools::ColorChoice;
    namespace sys = vantello::tools::sys;
    if (choice != ColorChoice::Auto) return choice == ColorChoice::Always;
    return sys::IsTerminal(sys::Stream::Output) && sys::Environment("TERM") != "dumb";
}

int Run(vantello::tools::MatchCommand command, vantello::tools::Output& out) {
    using namespace vantello::tools;
    if (command.textToPrint) {
        out.Write(*command.textToPrint);
        return kExitMatch;
    }
    Apartment apartment;
    const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
    if (command.mode == OutputMode::JsonLines) {
        ServeJsonLines(out);
        return kExitMatch;
    }
    if (command.patternFile) command.pattern = ReadPatternFile(*command.patternFile);
    return RunOnFiles(command, out, std::cerr, Colored(command.color));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantello::tools;
    std::ios::sync_with_stdio(false);
    sys::PrepareStandardStreams();
    Output out(sys::Stream::Output);
    try {
        const int status = Run(
            ParseCommandLine(sys::Utf8Arguments(argc, argv), sys::IsTerminal(sys::Stream::Input)),
            out);
        out.Flush();  // the last write is checked like every other
        return status;
    } catch (const OutputClosed&) {
        return kExitError;  // the reader went away (`| head -1`): nothing to say, nobody to hear
    } catch (const WriteError& error) {
        std::cerr << "vantello-match: " << error.what() << '\n';
    } catch (const UsageError& error) {
        std::cerr << "vantello-match: " << error.what() << '\n' << kUsage << '\n';
    } catch (const InputError& error) {
        std::cerr << "vantello-match: " << error.what() << '\n';
    } catch (const std::exception& error) {
        // Anything else is shown as the window's error box shows it.
        try {
            out.Flush();
        } catch (const std::exception&) {
        }
        std::cerr << AsShown(MessageOf(error)) << '\n';
    }
    return kExitError;
}
