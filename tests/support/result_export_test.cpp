// The result files: CSV and JSON that parse back to the values, text lines, and saving through a
// temporary file that never leaves half a file.
#include "support/result_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "regex_layer/regex.h"
#include "tests/regex_layer/fake_engine.h"

namespace {

using ResultExport::Record;

// RFC 4180: fields split by commas, records by CRLF, quoted fields may hold both.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    // quoted is true inside quotes; wasQuoted stays true until the field ends, to tell a quoted
    // empty field from one with nothing in it.
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside quotes is one quote character, so this test has to come
            // before the one for the closing quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = wasQuoted = true;
        } else if (c == ',' || (c == '\r' && text[i + 1] == '\n')) {
            // A quoted empty field is returned as two quote characters and an unquoted one as an
            // empty string, which keeps an empty sub-match apart from one that is null.
            rows.back().push_back(wasQuoted && field.empty() ? "\"\"" : field);
            field.clear();
            wasQuoted = false;
            // The LF is skipped together with its CR, and the next record's row is opened at once.
            if (c == '\r') {
                ++i;
                rows.emplace_back();
            }
        } else {
            field += c;
        }
    }
    // Each CRLF has opened a row, so the text must end in CRLF: otherwise this would drop the last
    // real record.
    rows.pop_back();  // after the last CRLF
    return rows;
}

// The first record packs quotes, a comma and a line break into one value, and has a present, a
// null and an empty sub-match. The second leaves ASCII, with a character that takes two UTF-16
// units.
const std::vector<Record> kRecords = {
    {3, 9, u"a \"q\", b\nc", {u"x,y", std::nullopt, u""}},
    {20, 1, u"\u00e9", {u"\U0001F600", u"\"", std::nullopt}},
};

TEST(ResultExport, CsvParsesBackToTheValues) {
    const auto rows = ParseCsv(ResultExport::ToCsv(kRecords));
    const std::vector<std::vector<std::string>> expected = {
        {"index", "length", "value", "1", "2", "3"},
        {"3", "9", "a \"q\", b\nc", "x,y", "", "\"\""},  // "" is the empty sub-match, nothing null
        {"20", "1", "\xC3\xA9", "\xF0\x9F\x98\x80", "\"", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST(ResultExport, JsonParsesBackWithALoneSurrogate) {
    std::vector<Record> records = kRecords;
    // The literal is split because a hex escape takes in all the hex digits that follow it, and b
    // is one: in a single literal, D800b would be read as one number.
    records[1].value = std::u16string(
        u"a\xD800"
        u"b");                                             // a lone high surrogate
    records[1].subMatches[0] = std::u16string(u"\xDC01");  // and a lone low one
    const std::string json = ResultExport::ToJson(records);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), 2);
    for (qsizetype r = 0; r < array.size(); ++r) {
        const QJsonObject object = array[r].toObject();
        const Record& record = records[static_cast<std::size_t>(r)];
        EXPECT_EQ(object["index"].toInt(), record.index);
        EXPECT_EQ(object["length"].toInt(), record.length);
        // Compared as UTF-16 units, so a lone surrogate must come back from the JSON unchanged and
        // not as U+FFFD.
        EXPECT_EQ(object["value"].toString().toStdU16String(), record.value);
        const QJsonArray subMatches = object["subMatches"].toArray();
        ASSERT_EQ(subMatches.size(), 3);
        for (qsizetype k = 0; k < 3; ++k) {
            const auto& expected = record.subMatches[static_cast<std::size_t>(k)];
            if (expected)
                EXPECT_EQ(subMatches[k].toString().toStdU16String(), *expected);
            else
                EXPECT_TRUE(subMatches[k].isNull());
        }
    }
    EXPECT_EQ(ResultExport::ToJson({}), "[]\n");
}

TEST(ResultExport, TextIsTheLinesInUtf8) {
    // Each line gets a line feed, the last one too, and a line feed inside a line is kept. The
    // lone surrogate becomes U+FFFD here (EF BF BD), unlike in the JSON.
    EXPECT_EQ(ResultExport::ToText({u"[0] a\nb", u"          [0] \u00e9", u"x\xD800"}),
              "[0] a\nb\n          [0] \xC3\xA9\nx\xEF\xBF\xBD\n");
}

TEST(ResultExport, CollectReadsEveryMatchWithNullForAnAbsentGroup) {
    fake::FakeEngine engine;
    engine->matches = {{u"ab", {com::Variant(u"a"), com::Variant()}}, {u"c", {}}};
    // Pattern x and subject s do not matter: the matches come from the list given to the fake.
    const auto matches = VBScriptRegex::Regex::Create(u"x", {})->ExecuteAll(u"s");
    const std::vector<Record> records = ResultExport::Collect(*matches.get());
    // The fake's FirstIndex is always 7.
    EXPECT_EQ(records,
              (std::vector<Record>{{7, 2, u"ab", {u"a", std::nullopt}}, {7, 1, u"c", {}}}));
}

TEST(ResultExport, SavingReplacesTheFileWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString target = dir.filePath("results.csv");
    ResultExport::SaveAtomically(target, "first\n");
    // This save finds a file already there, so the old contents have to be replaced, not added to.
    ResultExport::SaveAtomically(target, "second, longer\n");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second, longer\n");
    file.close();
    // Hidden files are listed too, as a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"})
        << "no temporary file left behind";

    // A target that cannot be written: a clear error, and nothing changes.
    const QString folder = dir.filePath("a folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("a folder"));
    // One target is an existing folder, the other lies in a folder that does not exist.
    for (const QString& bad : {folder, dir.filePath("missing/results.csv")}) {
        try {
            ResultExport::SaveAtomically(bad, "data");
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QString::fromUtf8("Impossible d'enregistrer « ") + bad +
                QString::fromUtf8(" » : ")))
                << e.what();
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"});
}

}  // namespace
