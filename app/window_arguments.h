#pragma once
// The window's own command line: --help and --version print on standard output and end the
// program before any window opens. Qt's options (-platform, -style, ...) are taken out of the
// arguments by QApplication first.
class QApplication;

namespace WindowArguments {

// The text of --version: the program, its version and its licence.
const char* VersionText();

// Handles --help and --version (print, exit status 0); an unknown option or an operand is
// reported on standard error with the way to --help, exit status 2. Returns when the window
// is to open.
void Process(const QApplication& application);

}  // namespace WindowArguments
