// Workloads of our own with generated texts (see own_workloads.h).
#include "bench/regex/own_workloads.h"

#include <cstdint>

namespace vantello::bench {
namespace {

constexpr char kNestedText[] = "generated-here/a-runs-10-18.txt";
constexpr char kFarText[] = "generated-here/segments-1mb.txt";

// 90 lines of 10 to 18 'a'; every third ends in "b" (a match), the others in "!b", where
// `(a+)+\1b` tries every way to split the run before it fails (2^18 ways for the longest: a
// backtracker without memo bits needs about 0.1 s for the text).
std::string NestedRunsText() {
    std::string text;
    for (int line = 0; line < 90; ++line) {
        text.append(static_cast<std::size_t>(10 + line % 9), 'a');
        text += line % 3 == 0 ? "b\n" : "!b\n";
    }
    return text;
}

// 8 segments of about 128 KB of pseudo-random lowercase words in which no letter follows itself,
// so no letter appears three times in a row, except at each segment's end: segment k starts with
// letter 'a' + k and ends with that letter three times. `(\w)[\s\S]*\1\1\1` then matches each
// segment whole, and a backtracker walks back from the end of the text to find each match's end.
std::string FarSegmentsText() {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::string text;
    for (int segment = 0; segment < 8; ++segment) {
        const char first = static_cast<char>('a' + segment);
        text += first;
        const std::size_t end = text.size() + 128 * 1024;
        char previous = first;
        while (text.size() < end) {
            const std::size_t length = 2 + next() % 8;
            for (std::size_t i = 0; i < length; ++i) {
                char c = static_cast<char>('a' + 8 + next() % 18);  // never a segment letter
                if (c == previous) c = c == 'z' ? 'i' : static_cast<char>(c + 1);
                text += c;
                previous = c;
            }
            text += next() % 12 == 0 ? '\n' : ' ';
            previous = ' ';
        }
        text += std::string(3, first) + "\n";
    }
    return text;
}

Workload Own(const char* name, const char* haystack, const char* pattern) {
    Workload w;
    w.name = name;
    w.haystack_path = haystack;
    w.origin = "bench/regex/own_workloads.cpp";
    w.pattern = pattern;
    w.own = true;
    return w;
}

}  // namespace

std::vector<Workload> OwnWorkloads() {
    return {
        Own("own-backref-nested-plus", kNestedText, "(a+)+\\1b"),
        Own("own-backref-far-triple", kFarText, "(\\w)[\\s\\S]*\\1\\1\\1"),
        // A quotation up to the same quote mark: a lazy loop before a backreference.
        Own("own-backref-quoted", "rebar/sherlock.txt", "([\"']).*?\\1"),
    };
}

std::unique_ptr<Haystack> MakeOwnHaystack(const std::string& path) {
    if (path == kNestedText) return MakeHaystack(NestedRunsText(), path);
    if (path == kFarText) return MakeHaystack(FarSegmentsText(), path);
    return nullptr;
}

}  // namespace vantello::bench
