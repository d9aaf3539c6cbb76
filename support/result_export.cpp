/*
 * Copies the matches of a collection into plain records and writes them as text lines, CSV or
 * JSON, in UTF-8. The Append functions add one piece at a time to a caller's buffer, and ToText,
 * ToCsv and ToJson build a whole document from the same pieces. Bytes reach the disk through a
 * QSaveFile, either in portions with StreamedFile or in one go with SaveAtomically. In both, the
 * target is replaced only by a successful commit, and a failure is thrown as a runtime_error with
 * a French message.
 */
#include "support/result_export.h"

#include <QSaveFile>
#include <cstdio>
#include <stdexcept>

#include "platform/com/variant.h"

namespace ResultExport {
namespace {

bool IsHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The first byte tells the length of the sequence and each later byte carries six bits: U+00E9
// gives C3 A9, U+20AC gives E2 82 AC and U+1F600 gives F0 9F 98 80. Surrogates are not checked
// here; AppendText joins or diverts them before calling.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 to UTF-8; `loneSurrogate` decides what a unpaired surrogate becomes.
template <class Lone>
void AppendText(std::string& out, std::u16string_view text, Lone loneSurrogate) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // Each half carries ten bits above its range's start: D83D DE00 gives 10000 + F400 +
            // 200 = 1F600, in hexadecimal.
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHigh(unit) || IsLow(unit)) {
            loneSurrogate(out, unit);
        } else {
            AppendUtf8(out, unit);
        }
    }
}

// For lines and CSV, which have no escape for an unpaired surrogate: the character U+FFFD takes
// its place and the original unit is lost.
void Replacement(std::string& out, char16_t) {
    AppendUtf8(out, 0xFFFD);
}

// Quotes a field only when it holds a comma, a quote or a line break, unless `alwaysQuote` is set;
// a"b becomes "a""b". Searching the converted bytes works because in UTF-8 the bytes of a
// non-ASCII character are all 0x80 or above and can't pass for these characters.
void CsvField(std::string& out, std::u16string_view text, bool alwaysQuote) {
    std::string field;
    AppendText(field, text, Replacement);
    if (!alwaysQuote && field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void JsonString(std::string& out, std::u16string_view text) {
    out += '"';
    std::string plain;
    const auto escape = [](std::string& to, char16_t unit) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(unit));
        to += hex;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20) {
            escape(out, unit);
        } else {
            std::size_t end = i + 1;  // a run of ordinary units, converted in one go
            // Both halves of a surrogate pair count as ordinary units here, so a run never ends
            // between them and AppendText sees the pair whole.
            while (end < text.size() && text[end] >= 0x20 && text[end] != u'"' &&
                   text[end] != u'\\')
                ++end;
            AppendText(out, text.substr(i, end - i), escape);
            // The loop's own increment then lands on `end`, the first unit outside the run.
            i = end - 1;
        }
    }
    out += '"';
}

}  // namespace

// The records own their texts and stay valid after the collection is gone. Both pointers are
// released at the end of each turn, before the next GetItem, which lets a collection that recycles
// its match objects hand the same one out again.
std::vector<Record> Collect(VBScriptRegex::IMatchCollection& matches) {
    std::vector<Record> records;
    const std::int32_t count = matches.GetCount();
    // Guards the conversion to an unsigned size: a negative count reserves nothing, and the loop
    // doesn't run either.
    records.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        const com::ComPtr<VBScriptRegex::IMatch> match = matches.GetItem(i);
        Record record{match->GetFirstIndex(), match->GetLength(), match->GetValue(), {}};
        const com::ComPtr<VBScriptRegex::ISubMatches> subMatches = match->GetSubMatches();
        const std::int32_t subCount = subMatches->GetCount();
        for (std::int32_t j = 0; j < subCount; ++j) {
            const com::Variant value = subMatches->GetItem(j);
            // Only a string counts as a captured text, even an empty one. Any other kind, such as
            // Empty for a group that took no part, is stored as nullopt, and the writers below
            // keep the two apart.
            if (value.vt() == com::VT_BSTR)
                record.subMatches.emplace_back(value.ToText());
            else
                record.subMatches.emplace_back(std::nullopt);
        }
        records.push_back(std::move(record));
    }
    return records;
}

void AppendLine(std::string& out, std::u16string_view line) {
    AppendText(out, line, Replacement);
    out += '\n';
}

// Group columns are numbered from 1, so two groups give index,length,value,1,2. Rows must be
// written with the same `groups` to line up with this header.
void AppendCsvHeader(std::string& out, std::size_t groups) {
    out += "index,length,value";
    for (std::size_t k = 1; k <= groups; ++k) {
        out += ',';
        out += std::to_string(k);
    }
    out += "\r\n";
}

