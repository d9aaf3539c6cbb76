// vantello-bench-window: the tester window on big results, from the click on "Tester" to the
// last line listed (and painted), offscreen. Each case runs in a child process of its own, so
// that its peak resident size (ru_maxrss) is its own.
//
//   vantello-bench-window                 every case
//   vantello-bench-window --case NAME     one case
//
// Cases: dot-20mb ((.) on 20 MB of English prose made here), word-20mb (\w+ on the same),
// lines-1m (\w+ on prose of exactly 1,000,000 words: a run that lists 1 M lines).
//
// Per case one line "case=NAME total_s=X peak_mb=Y total_cpu_s=Z" (Z: the processor time of the
// same span, which a busy machine stretches far less than the wall clock), then the stages, each
// measured after the window's run by a pass of its own over the same subject in the same process:
//   bare_engine_s  the engine alone (Pattern::FindAll)
//   engine_s       the search through the regex layer (Regex::Create + ExecuteAll: the subject
//                  copied into the call, the engine's result objects)
//   layer_s        the run's calls to the layer, without forming lines
//   forming_s      forming the lines on top of those calls
//   highlights_s   showing the highlights from the run's places
//   list_s         what is left of the total: the list taking the lines and the view painting
// and the ratio of the whole run, the list's own cost set aside, to the bare engine's search.
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/com/server.h"
#include "engine/pattern.h"
#include "platform/com/runtime.h"
#include "regex_layer/regex.h"
#include "support/result_lines.h"
#include "window_api/tester_window.h"

namespace {

struct Case {
    const char* name;
    const char16_t* pattern;
    std::size_t bytes;  // the subject's size; 0: sized by words instead
    std::size_t words;
    double targetSeconds;
    double targetMb;  // 0: none
};

constexpr Case kCases[] = {
    {"dot-20mb", u"(.)", 20u << 20, 0, 15.0, 1200.0},
    {"word-20mb", u"\\w+", 20u << 20, 0, 2.0, 0},
    {"lines-1m", u"\\w+", 0, 1'000'000, 0.5, 0},
};

// English prose: sentences of common words with commas and periods, lines of about 70
// characters, a blank line between paragraphs. The same text on every call.
QString Prose(std::size_t bytes, std::size_t words) {
    static const char* const kWords[] = {
        "the",     "of",      "and",     "to",       "in",        "a",       "is",      "that",
        "for",     "it",      "as",      "was",      "with",      "be",      "by",      "on",
        "not",     "he",      "this",    "are",      "or",        "his",     "from",    "at",
        "which",   "but",     "have",    "an",       "had",       "they",    "you",     "were",
        "their",   "one",     "all",     "we",       "can",       "her",     "has",     "there",
        "been",    "if",      "more",    "when",     "will",      "would",   "who",     "so",
        "river",   "morning", "garden",  "question", "afternoon", "window",  "letter",  "country",
        "evening", "village", "history", "machine",  "certainly", "through", "nothing", "between"};
    std::mt19937 random(20261218);
    std::string text;
    text.reserve(bytes ? bytes + 64 : words * 7);
    std::size_t lineLength = 0, sentence = 0, paragraph = 0, count = 0;
    bool capital = true;
    while (bytes ? text.size() < bytes : count < words) {
        std::string word = kWords[random() % (sizeof kWords / sizeof *kWords)];
        if (capital) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        capital = false;
        text += word;
        ++count;
        lineLength += word.size();
        ++sentence;
        if (sentence > 6 + random() % 12) {
            text += '.';
            sentence = 0;
            capital = true;
            ++paragraph;
        } else if (random() % 9 == 0) {
            text += ',';
        }
        if (paragraph > 5 + random() % 4) {
            text += "\n\n";
            paragraph = 0;
            lineLength = 0;
        } else if (lineLength > 70) {
            text += '\n';
            lineLength = 0;
        } else {
            text += ' ';
            ++lineLength;
        }
    }
    if (bytes) text.resize(bytes);
    return QString::fromLatin1(text);
}

// The processor time the process has used, every thread counted: on a machine shared with other
// work the wall-clock figures stretch, this one much less.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

double Seconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

int RunCase(int argc, char* argv[], const Case& c) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;  // the window's placement store: never the user's
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    if (!com::SUCCEEDED(com::CoInitialize(nullptr))) return 3;
    const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
    QString failure;
    TesterWindow::SetErrorPresenter([&](const QString&, const QString& text) { failure = text; });

