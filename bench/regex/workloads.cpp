// Workload and haystack loading for the regex benchmark (see workloads.h).
#include "bench/regex/workloads.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/regex/own_workloads.h"
#include "bench/regex/text.h"

namespace vantello::bench {

// Parses workload tables and prepares the patterns and haystacks they describe. WorkloadTables
// finds the tables of a folder, LoadWorkloads turns one into rows, and HaystackCache::Get later
// uses a row's data_dir and haystack_path to load its text. Patterns and haystacks pass through
// the same conversion to UTF-16 and back, so malformed bytes are replaced alike in both.
// ParseFlags rejects repeated letters and writes its output only on success.
bool ParseFlags(const std::string& text, PatternFlags* flags) {
    PatternFlags f;
    if (text == "-") {
        *flags = f;
        return true;
    }
    if (text.empty()) return false;
    for (char c : text) {
        if (c == 'i' && !f.ignore_case) {
            f.ignore_case = true;
        } else if (c == 'm' && !f.multiline) {
            f.multiline = true;
        } else {
            return false;
        }
    }
    *flags = f;
    return true;
}

// Writes i before m, so flags parsed from "mi" come back as "im".
std::string FlagsText(PatternFlags flags) {
    std::string s;
    if (flags.ignore_case) s += 'i';
    if (flags.multiline) s += 'm';
    return s.empty() ? "-" : s;
}

PatternSpec MakePattern(const std::string& utf8, PatternFlags flags) {
    PatternSpec p;
    p.utf16 = Utf8ToUtf16(utf8);
    // Encoded back from utf16 rather than copied from the argument, so both forms hold the same
    // characters even if the input was malformed.
    p.utf8 = Utf16ToUtf8(p.utf16);
    p.flags = flags;
    return p;
}

std::unique_ptr<Haystack> MakeHaystack(const std::string& utf8, const std::string& display_path) {
    auto h = std::make_unique<Haystack>();
    h->path = display_path;
    // Counts the input bytes, which can differ from the size of the utf8 member: a stray 0xFF is
    // one byte here but three there, as U+FFFD.
    h->file_bytes = utf8.size();
    h->utf16 = Utf8ToUtf16(utf8);
    h->wide = Utf16ToWideUnits(h->utf16);
    h->utf8 = Utf16ToUtf8(h->utf16, &h->unit_at_byte);
    return h;
}

std::unique_ptr<Haystack> LoadHaystack(const std::string& full_path,
                                       const std::string& display_path) {
    const auto bytes = ReadFile(full_path);
    return bytes ? MakeHaystack(*bytes, display_path) : nullptr;
}

namespace {

// Returns at least one field, and fewer than max_fields when tabs run out, so callers must check
// the size.
std::vector<std::string> SplitTabs(const std::string& line, std::size_t max_fields) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Stops one short of the limit to leave room for the remainder. With a limit of 2, "a", tab,
    // "b", tab, "c" splits into "a" and "b", tab, "c".
    while (fields.size() + 1 < max_fields) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) break;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));  // the pattern keeps any further tabs
    return fields;
}

}  // namespace

// Appends to *out, so several tables can be loaded into one vector. Rows read before a bad line
// stay there when it returns false.
bool LoadWorkloads(const std::string& tsv_path, std::vector<Workload>* out, std::string* error) {
    std::ifstream in(tsv_path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + tsv_path;
        return false;
    }
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        // The stream is binary, so the carriage return of a CRLF line is still present and would
        // otherwise become part of the pattern.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = SplitTabs(line, 5);
        // Must come before the checks below, as "flags" is not a valid flag text and the header
        // would be reported as an error.
        if (fields.size() == 5 && fields[0] == "name" && fields[1] == "flags") continue;  // header
        Workload w;
        // The size test comes first, since the later operands index into fields. An empty haystack
        // or origin field is accepted.
        if (fields.size() != 5 || fields[0].empty() || fields[4].empty() ||
            !ParseFlags(fields[1], &w.flags)) {
            std::ostringstream msg;
            msg << tsv_path << ":" << line_number
                << ": expected name, flags (- i m im), haystack, origin, pattern";
            *error = msg.str();
            return false;
        }
        w.name = fields[0];
        w.haystack_path = fields[2];
        const std::filesystem::path path(tsv_path);
        // Empty when tsv_path has no folder part; HaystackCache::Get then uses the haystack path
        // as it is.
        w.data_dir = path.parent_path().string();
        w.table = path.filename().string();
        w.first_set = w.table == kFirstSetTable;
        w.origin = fields[3];
        w.pattern = fields[4];
        out->push_back(std::move(w));
    }
    return true;
}

std::vector<std::string> WorkloadTables(const std::string& data_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> tables;
    // With an error code the iterator does not throw on an unreadable folder but equals the end,
    // so the loop is skipped.
    for (const auto& entry : fs::directory_iterator(data_dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Accepts workloads.tsv and workloads-x.tsv but not workloads2.tsv.
        if (name.starts_with("workloads") && name.ends_with(".tsv") &&
            (name == kFirstSetTable || name.starts_with("workloads-")) && entry.is_regular_file(ec))
            tables.push_back(entry.path().string());
    }
    // "workloads.tsv" sorts before "workloads-*.tsv" only by rule, not by character order.
    std::sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        const bool a_first = fs::path(a).filename() == kFirstSetTable;
        const bool b_first = fs::path(b).filename() == kFirstSetTable;
        // Plain order would put workloads-a.tsv first, because '-' sorts before '.'.
        return a_first != b_first ? a_first : a < b;
    });
    return tables;
}

// The cache owns the haystack, and the pointer stays valid as long as the cache does, since
// entries are never removed. A failed load is stored as null, so it is not tried again.
const Haystack* HaystackCache::Get(const Workload& workload) {
    const std::string key = workload.data_dir.empty()
                                ? workload.haystack_path
                                : workload.data_dir + "/" + workload.haystack_path;
    auto it = loaded_.find(key);
    if (it == loaded_.end()) {
        auto haystack = workload.own ? MakeOwnHaystack(workload.haystack_path) : nullptr;
        // Also reached for an own workload whose generator returned null, in which case its path
        // is read as a file.
        if (!haystack) haystack = LoadHaystack(key, workload.haystack_path);
        it = loaded_.emplace(key, std::move(haystack)).first;
    }
    return it->second.get();
}

}  // namespace vantello::bench