void AppendCsvRow(std::string& out, const RecordView& record, std::size_t groups) {
    out += std::to_string(record.index);
    out += ',';
    out += std::to_string(record.length);
    out += ',';
    CsvField(out, record.value, false);
    // Writes exactly `groups` columns whatever the record holds: missing ones stay empty and
    // surplus ones are left out. An absent group leaves nothing between the commas, while a group
    // that matched empty text is forced to "".
    for (std::size_t k = 0; k < groups; ++k) {
        out += ',';
        if (k < record.subMatches.size() && record.subMatches[k])
            CsvField(out, *record.subMatches[k], record.subMatches[k]->empty());
    }
    out += "\r\n";
}

// The separator is written before the record, not after it, so nobody needs to know in advance
// which record is the last. `first` must be true for the first record only, as that call also
// opens the array.
void AppendJsonRecord(std::string& out, const RecordView& record, bool first) {
    out += first ? "[\n" : ",\n";
    out += "{\"index\":" + std::to_string(record.index) +
           ",\"length\":" + std::to_string(record.length) + ",\"value\":";
    JsonString(out, record.value);
    out += ",\"subMatches\":[";
    for (std::size_t k = 0; k < record.subMatches.size(); ++k) {
        if (k > 0) out += ',';
        if (record.subMatches[k])
            JsonString(out, *record.subMatches[k]);
        else
            out += "null";
    }
    out += "]}";
}

// `empty` must be true exactly when no record was appended. In that case the opening bracket was
// never written, so both brackets are written here.
void AppendJsonEnd(std::string& out, bool empty) {
    out += empty ? "[]\n" : "\n]\n";
}

namespace {
// A record's view, its sub-matches in `subMatches` (reused from record to record).
RecordView ViewOf(const Record& record,
                  std::vector<std::optional<std::u16string_view>>& subMatches) {
    // The buffer keeps its capacity between records, but the previous record's view must no longer
    // be in use when this runs. The new entries point into `record`, which has to outlive them.
    subMatches.clear();
    for (const std::optional<std::u16string>& text : record.subMatches)
        subMatches.push_back(text ? std::optional<std::u16string_view>(*text) : std::nullopt);
    return RecordView{record.index, record.length, record.value, subMatches};
}
}  // namespace

std::string ToText(const std::vector<std::u16string>& lines) {
    std::string out;
    for (const std::u16string& line : lines) AppendLine(out, line);
    return out;
}

std::string ToCsv(const std::vector<Record>& records) {
    std::size_t groups = 0;
    // The header comes first and needs the widest record, hence a separate pass before any row is
    // written.
    for (const Record& record : records) groups = std::max(groups, record.subMatches.size());
    std::string out;
    AppendCsvHeader(out, groups);
    std::vector<std::optional<std::u16string_view>> subMatches;
    for (const Record& record : records) AppendCsvRow(out, ViewOf(record, subMatches), groups);
    return out;
}

std::string ToJson(const std::vector<Record>& records) {
    std::string out;
    std::vector<std::optional<std::u16string_view>> subMatches;
    for (std::size_t r = 0; r < records.size(); ++r)
        AppendJsonRecord(out, ViewOf(records[r], subMatches), r == 0);
    AppendJsonEnd(out, records.empty());
    return out;
}

// The file is opened without text mode, so the line ends chosen by the writers reach the disk
// unchanged. If opening fails the constructor throws and the destructor doesn't run, which is why
// Fail cancels the file itself.
StreamedFile::StreamedFile(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly)) Fail();
}

StreamedFile::~StreamedFile() {
    if (!committed_) file_.cancelWriting();  // the target stays as it was
}

void StreamedFile::Fail() {
    // Read before cancelling, because cancelWriting puts its own message in place of the real
    // cause.
    const QString reason = file_.errorString();
    file_.cancelWriting();
    throw std::runtime_error(QStringLiteral("Impossible d'enregistrer « %1 » : %2")
                                 .arg(file_.fileName(), reason)
                                 .toStdString());
}

// Empties the buffer once its bytes are accepted, so the caller can go on filling the same string.
// A short write counts as a failure; Fail throws, and the buffer then keeps its content.
void StreamedFile::Write(std::string& bytes) {
    if (bytes.empty()) return;
    if (file_.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        Fail();
    bytes.clear();
}

void StreamedFile::Commit(std::string& rest) {
    Write(rest);
    if (!file_.commit()) Fail();
    // Reached only after a successful commit. If anything above throws, the flag stays unset and
    // the destructor cancels the writing.
    committed_ = true;
}

void SaveAtomically(const QString& path, const std::string& bytes) {
    QSaveFile file(path);  // a temporary file beside `path`, renamed over it on commit
    // Each call ends the function by throwing, so the steps below run only if the previous one
    // succeeded. The reason is again read before cancelWriting can replace it.
    const auto fail = [&] {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(
            QStringLiteral("Impossible d'enregistrer « %1 » : %2").arg(path, reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) fail();
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        fail();
    if (!file.commit()) fail();
}

}  // namespace ResultExport
