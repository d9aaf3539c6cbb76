// Workloads of the regex benchmark: the rows of the workload tables of one or more data folders
// and the haystacks they search.
//
// A data folder holds `workloads.tsv` (the first set, the one the per-row targets judge) and/or
// further tables named `workloads-*.tsv` (read in name order), each naming its haystacks relative
// to the folder. Every table has one workload per line, five TAB-separated fields:
//   name  flags(- | i | m | im)  haystack (relative to the data folder)  origin  pattern
// The pattern is the rest of the line. Lines starting with '#' and the header line are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    std::string haystack_path;  // relative to data_dir
    std::string data_dir;       // the folder of the table that names it (empty for our own)
    std::string table;          // file name of that table ("workloads.tsv", ...)
    std::string origin;
    std::string pattern;     // UTF-8
    bool own = false;        // defined in own_workloads.cpp, not in a table
    bool first_set = false;  // from a folder's workloads.tsv: the rows the per-row targets judge
};

// The table every data folder has; its rows form the first set.
inline constexpr std::string_view kFirstSetTable = "workloads.tsv";

// Parses one table. On failure returns false with a message in *error.
bool LoadWorkloads(const std::string& tsv_path, std::vector<Workload>* out, std::string* error);

// The tables of a data folder: workloads.tsv first when there is one, then workloads-*.tsv in name
// order. Empty when the folder has none (or cannot be read).
std::vector<std::string> WorkloadTables(const std::string& data_dir);

// Haystacks by path, each loaded (or, for our own workloads, generated) once however many
// workloads share it.
class HaystackCache {
  public:
    // Null when the file cannot be read.
    const Haystack* Get(const Workload& workload);

  private:
    std::map<std::string, std::unique_ptr<Haystack>> loaded_;
};

}  // namespace vantello::bench
