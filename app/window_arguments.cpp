/*
 * Answers the help and version requests with string literals and stdio alone, so it needs no
 * QApplication. PrintIfAsked goes through the arguments from the left and stops at the first one
 * it knows. The build fails early when the version macro is missing.
 */
#include "app/window_arguments.h"

#include <cstdio>
#include <string_view>

#ifndef VANTELLO_VERSION
#error "VANTELLO_VERSION must be defined by the build"
#endif

namespace WindowArguments {
namespace {

const char* const kHelp =
    "usage: vantello [QT-OPTION...]\n"
    "       vantello --help | --version\n"
    "\n"
    "Opens the Vantello window: try VBScript regular expressions on a text and\n"
    "inspect every match. man vantello explains the window, its keys and its\n"
    "settings file; vantello-match does the same from the command line.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and the licence, and exit\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n";

}  // namespace

const char* VersionText() {
    // The macro must expand to a string literal, because adjacent literals are joined at compile
    // time. The result has static lifetime, so callers never free it.
    return "vantello " VANTELLO_VERSION
           "\n"
           "Copyright (c) 2026 Korvath; free software under the MIT License.\n";
}

bool PrintIfAsked(int argc, const char* const* argv) {
    // Starts at 1 to pass over the program name. With "--version --help" only the version is
    // printed.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        const char* text = arg == "--version"                 ? VersionText()
                           : (arg == "--help" || arg == "-h") ? kHelp
                                                              : nullptr;
        if (text != nullptr) {
            std::fputs(text, stdout);
            return true;
        }
    }
    return false;
}

}  // namespace WindowArguments
