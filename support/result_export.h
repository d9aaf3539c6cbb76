#pragma once
// The results of a run as files: the list's lines as text, or one record per match (index,
// length, value, sub-matches with null for a group that took no part) as CSV or JSON, all in
// UTF-8. Saving writes a temporary file beside the target and renames it over the target, so
// a failed save never leaves half a file.
#include <QSaveFile>
#include <QString>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regex_layer/regex_interfaces.h"

namespace ResultExport {

struct Record {
    std::int32_t index = 0;
    std::int32_t length = 0;
    std::u16string value;
    std::vector<std::optional<std::u16string>> subMatches;  // nullopt: the group took no part
    bool operator==(const Record&) const = default;
};

// One record per match of `matches`.
std::vector<Record> Collect(VBScriptRegex::IMatchCollection& matches);

// One line per list line, each ended by "\n". A lone surrogate, which UTF-8 cannot carry,
// becomes U+FFFD here and in CSV.
std::string ToText(const std::vector<std::u16string>& lines);
// A header "index,length,value,1,2,…" and one row per record, RFC 4180 quoting (a field with a
// quote, a comma or a line break is quoted, quotes doubled); lines end with "\r\n". An empty
// sub-match is "" and a group that took no part an empty field.
std::string ToCsv(const std::vector<Record>& records);
// [{"index":…,"length":…,"value":"…","subMatches":["…",null]}, …]; a lone surrogate is written
// as its \uXXXX escape, so the value survives exactly.
std::string ToJson(const std::vector<Record>& records);

// The same formats a piece at a time, for a save that streams millions of records to its file
// without holding them all: a record as views into the text it came from.
struct RecordView {
    std::int32_t index = 0;
    std::int32_t length = 0;
    std::u16string_view value;
    std::span<const std::optional<std::u16string_view>> subMatches;
};
void AppendLine(std::string& out, std::u16string_view line);  // one text line and its "\n"
void AppendCsvHeader(std::string& out, std::size_t groups);
void AppendCsvRow(std::string& out, const RecordView& record, std::size_t groups);
void AppendJsonRecord(std::string& out, const RecordView& record, bool first);
void AppendJsonEnd(std::string& out, bool empty);  // after the last record (or none)

// A file written in pieces through a temporary file beside `path`, renamed over it by Commit
// only: a save that fails or is given up (destroyed uncommitted) leaves the target unchanged.
// Failures throw std::runtime_error with the French message of SaveAtomically.
class StreamedFile {
  public:
    explicit StreamedFile(const QString& path);
    ~StreamedFile();
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    void Write(std::string& bytes);  // writes and empties `bytes`
    void Commit(std::string& rest);  // writes the rest and renames over the target

  private:
    [[noreturn]] void Fail();
    QSaveFile file_;
    bool committed_ = false;
};

// Writes `bytes` to `path` through a temporary file and a rename. Throws std::runtime_error
// with a French message naming the file when that fails; the target is then unchanged.
void SaveAtomically(const QString& path, const std::string& bytes);

}  // namespace ResultExport
