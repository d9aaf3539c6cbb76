#include "app/window_arguments.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

#ifndef VANTELLO_VERSION
#error "VANTELLO_VERSION must be defined by the build"
#endif

namespace WindowArguments {

const char* VersionText() {
    return "vantello " VANTELLO_VERSION
           "\n"
           "Copyright (c) 2026 Korvath; free software under the MIT License.\n";
}

void Process(const QApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Opens the Vantello window: try VBScript regular expressions on a text and inspect "
        "every match."));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and the licence, and exit."));
    parser.addOption(version);
    if (!parser.parse(application.arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString problem = parser.errorText().isEmpty()
                                    ? QStringLiteral("vantello takes no operand: ") +
                                          parser.positionalArguments().join(QLatin1Char(' '))
                                    : parser.errorText();
        std::fprintf(stderr, "vantello: %s\nTry 'vantello --help'.\n", qPrintable(problem));
        std::exit(2);
    }
    if (parser.isSet(version)) {
        std::fputs(VersionText(), stdout);
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
}

}  // namespace WindowArguments
