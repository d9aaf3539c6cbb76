#pragma once
// The window's own command line: --help (-h) and --version print on standard output and end
// the program before Qt starts, so they need no display. Every other argument goes to
// QApplication, which takes Qt's options (-platform, -style, ...) and ignores the rest.

namespace WindowArguments {

// The text of --version: the program, its version and its licence.
const char* VersionText();

// Prints the help or the version when the arguments (before a "--") ask for one and returns
// true: the program then ends with status 0. Returns false when the window is to open.
bool PrintIfAsked(int argc, const char* const* argv);

}  // namespace WindowArguments
