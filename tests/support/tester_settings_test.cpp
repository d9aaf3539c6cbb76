#include "support/tester_settings.h"

#include <gtest/gtest.h>

#include <QSettings>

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
    for (const Options options :
         {Options{true, false}, Options{false, true}, Options{true, true}, Options{false, false}}) {
        TesterSettings::SaveOptions(HKEY_CURRENT_USER, kKey, options);
        EXPECT_EQ(TesterSettings::LoadOptions(HKEY_CURRENT_USER, kKey), options);
    }
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "WindowTop"), "120");
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "Other"), "kept");
}

TEST_F(TesterSettingsTest, AnythingButOneReadsAsOff) {
    for (const char* text : {"", "0", "true", "-1", " 1", "yes"}) {
        RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "IgnoreCase", text);
        RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "Multiline", text);
        EXPECT_EQ(TesterSettings::LoadOptions(HKEY_CURRENT_USER, kKey), Options{}) << text;
    }
}

}  // namespace
