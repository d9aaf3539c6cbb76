/*
 * Exercises storing and restoring a form's window placement, and reading and writing single
 * strings, against a real settings file in a temporary folder. The fixture holds a TempConfig, so
 * RegTools, QSettings and the raw bytes from ReadStore look at the same file. A test either saves
 * a form and inspects the stored values, or writes the file by hand and checks what
 * LoadFormPlacement does to a form whose bounds are known. Two tests leave this process: one forks
 * an unprivileged child, the other starts two helper programs that store at once.
 */
#include "support/regtools.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include "tests/support/temp_config.h"

namespace {

using TestSupport::kKey;
using TestSupport::TempConfig;

class RegToolsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { TestSupport::EnsureApplication(); }

    static QRect Bounds(const TForm& form) {
        return {form.Left(), form.Top(), form.Width(), form.Height()};
    }
    // A form with known bounds, not shown, as the window is when FormCreate restores it.
    static void Prepare(TForm& form) {
        // Four different numbers, so a bound that was left alone can be told from one that was
        // restored or swapped with another.
        form.SetLeft(11);
        form.SetTop(22);
        form.SetWidth(600);
        form.SetHeight(450);
    }
    // GoogleTest builds a new fixture for each test, so a test starts with no store file and
    // cannot see what an earlier one stored.
    TempConfig config_;
};

TEST_F(RegToolsTest, ReadAndWriteStringAbsorbFailures) {
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "Missing"), "");
    EXPECT_TRUE(QFileInfo::exists(config_.StoreFile()));  // the first read creates the key
    RegTools::RegWriteString(HKEY_CURRENT_USER, kKey, "Name", "value");
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "Name"), "value");
    RegTools::RegWriteString(HKEY_CURRENT_USER, "\\Not\\A\\Key", "Name", "value");  // no raise
    // A key that cannot be used reads as the empty string, just as the missing value above does,
    // so the result does not tell the two apart.
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, "nonsense", "Name"), "");
}

TEST_F(RegToolsTest, NormalWindowRoundTrip) {
    TForm saved;
    saved.SetPosition(TForm::poDesktopCenter);
    saved.resize(492, 373);
    saved.show();
    saved.SetLeft(-300);  // a window on a monitor left of the primary one
    saved.SetTop(40);
    saved.SetWidth(700);
    saved.SetHeight(500);
    saved.hide();  // the platform hides the window before its destruction handler runs
    RegTools::SaveFormPlacement(saved, kKey);

    // Read with QSettings directly, which pins the value names and their text in the file; a round
    // trip through RegTools alone would not notice a change made to both sides.
    QSettings stored(config_.StoreFile(), QSettings::NativeFormat);
    EXPECT_EQ(stored.value("WindowState").toString(), "Normal");
    EXPECT_EQ(stored.value("WindowLeft").toString(), "-300");
    EXPECT_EQ(stored.value("WindowTop").toString(), "40");
    EXPECT_EQ(stored.value("WindowWidth").toString(), "700");
    EXPECT_EQ(stored.value("WindowHeight").toString(), "500");

    TForm restored;
    restored.SetWindowState(TForm::wsMaximized);
    RegTools::LoadFormPlacement(restored, kKey);
    EXPECT_EQ(restored.WindowState(), TForm::wsNormal);
    EXPECT_EQ(Bounds(restored), QRect(-300, 40, 700, 500));
}

TEST_F(RegToolsTest, MaximisedWindowRoundTripLeavesBoundsAlone) {
    TForm saved;
    saved.resize(500, 400);
    saved.SetWindowState(TForm::wsMaximized);
    saved.show();
    const QRect maximised = Bounds(saved);
    saved.hide();
    RegTools::SaveFormPlacement(saved, HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "WindowState"), "Maximized");
    EXPECT_EQ(RegTools::RegReadString(HKEY_CURRENT_USER, kKey, "WindowWidth"),
              QString::number(maximised.width()));

    TForm restored;
    // The store does hold bounds, the maximised ones; the form must keep 11, 22, 600, 450 and take
    // over just the state.
    Prepare(restored);
    RegTools::LoadFormPlacement(restored, HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(restored.WindowState(), TForm::wsMaximized);
    EXPECT_EQ(Bounds(restored), QRect(11, 22, 600, 450));
}

