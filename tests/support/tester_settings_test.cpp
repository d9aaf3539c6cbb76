/*
 * Checks that the tester's two options and its pattern history can live under the same settings
 * key as the window placement without disturbing it. The fixture's TempConfig gives each test an
 * empty store; values go in through the save routines or, to imitate a file edited by hand,
 * through RegWriteString. The rules for adding to the history work on a plain list and are tested
 * without a store.
 */
#include "support/tester_settings.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "support/pattern_history.h"
#include "support/regtools.h"
#include "tests/support/temp_config.h"

namespace {

using TesterSettings::Options;
using TestSupport::kKey;

class TesterSettingsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { TestSupport::EnsureApplication(); }
    TestSupport::TempConfig config_;
};

TEST_F(TesterSettingsTest, FirstStartHasBothOff) {
    EXPECT_EQ(TesterSettings::LoadOptions(HKEY_CURRENT_USER, kKey), Options{});
}

TEST_F(TesterSettingsTest, RoundTripKeepsThePlacementAndOtherValues) {
    RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "WindowTop", "120");
    RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "Other", "kept");
    // The last pair turns both off again, so values stored as on must be overwritten and not just
    // left standing.
    for (const Options options :
         {Options{true, false}, Options{false, true}, Options{true, true}, Options{false, false}}) {
        TesterSettings::SaveOptions(HKEY_CURRENT_USER, kKey, options);
        EXPECT_EQ(TesterSettings::LoadOptions(HKEY_CURRENT_USER, kKey), options);
    }
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "WindowTop"), "120");
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "Other"), "kept");
}

TEST_F(TesterSettingsTest, AnythingButOneReadsAsOff) {
    // The entry with a leading blank shows that the text is not trimmed before it is judged.
    for (const char* text : {"", "0", "true", "-1", " 1", "yes"}) {
        RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "IgnoreCase", text);
        RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "Multiline", text);
        EXPECT_EQ(TesterSettings::LoadOptions(HKEY_CURRENT_USER, kKey), Options{}) << text;
    }
}

TEST(PatternHistoryRules, NewestFirstOnceEachAtMostFiftyNoneTooLong) {
    QStringList history;
    // The list goes a; then b, a; then a, b; the empty pattern changes nothing; then c, a, b.
    for (const char* pattern : {"a", "b", "a", "", "c"})
        history = PatternHistory::Added(history, pattern);
    EXPECT_EQ(history, (QStringList{"c", "a", "b"}));
    const QString longest(PatternHistory::kLongestPattern, u'x');
    history = PatternHistory::Added(history, longest);
    EXPECT_EQ(history.front(), longest);
    EXPECT_EQ(PatternHistory::Added(history, longest + u'x'), history) << "4,097 characters";
    // Sixty additions to a list of at most 50 push out the oldest entries: 59 down to 10 remain.
    for (int i = 0; i < 60; ++i) history = PatternHistory::Added(history, QString::number(i));
    EXPECT_EQ(history.size(), 50);
    EXPECT_EQ(history.front(), "59");
    EXPECT_EQ(history.back(), "10");
}

TEST_F(TesterSettingsTest, PatternHistoryRoundTripBesideThePlacement) {
    EXPECT_TRUE(PatternHistory::Load(HKEY_CURRENT_USER, kKey).isEmpty());
    RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "WindowState", "Normal");
    // Backslashes, a quote and characters with a meaning in an INI file must come back unchanged.
    const QStringList history = {"\\s(a[a-z]+)", "x\"y", QString::fromUtf8("\u00e9=;#")};
    PatternHistory::Save(HKEY_CURRENT_USER, kKey, history);
    EXPECT_EQ(PatternHistory::Load(HKEY_CURRENT_USER, kKey), history);
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "Pattern01"), "\\s(a[a-z]+)");
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "WindowState"), "Normal");
    // Entries edited by hand: a repeat is dropped, the list ends at the first gap.
    RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "Pattern02", "\\s(a[a-z]+)");
    // Pattern01 and Pattern02 now hold the same text and Pattern03 the third entry. Pattern04 was
    // not stored, so loading stops there and does not reach Pattern05: two entries are left.
    RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "Pattern05", "after a gap");
    EXPECT_EQ(PatternHistory::Load(HKEY_CURRENT_USER, kKey),
              (QStringList{"\\s(a[a-z]+)", QString::fromUtf8("\u00e9=;#")}));
}

}  // namespace
