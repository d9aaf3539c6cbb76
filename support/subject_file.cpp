/*
 * Loads a file into text while guessing its encoding from the bytes alone. Read enforces the size
 * limit and turns I/O failures into exceptions, then hands the raw bytes to Decode. Decode tries
 * byte-order marks first, then strict UTF-8, and falls back to a table-driven Windows-1252
 * conversion that cannot fail. The encoding it reports is what NoteFor turns into a notice for the
 * user.
 */
#include "support/subject_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <stdexcept>

namespace SubjectFile {
namespace {

// Windows-1252 differs from Latin-1 in 0x80-0x9F only; its five unassigned bytes there
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their Latin-1 control characters, as Windows reads them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(QByteArrayView bytes) {
    // Each byte gives exactly one UTF-16 unit, so the size is final and the loop fills every
    // position left uninitialized here.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 is negative; without the cast the range test
        // and the table index would go wrong.
        const auto byte = static_cast<unsigned char>(c);
        *out++ =
            QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

bool StartsWith(QByteArrayView bytes, QByteArrayView prefix) {
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// Decodes without a byte-order mark of its own; `failed` tells whether a sequence was invalid.
QString DecodeAs(QStringConverter::Encoding encoding, QByteArrayView bytes, bool& failed) {
    // Stateless makes a sequence cut off at the end of the input an error instead of a state kept
    // for a next call, so "caf" followed by a lone 0xE9 is rejected as UTF-8.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The conversion runs when the decoder's result becomes a QString, so the error flag means
    // something only after that line.
    failed = decoder.hasError();
    return text;
}

std::runtime_error Failure(const QString& message) {
    return std::runtime_error(message.toUtf8().toStdString());
}

}  // namespace

Decoded Decode(QByteArrayView bytes) {
    bool failed = false;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        const QByteArrayView body = bytes.sliced(3);
        QString text = DecodeAs(QStringConverter::Utf8, body, failed);
        // A UTF-8 mark does not prove the rest valid: on an error the body is read again as
        // Windows-1252, still without the mark.
        if (!failed) return {std::move(text), Encoding::Utf8};
        return {FromWindows1252(body), Encoding::Windows1252};
    }
    if (StartsWith(bytes, "\xFF\xFE"))
        return {DecodeAs(QStringConverter::Utf16LE, bytes.sliced(2), failed), Encoding::Utf16LE};
    if (StartsWith(bytes, "\xFE\xFF"))
        return {DecodeAs(QStringConverter::Utf16BE, bytes.sliced(2), failed), Encoding::Utf16BE};
    QString text = DecodeAs(QStringConverter::Utf8, bytes, failed);
    // Pure ASCII and empty input end here as UTF-8, so they bring no note.
    if (!failed) return {std::move(text), Encoding::Utf8};
    return {FromWindows1252(bytes), Encoding::Windows1252};
}

Decoded Read(const QString& path, qint64 maxBytes) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Impossible de lire le fichier \u00AB %1 \u00BB : %2")
                          .arg(name, file.errorString()));
    // This first check refuses a large file before reading it and can name its exact size; the one
    // after the read only knows that the limit was passed.
    const qint64 size = file.size();
    if (size > maxBytes)
        throw Failure(
            QStringLiteral("Le fichier \u00AB %1 \u00BB est trop grand pour le texte : %2 octets, "
                           "au plus %3")
                .arg(name)
                .arg(size)
                .arg(maxBytes));
    // One byte past the limit tells a file that grew (or a device without a size) from one
    // that fits.
    const QByteArray bytes = file.read(maxBytes + 1);
    // A failed read can return few bytes or none, which would otherwise decode as a short or empty
    // text.
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Impossible de lire le fichier \u00AB %1 \u00BB : %2")
                          .arg(name, file.errorString()));
    if (bytes.size() > maxBytes)
        throw Failure(QStringLiteral("Le fichier \u00AB %1 \u00BB est trop grand pour le texte : "
                                     "plus de %2 octets")
                          .arg(name)
                          .arg(maxBytes));
    return Decode(bytes);
}

QString NoteFor(Encoding encoding) {
    if (encoding != Encoding::Windows1252) return {};
    return QStringLiteral("fichier lu en Windows-1252 : ce n'est pas de l'UTF-8");
}

}  // namespace SubjectFile