TEST_F(RegToolsTest, BoundsOnlyAfterNormalByteForByte) {
    struct Case {
        const char* stateLine;
        TForm::TWindowState expectedState;
        bool boundsRestored;
    };
    const Case cases[] = {
        {"WindowState=Normal", TForm::wsNormal, true},
        {"WindowState=Minimized", TForm::wsMinimized, false},
        {"WindowState=normal", TForm::wsMaximized, false},
        {"WindowState=NORMAL", TForm::wsMaximized, false},
        {"WindowState=Normal ", TForm::wsMaximized, false},  // QSettings trims: see below
        {"WindowState=\"Normal \"", TForm::wsMaximized, false},
        {"WindowState=Other", TForm::wsMaximized, false},
        {"WindowState=", TForm::wsMaximized, false},
        {"", TForm::wsMaximized, false},
        {"WindowState=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0)", TForm::wsMaximized, false},
    };
    for (const auto& c : cases) {
        // The bounds are valid in every case, so the state line alone decides whether they are
        // applied. An empty stateLine leaves a blank line, which means no WindowState at all.
        config_.WriteStore(QByteArray("[General]\n") + c.stateLine +
                           "\nWindowTop=5\nWindowLeft=6\nWindowWidth=700\nWindowHeight=500\n");
        TForm form;
        Prepare(form);
        // With this start, wsNormal and wsMinimized must come from the file, while an expected
        // wsMaximized does not show whether the state was set or left as it was.
        form.SetWindowState(TForm::wsMaximized);
        RegTools::LoadFormPlacement(form, kKey);
        // QSettings drops the trailing blank of an unquoted value, so this row reads as exactly
        // Normal and the table's expectations are overridden for it. The quoted row keeps its
        // blank and is no match.
        const bool trimmedToNormal = QByteArray(c.stateLine) == "WindowState=Normal ";
        EXPECT_EQ(form.WindowState(), trimmedToNormal ? TForm::wsNormal : c.expectedState)
            << c.stateLine;
        const bool restored = c.boundsRestored || trimmedToNormal;
        EXPECT_EQ(Bounds(form), restored ? QRect(6, 5, 700, 500) : QRect(11, 22, 600, 450))
            << c.stateLine;
    }
}

TEST_F(RegToolsTest, BadNumberLeavesOnlyItsBoundAlone) {
    // Trailing letters, an empty value, 2147483648 (one more than a 32-bit int holds), a number
    // too long for 64 bits, a comma that makes QSettings read a list, and a binary variant. None
    // of them may move the top from 22.
    const char* badTops[] = {
        "WindowTop=12ab",       "WindowTop=",
        "WindowTop=2147483648", "WindowTop=99999999999999999999",
        "WindowTop=1, 2",       "WindowTop=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)"};
    for (const char* line : badTops) {
        // The other three bounds must still be applied: $10 is hexadecimal and gives 16, and 0500
        // is decimal 500 in spite of its leading zero.
        config_.WriteStore(QByteArray("[General]\nWindowState=Normal\n") + line +
                           "\nWindowLeft=$10\nWindowWidth=700\nWindowHeight=  0500\n");
        TForm form;
        Prepare(form);
        RegTools::LoadFormPlacement(form, kKey);
        EXPECT_EQ(Bounds(form), QRect(16, 22, 700, 500)) << line;
    }
}

TEST_F(RegToolsTest, StoringKeepsOtherValuesAndGroups) {
    // x, y without quotes is a string list to QSettings, so saving has to keep the type of values
    // it does not own as well as their text.
    config_.WriteStore(
        "[General]\nWindowTop=1\nRecentPattern=a+b\nList=x, y\n\n[Plugins]\nEnabled=true\n");
    TForm form;
    Prepare(form);
    RegTools::SaveFormPlacement(form, kKey);
    QSettings stored(config_.StoreFile(), QSettings::NativeFormat);
    EXPECT_EQ(stored.value("WindowTop").toString(), "22");
    EXPECT_EQ(stored.value("RecentPattern").toString(), "a+b");
    EXPECT_EQ(stored.value("List").toStringList(), QStringList({"x", "y"}));
    EXPECT_EQ(stored.value("Plugins/Enabled").toString(), "true");
}

