// A file's bytes as the subject's text: byte-order marks, UTF-8, the Windows-1252 fallback for
// bytes that are not UTF-8, and the files that are refused with a clear message.
#include "support/subject_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

namespace {

using SubjectFile::Encoding;

// One row of the table: a file's bytes and what Decode must make of them.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString text;
    Encoding encoding;
};

TEST(SubjectFileDecode, EachEncodingGivesItsText) {
    // The UTF-16 rows contain zero bytes, so they give their length, 12 (two for the mark, ten for
    // the text); from the literal alone QByteArray would stop at the first zero. One invalid UTF-8
    // sequence sends the whole content to Windows-1252: ED A0 80 becomes U+00ED, U+00A0 and
    // U+20AC, a character for each byte. A UTF-8 mark is still removed in that case, as EF BB BF
    // E9 gives just U+00E9.
    const DecodeCase cases[] = {
        {"empty", QByteArray(), QString(), Encoding::Utf8},
        {"ascii", QByteArray("a\nb"), QStringLiteral("a\nb"), Encoding::Utf8},
        {"utf8", QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
         QStringLiteral("caf\u00E9 \u20AC \U0001F600"), Encoding::Utf8},
        {"utf8 bom stripped", QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9"),
         QStringLiteral("\u00E9t\u00E9"), Encoding::Utf8},
        {"utf8 bom alone", QByteArray("\xEF\xBB\xBF"), QString(), Encoding::Utf8},
        {"utf16 le bom",
         QByteArray("\xFF\xFE"
                    "a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE",
                    12),
         QStringLiteral("a\u00E9\u20AC\U0001F600"), Encoding::Utf16LE},
        {"utf16 be bom",
         QByteArray("\xFE\xFF"
                    "\0a\0\xE9\x20\xAC\xD8\x3D\xDE\x00",
                    12),
         QStringLiteral("a\u00E9\u20AC\U0001F600"), Encoding::Utf16BE},
        {"utf16 bom alone", QByteArray("\xFF\xFE"), QString(), Encoding::Utf16LE},
        // Latin-1 "été" and Windows-1252's euro sign and quotes are not UTF-8.
        {"windows-1252", QByteArray("\xE9t\xE9 \x80 \x93x\x94"),
         QStringLiteral("\u00E9t\u00E9 \u20AC \u201Cx\u201D"), Encoding::Windows1252},
        {"unassigned 1252 byte", QByteArray("\x81\x9D"), QStringLiteral("\u0081\u009D"),
         Encoding::Windows1252},
        {"truncated utf8 sequence", QByteArray("ab\xC3"), QStringLiteral("ab\u00C3"),
         Encoding::Windows1252},
        {"utf8 bom then invalid", QByteArray("\xEF\xBB\xBF\xE9"), QStringLiteral("\u00E9"),
         Encoding::Windows1252},
        {"encoded surrogate is invalid", QByteArray("\xED\xA0\x80"),
         QStringLiteral("\u00ED\u00A0\u20AC"), Encoding::Windows1252},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SubjectFile::Decoded decoded = SubjectFile::Decode(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.encoding, c.encoding);
        // The note must be empty for every encoding but the Windows-1252 fallback.
        EXPECT_EQ(SubjectFile::NoteFor(decoded.encoding).isEmpty(),
                  c.encoding != Encoding::Windows1252);
    }
}

TEST(SubjectFileDecode, FallbackNoteSaysTheFileIsNotUtf8) {
    EXPECT_EQ(SubjectFile::NoteFor(Encoding::Windows1252),
              QStringLiteral("fichier lu en Windows-1252 : ce n'est pas de l'UTF-8"));
}

// Gives each test a temporary folder, a way to put a file in it, and Read's refusal as a string
// that can be searched.
class SubjectFileRead : public ::testing::Test {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so the bytes are written out before a test
        // reads the path.
        file.write(bytes);
        return path;
    }
    // The message Read throws for `path`, or "" when it reads.
    static std::string Refusal(const QString& path, qint64 maxBytes = SubjectFile::kMaxBytes) {
        try {
            SubjectFile::Read(path, maxBytes);
        } catch (const std::runtime_error& e) {
            // Other exception types are not caught here and fail the test.
            return e.what();
        }
        // An accepted file gives an empty string, in which find() finds nothing, so a test that
        // expects a refusal fails.
        return {};
    }
    QTemporaryDir dir_;
};

TEST_F(SubjectFileRead, ReadsAndDecodesAFile) {
    // The mark FF FE is followed by o and k, each with its zero high byte second: six bytes for
    // two characters.
    const SubjectFile::Decoded decoded =
        SubjectFile::Read(Write(QStringLiteral("sujet.txt"), QByteArray("\xFF\xFEo\0k\0", 6)));
    EXPECT_EQ(decoded.text, QStringLiteral("ok"));
    EXPECT_EQ(decoded.encoding, Encoding::Utf16LE);
    EXPECT_TRUE(SubjectFile::Read(Write(QStringLiteral("vide.txt"), QByteArray())).text.isEmpty());
}

TEST_F(SubjectFileRead, TheLimitIsInclusive) {
    const QString path = Write(QStringLiteral("dix.txt"), QByteArray(10, 'x'));
    EXPECT_EQ(SubjectFile::Read(path, 10).text, QString(10, u'x'));
    const std::string refused = Refusal(path, 9);
    // The message names the file without its folder; C2 AB and C2 BB are the French quotation
    // marks in UTF-8.
    EXPECT_NE(refused.find("\xC2\xAB dix.txt \xC2\xBB est trop grand"), std::string::npos)
        << refused;
    // It also states the limit that applied, here 9, and not the default.
    EXPECT_NE(refused.find("au plus 9"), std::string::npos) << refused;
}

TEST_F(SubjectFileRead, AFileOverTheDefaultLimitIsRefusedUnread) {
    // A sparse file: its size is known without writing its bytes.
    const QString path = dir_.filePath(QStringLiteral("grand.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(file.resize(SubjectFile::kMaxBytes + 1));
    file.close();
    EXPECT_GE(SubjectFile::kMaxBytes, qint64(100) * 1000 * 1000);
    EXPECT_NE(Refusal(path).find("est trop grand"), std::string::npos);
}

TEST_F(SubjectFileRead, UnreadableFilesGiveAClearMessage) {
    const QString missing = dir_.filePath(QStringLiteral("absent.txt"));
    EXPECT_NE(
        Refusal(missing).find("Impossible de lire le fichier \xC2\xAB absent.txt \xC2\xBB : "),
        std::string::npos)
        << Refusal(missing);
    // A folder cannot be read as a file and must end in the same message, not in an empty text.
    EXPECT_NE(Refusal(dir_.path()).find("Impossible de lire le fichier"), std::string::npos)
        << Refusal(dir_.path());
}

}  // namespace
