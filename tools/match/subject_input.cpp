#include "tools/match/subject_input.h"

#include <cstring>
#include <optional>

#include "platform/com/utf8.h"
#include "tools/match/system.h"

namespace vantello::tools {
namespace {

std::string InvalidUtf8(const std::string& shownName, std::uint64_t at, std::string_view role) {
    return shownName + ": invalid UTF-8 at byte " + std::to_string(at) + " (the " +
           std::string(role) + " must be UTF-8 text)";
}

// Appends `bytes` decoded, each byte that does not start a valid sequence as U+FFFD.
void AppendLossy(std::u16string& text, std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t badAt = 0;
        if (std::optional<std::u16string> whole = com::FromUtf8(bytes, &badAt)) {
            text += *whole;
            return;
        }
        text += *com::FromUtf8(bytes.substr(0, badAt));
        text += u'\xFFFD';
        bytes.remove_prefix(badAt + 1);
    }
}

// The end of the last complete UTF-8 sequence among the first `size` bytes (a sequence cut
// by the end is left for the next read; anything malformed is left for the decoder to judge).
std::size_t CompleteSequencesEnd(const std::string& bytes, std::size_t size) {
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte < 0x80             ? 1
                                   : (byte & 0xE0) == 0xC0 ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// One input, open, with the name its errors carry.
class Input {
  public:
    explicit Input(const std::string& name) : shownName_(ShownInputName(name)) {
        try {
            file_.emplace(name == "-" ? std::nullopt : std::optional(name));
            kind_ = file_->GetKind();
        } catch (const sys::SystemError& error) {
            Fail(error.what());
        }
        if (kind_ == sys::InputFile::Kind::Directory) Fail("is a directory");
    }

    // Refuses, before reading, a file whose UTF-16 form (`bytesPerByte` bytes for each of its
    // bytes at most) cannot be searched or held. Returns its size (0 when unknown).
    std::uint64_t CheckedSize(std::uint64_t bytesPerByte) {
        if (kind_ != sys::InputFile::Kind::Regular) return 0;
        std::uint64_t size = 0;
        try {
            size = file_->Size();
        } catch (const sys::SystemError& error) {
            Fail(error.what());
        }
        if (size > kMaxSubjectUnits)
            Fail("too large: " + std::to_string(size) + " bytes, and a search takes at most " +
                 std::to_string(kMaxSubjectUnits) + " characters");
        const std::uint64_t needed = size * bytesPerByte, ceiling = sys::MemoryCeiling();
        if (needed > ceiling)
            Fail("too large for memory: its " + std::to_string(size) + " bytes take " +
                 std::to_string(needed) + " bytes once read, and this process may use " +
                 std::to_string(ceiling));
        return size;
    }

    std::size_t ReadSome(char* into, std::size_t room) {
        try {
            return file_->ReadSome(into, room);
        } catch (const sys::SystemError& error) {
            Fail(error.what());
        }
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw InputError(shownName_ + ": " + why);
    }
    const std::string& ShownName() const { return shownName_; }

  private:
    std::string shownName_;
    std::optional<sys::InputFile> file_;
    sys::InputFile::Kind kind_ = sys::InputFile::Kind::Other;
};

constexpr std::size_t kPiece = 1 << 20;

}  // namespace

std::string ShownInputName(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

Subject ReadSubject(const std::string& name, BinaryRule rule) {
    Input input(name);
    Subject subject;
    std::u16string& text = subject.text;
    text.reserve(std::size_t(input.CheckedSize(sizeof(char16_t))));
    std::string piece(kPiece, '\0');
    std::size_t carried = 0;                // bytes of a sequence cut by the end of the last read
    std::uint64_t decodedBytes = 0;         // bytes before `piece`, for the error's offset
    std::optional<std::uint64_t> firstBad;  // a binary file may hold bytes that are not UTF-8
    for (;;) {
        const std::size_t got = input.ReadSome(piece.data() + carried, piece.size() - carried);
        const std::size_t size = carried + got;
        if (rule != BinaryRule::Text && !subject.binary &&
            std::memchr(piece.data(), 0, size) != nullptr) {
            subject.binary = true;
            if (rule == BinaryRule::Skip) {
                std::u16string().swap(text);
                return subject;
            }
        }
        const std::size_t whole = got == 0 ? size : CompleteSequencesEnd(piece, size);
        const std::string_view bytes(piece.data(), whole);
        std::size_t badAt = 0;
        if (const std::optional<std::u16string> decoded = com::FromUtf8(bytes, &badAt)) {
            text += *decoded;
        } else if (rule == BinaryRule::Text) {
            throw InputError(InvalidUtf8(input.ShownName(), decodedBytes + badAt, "subject"));
        } else {
            if (!firstBad) firstBad = decodedBytes + badAt;
            AppendLossy(text, bytes);
        }
        if (text.size() > kMaxSubjectUnits)  // a pipe, whose size was not known
            input.Fail("too large: more than the " + std::to_string(kMaxSubjectUnits) +
                       " characters a search takes");
        decodedBytes += whole;
        carried = size - whole;
        std::memmove(piece.data(), piece.data() + whole, carried);
        if (got == 0) break;
    }
    if (firstBad && !subject.binary)
        throw InputError(InvalidUtf8(input.ShownName(), *firstBad, "subject"));
    return subject;
}

std::string ReadBytes(const std::string& name) {
    Input input(name);
    std::string bytes;
    std::size_t used = 0;
    // A regular file's size is known: one buffer of that size, one pass. A pipe grows it.
    bytes.resize(std::size_t(input.CheckedSize(1 + sizeof(char16_t))) + 1);
    if (bytes.size() < 64 * 1024) bytes.resize(64 * 1024);
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const std::size_t got = input.ReadSome(bytes.data() + used, bytes.size() - used);
        if (got == 0) break;
        used += got;
    }
    bytes.resize(used);
    return bytes;
}

std::u16string DecodeUtf8(std::string_view bytes, const std::string& name, std::string_view role) {
    std::size_t badAt = 0;
    std::optional<std::u16string> text = com::FromUtf8(bytes, &badAt);
    if (!text) throw InputError(InvalidUtf8(ShownInputName(name), badAt, role));
    return std::move(*text);
}

}  // namespace vantello::tools
