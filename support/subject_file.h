#pragma once
// Reading a file as the tester's subject: the bytes are decoded to text by their byte-order mark
// (UTF-8, UTF-16 LE or BE), else as UTF-8 when they are valid UTF-8, else as Windows-1252, which
// maps every byte to a character so that no file is refused for its bytes. Qt Core only.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace SubjectFile {

// The largest file taken as a subject: above 100 MB, below what the subject field can hold
// twice (its undo history keeps the text it replaces).
inline constexpr qint64 kMaxBytes = qint64(128) * 1024 * 1024;

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// The text of `bytes`; a byte-order mark is not part of it.
Decoded Decode(QByteArrayView bytes);

// Reads and decodes the file at `path`. Throws std::runtime_error with a message in French
// (UTF-8) when the file cannot be read or holds more than `maxBytes` bytes.
Decoded Read(const QString& path, qint64 maxBytes = kMaxBytes);

// What the count line says after a load in `encoding`: empty unless the bytes were not UTF-8.
QString NoteFor(Encoding encoding);

}  // namespace SubjectFile