    const QString subject = Prose(c.bytes, c.words);
    const QString pattern = QString::fromUtf16(c.pattern);
    double total = 0, totalCpu = 0;
    int lines = 0, matchCount = 0;
    long peak = 0;
    double highlights = 0;
    {
        const std::unique_ptr<TesterWindow> window = TesterWindow::Create();
        window->Widget().show();
        window->SetPattern(pattern);
        window->SetSubject(subject);
        QApplication::processEvents();

        QElapsedTimer timer;
        const double cpuBefore = CpuSeconds();
        timer.start();
        window->ClickTester();          // the whole "Tester": run, count line, highlights
        QApplication::processEvents();  // the list laid out and painted
        total = Seconds(timer);
        totalCpu = CpuSeconds() - cpuBefore;
        peak = PeakMb();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(failure));
            return 4;
        }
        lines = window->ListedLines();
        matchCount = window->LastMatchCount();

        timer.restart();
        window->ShowRunHighlights();
        highlights = Seconds(timer);
        window->ClearResults();
    }

    // The stages, each a pass of its own over the same subject.
    QElapsedTimer timer;
    timer.start();
    const auto compiled =
        vantello::engine::Pattern::Compile(View(pattern), vantello::engine::kNone);
    const auto found = compiled.FindAll(View(subject), true);
    const double bare = Seconds(timer);

    timer.restart();
    const auto regex = VBScriptRegex::Regex::Create(View(pattern), {});
    auto matches = regex->ExecuteAll(View(subject));
    const double engine = Seconds(timer);

    timer.restart();
    std::size_t units = 0;
    const std::int32_t count = matches->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        units += matches->GetItem(i)->GetValue().size();
        const auto subMatches = matches->GetItem(i)->GetSubMatches();
        const std::int32_t groups = subMatches->GetCount();
        for (std::int32_t j = 0; j < groups; ++j) units += subMatches->GetItem(j).vt();
    }
    units += static_cast<std::size_t>(matches->GetCount());
    const double layer = Seconds(timer);

    timer.restart();
    ResultLines::EmitLinesAt(*matches.get(), [&](const std::u16string& line,
                                                 ResultLines::LinePlace) { units += line.size(); });
    const double formingWithCalls = Seconds(timer);
    const double forming = std::max(0.0, formingWithCalls - layer);
    const double list = std::max(0.0, total - engine - formingWithCalls - highlights);

    std::printf("case=%s total_s=%.3f peak_mb=%ld total_cpu_s=%.3f\n", c.name, total, peak,
                totalCpu);
    std::printf(
        "  matches=%d lines=%d bare_engine_s=%.3f engine_s=%.3f layer_s=%.3f forming_s=%.3f "
        "list_s=%.3f highlights_s=%.3f (found %zu, %zu units read)\n",
        matchCount, lines, bare, engine, layer, forming, list, highlights, found.size(), units);
    const double ratio = bare > 0 ? (total - list) / bare : 0;
    std::printf(
        "  run without the list / bare engine = %.1fx (target <= 5x); target total <= %.1f s: %s",
        ratio, c.targetSeconds, total <= c.targetSeconds ? "met" : "NOT met");
    if (c.targetMb > 0)
        std::printf("; target peak <= %.0f MB: %s", c.targetMb,
                    peak <= c.targetMb ? "met" : "NOT met");
    std::printf("\n");
    com::CoUninitialize();
    return 0;
}

int RunAll(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    int failed = 0;
    for (const Case& c : kCases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--case", c.name});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("case=%s failed\n", c.name);
            ++failed;
            continue;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--case") == 0) {
        for (const Case& c : kCases)
            if (std::strcmp(argv[2], c.name) == 0) return RunCase(argc, argv, c);
        std::fprintf(stderr, "unknown case %s\n", argv[2]);
        return 2;
    }
    return RunAll(argc, argv);
}
