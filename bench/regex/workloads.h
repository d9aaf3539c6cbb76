// Workloads of the regex benchmark: the rows of workloads.tsv and the haystacks they search.
//
// workloads.tsv has one workload per line, five TAB-separated fields:
//   name  flags(- | i | m | im)  haystack (relative to the data folder)  origin  pattern
// The pattern is the rest of the line. Lines starting with '#' and the header line are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantello::bench {

struct PatternFlags {
    bool ignore_case = false;
    bool multiline = false;
};

// Parses "-", "i", "m", "im" (or "mi"). Returns false for anything else.
bool ParseFlags(const std::string& text, PatternFlags* flags);
std::string FlagsText(PatternFlags flags);

// A pattern in the encodings the engines take.
struct PatternSpec {
    std::u16string utf16;
    std::string utf8;
    PatternFlags flags;
};
PatternSpec MakePattern(const std::string& utf8, PatternFlags flags);

// One haystack in every form an engine needs, all made before timing starts.
struct Haystack {
    std::string path;            // as given in workloads.tsv (or on the command line)
    std::size_t file_bytes = 0;  // size on disk, the basis of every MB/s figure
    std::u16string utf16;        // what our engine, PCRE2 and (widened) std::regex search
    std::wstring wide;           // one wchar_t per UTF-16 unit, for std::wregex
    std::string utf8;            // utf16 encoded back to UTF-8, for RE2
    std::vector<std::uint32_t> unit_at_byte;  // utf8 byte offset -> utf16 offset
};
// Converts a text (the bytes of a file) into every form.
std::unique_ptr<Haystack> MakeHaystack(const std::string& utf8, const std::string& display_path);
// Reads and converts a file. Returns null when it cannot be read.
std::unique_ptr<Haystack> LoadHaystack(const std::string& full_path,
                                       const std::string& display_path);

struct Workload {
    std::string name;
    PatternFlags flags;
    std::string haystack_path;  // relative to the data folder
    std::string origin;
    std::string pattern;  // UTF-8
    bool own = false;     // defined in own_workloads.cpp, not in workloads.tsv
};

// Parses workloads.tsv. On failure returns false with a message in *error.
bool LoadWorkloads(const std::string& tsv_path, std::vector<Workload>* out, std::string* error);

// Haystacks by relative path, each loaded (or, for our own workloads, generated) once however many
// workloads share it.
class HaystackCache {
  public:
    explicit HaystackCache(std::string data_dir) : data_dir_(std::move(data_dir)) {}
    const Haystack* Get(const std::string& relative_path);

  private:
    std::string data_dir_;
    std::map<std::string, std::unique_ptr<Haystack>> loaded_;
};

}  // namespace vantello::bench
