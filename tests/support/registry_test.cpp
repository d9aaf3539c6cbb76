#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "tests/support/temp_config.h"

namespace {

using TestSupport::kKey;
using TestSupport::TempConfig;

TEST(Registry, DefaultsAndKeyPaths) {
    TempConfig config;
    TRegistry registry;
    EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(registry.Access(), KEY_ALL_ACCESS);
    EXPECT_FALSE(registry.OpenKey("\\Software\\Korvath", true));     // no application part
    EXPECT_FALSE(registry.OpenKey("\\Hardware\\Korvath\\X", true));  // outside Software
    EXPECT_FALSE(registry.OpenKey(kKey, false));                     // missing, not created
    EXPECT_FALSE(QFileInfo::exists(config.StoreFile()));
    EXPECT_THROW(registry.ReadString("WindowTop"), ERegistryException);
    EXPECT_THROW(registry.WriteString("WindowTop", "1"), ERegistryException);
}

TEST(Registry, CreatesAPrivateEmptyStoreAndRoundTrips) {
    TempConfig config;
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kKey, true));
        EXPECT_TRUE(QFileInfo::exists(config.StoreFile()));
        EXPECT_FALSE(registry.ValueExists("WindowTop"));
        EXPECT_THROW(registry.ReadString("WindowTop"), ERegistryException);  // missing value
        registry.WriteString("WindowTop", "-120");
        registry.WriteString(QString::fromUtf8("Nom é"), QString::fromUtf8("Žluť, \"a\" = b"));
    }
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(config.StoreFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TRegistry again;
    ASSERT_TRUE(again.OpenKey("Software\\Korvath\\Vantello", false));  // exists now
    EXPECT_TRUE(again.ValueExists("WindowTop"));
    EXPECT_EQ(again.ReadString("WindowTop"), "-120");
    EXPECT_EQ(again.ReadString(QString::fromUtf8("Nom é")), QString::fromUtf8("Žluť, \"a\" = b"));
}

TEST(Registry, SubKeysAndRootsAreSeparateStores) {
    TempConfig config;
    {
        TRegistry user;
        ASSERT_TRUE(user.OpenKey(kKey + "\\Sub\\Deeper", true));
        user.WriteString("V", "user");
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(kKey, true));
        machine.WriteString("V", "machine");
    }
    TRegistry user;
    ASSERT_TRUE(user.OpenKey(kKey, false));
    EXPECT_FALSE(user.ValueExists("V"));
    ASSERT_TRUE(user.OpenKey(kKey + "\\Sub\\Deeper", false));
    EXPECT_EQ(user.ReadString("V"), "user");
    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey(kKey, false));
    EXPECT_EQ(machine.ReadString("V"), "machine");
    EXPECT_FALSE(machine.OpenKey(kKey + "\\Missing", false));
}

struct KindCase {
    const char* line;  // as written by hand into the INI file
    bool isString;
    QString text;  // what ReadString gives for a string value
};

TEST(Registry, OnlyStringValuesReadAsText) {
    const KindCase cases[] = {
        {"V=120", true, "120"},
        {"V=", true, ""},
        {"V=\"1, 2\"", true, "1, 2"},
        {"V=@String(Normal)", true, "Normal"},
        {"V=12\\0 34", true, "12"},                             // text ends at its first NUL
        {"V=1, 2", false, {}},                                  // a list
        {"V=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)", false, {}},  // an int
        {"V=@ByteArray(12)", false, {}},
        {"V=@Invalid()", false, {}},
    };
    for (const auto& c : cases) {
        TempConfig config;
        config.WriteStore(QByteArray("[General]\n") + c.line + "\n");
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kKey, false)) << c.line;
        EXPECT_TRUE(registry.ValueExists("V")) << c.line;
        if (c.isString) {
            EXPECT_EQ(registry.ReadString("V"), c.text) << c.line;
        } else {
            EXPECT_THROW(registry.ReadString("V"), ERegistryException) << c.line;
        }
    }
}

TEST(Registry, UnparsableStoreIsNeitherOpenedNorWritten) {
    TempConfig config;
    const QByteArray broken = "[General\nWindowState=Normal\nHandWritten=keep me\n";
    config.WriteStore(broken);
    {
        // QSettings caches what it parsed per file; reading it first must not make it look sound.
        QSettings direct(config.StoreFile(), QSettings::IniFormat);
        direct.allKeys();
    }
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kKey, true));
    EXPECT_FALSE(registry.OpenKey(kKey, false));
    EXPECT_EQ(config.ReadStore(), broken);
}

TEST(Registry, StoreBrokenAfterOpeningIsNotWritten) {
    TempConfig config;
    config.WriteStore("[General]\nA=1\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    const QByteArray broken = "[General]\nA=2\n[Half\nB=3\n";
    config.WriteStore(broken);
    EXPECT_THROW(registry.WriteString("C", "4"), ERegistryException);
    EXPECT_EQ(config.ReadStore(), broken);
}

TEST(Registry, StoreThatCannotBeCreatedIsNotOpened) {
    TempConfig config;
    config.WriteStore("");
    // A regular file where the folder should be: no user, root included, can create the store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.StoreFile());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.StoreFile());
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kKey, true));
}

TEST(Registry, ReadOnlyFileOrFolderIsNotOpened) {
    enum class Lock { File, Folder };
    for (Lock lock : {Lock::File, Lock::Folder}) {
        TempConfig config;
        const QByteArray contents = "[General]\nWindowTop=5\n";
        config.WriteStore(contents);
        TestSupport::GiveToUnprivileged(config.StoreFolder());
        TestSupport::GiveToUnprivileged(config.StoreFile());
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (lock == Lock::File) {
            QFile::setPermissions(config.StoreFile(), readOnly);
        } else {
            QFile::setPermissions(config.StoreFile(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::setPermissions(config.StoreFolder(),
                                  readOnly | QFile::ExeOwner | QFile::ExeOther);
        }
        const int status = TestSupport::RunUnprivileged([] {
            TRegistry registry;
            return registry.OpenKey(kKey, true) ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << (lock == Lock::File ? "read-only file" : "read-only folder");
        EXPECT_EQ(config.ReadStore(), contents);
    }
}

TEST(Registry, StaleLockDoesNotHoldTheWrite) {
    struct LockCase {
        const char* what;
        QByteArray contents;
    };
    const LockCase cases[] = {
        {"empty lock file", ""},
        {"lock of another host", "4242\nvantello\nsome-other-host\n"},
    };
    for (const auto& c : cases) {
        TempConfig config;
        config.WriteStore("[General]\nA=1\n");
        QFile lock(config.StoreFile() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(c.contents);
        lock.close();

        QElapsedTimer timer;
        timer.start();
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kKey, true)) << c.what;
        registry.WriteString("B", "2");
        registry.CloseKey();
        EXPECT_LT(timer.elapsed(), 10000) << c.what;  // QSettings alone waits 30 s
        TRegistry check;
        ASSERT_TRUE(check.OpenKey(kKey, false));
        EXPECT_EQ(check.ReadString("B"), "2") << c.what;
    }
}

}  // namespace
