// vantello-match: the command-line companion of the window. It matches through the same regex
// layer and engine server as the window and prints what the window would list (see
// command_line.h for the arguments, jsonl_server.h for the request mode).
// Exit status as grep: 0 a match, 1 none, 2 an error.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine/com/server.h"
#include "platform/com/runtime.h"
#include "tools/match/command_line.h"
#include "tools/match/jsonl_server.h"
#include "tools/match/shown_message.h"
#include "tools/match/single_run.h"
#include "tools/match/subject_input.h"

namespace {

constexpr int kExitError = 2;

// The thread's COM apartment for the life of the program.
class Apartment {
  public:
    Apartment() { com::CoInitialize(nullptr); }
    ~Apartment() { com::CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace vantello::tools;
    std::ios::sync_with_stdio(false);
    try {
        const MatchCommand command =
            ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        Apartment apartment;
        const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
        if (command.jsonl) {
            ServeJsonLines(std::cin, std::cout);
            return 0;
        }
        const std::u16string subject = ReadSubject(command.file, std::cin);
        return RunOnce(command, subject, std::cout);
    } catch (const UsageError& error) {
        std::cerr << "vantello-match: " << error.what() << '\n' << kUsage << '\n';
    } catch (const InputError& error) {
        std::cerr << "vantello-match: " << error.what() << '\n';
    } catch (const std::exception& error) {
        // A failure of the match itself: shown as the window's error box shows it.
        std::cout.flush();
        std::cerr << AsShown(MessageOf(error)) << '\n';
    }
    return kExitError;
}