// One junk line no longer costs the placement: what can be read is restored, the file is kept
// byte for byte in a backup, and the placement is stored again.
TEST_F(RegToolsTest, UnparsableStoreIsBackedUpAndThePlacementStoredAgain) {
    const QByteArray broken =
        "[General]\nWindowState=Normal\nWindowTop=5\nKeep=me\n[Broken\nHandWritten=x\n";
    config_.WriteStore(broken);
    TForm form;
    Prepare(form);
    RegTools::LoadFormPlacement(form, kKey);
    EXPECT_EQ(form.WindowState(), TForm::wsNormal);
    // The file holds no other bound than WindowTop, so the top becomes 5 and the three missing
    // ones stay as Prepare set them.
    EXPECT_EQ(Bounds(form), QRect(11, 5, 600, 450));
    EXPECT_EQ(config_.ReadStore(), broken) << "restoring writes nothing";
    form.SetLeft(33);
    RegTools::SaveFormPlacement(form, kKey);
    QFile backup(config_.StoreFile() + ".unreadable");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), broken);
    QSettings stored(config_.StoreFile(), QSettings::NativeFormat);
    EXPECT_EQ(stored.status(), QSettings::NoError);
    EXPECT_EQ(stored.value("WindowState").toString(), "Normal");
    EXPECT_EQ(stored.value("WindowTop").toString(), "5");
    EXPECT_EQ(stored.value("WindowLeft").toString(), "33");
    EXPECT_EQ(stored.value("WindowWidth").toString(), "600");
    EXPECT_EQ(stored.value("WindowHeight").toString(), "450");
    EXPECT_EQ(stored.value("Keep").toString(), "me");
}

TEST_F(RegToolsTest, ReadOnlyStoreRestoresAndWritesNothing) {
    const QByteArray contents =
        "[General]\nWindowState=Maximized\nWindowTop=5\nWindowLeft=6\nWindowWidth=700\n";
    config_.WriteStore(contents);
    // The child's user owns the folder as well and may create files there, so it is the missing
    // write permission on the file itself that stands against the save.
    TestSupport::GiveToUnprivileged(config_.StoreFolder());
    TestSupport::GiveToUnprivileged(config_.StoreFile());
    QFile::setPermissions(config_.StoreFile(), QFile::ReadOwner | QFile::ReadOther);
    // Checks made with EXPECT in the child would be lost with it, so the body reports through its
    // exit status: 1 for a changed form, and 98 from RunUnprivileged if an exception escapes.
    const int status = TestSupport::RunUnprivileged([] {
        TForm form;
        Prepare(form);
        RegTools::LoadFormPlacement(form, kKey);  // no exception may escape either routine
        // The form must show wsNormal and the bounds from Prepare after loading, although the file
        // says Maximized.
        if (form.WindowState() != TForm::wsNormal || Bounds(form) != QRect(11, 22, 600, 450))
            return 1;
        RegTools::SaveFormPlacement(form, kKey);
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(config_.ReadStore(), contents);
}

TEST_F(RegToolsTest, TwoProcessesStoringAtOnceLoseNothing) {
    config_.WriteStore("[General]\nKeep=me\n\n[Other]\nDeep=1\n");
    constexpr int kRounds = 40;
    QProcess first, second;
    for (auto* process : {&first, &second}) {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    first.start(STORE_HELPER, {config_.Dir(), "A", QString::number(kRounds), "100"});
    second.start(STORE_HELPER, {config_.Dir(), "B", QString::number(kRounds), "200"});
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);

    QSettings stored(config_.StoreFile(), QSettings::NativeFormat);
    // Listing the keys makes QSettings read all groups, so the status checked next covers the
    // whole file.
    stored.allKeys();
    ASSERT_EQ(stored.status(), QSettings::NoError);
    EXPECT_EQ(stored.value("Keep").toString(), "me");
    EXPECT_EQ(stored.value("Other/Deep").toString(), "1");
    // Each process counts its rounds in a value of its own: a lost update shows as a gap.
    EXPECT_EQ(stored.value("RoundsA").toString(), QString::number(kRounds));
    EXPECT_EQ(stored.value("RoundsB").toString(), QString::number(kRounds));
    // Both processes store this value, so either may win, but the text must be one whole number
    // and not a mixture.
    const QString top = stored.value("WindowTop").toString();
    EXPECT_TRUE(top == "100" || top == "200") << top.toStdString();
    EXPECT_EQ(stored.value("WindowState").toString(), "Normal");
}

}  // namespace
