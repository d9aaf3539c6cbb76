/*
 * Exercises TRegistry against real INI files on disk. A test sets up a TempConfig, opens a key,
 * reads or writes values, and then checks the outcome through a second TRegistry, a separate
 * QSettings or the raw bytes of the file. The TempConfig is declared before the registry objects,
 * so they are destroyed before it. Cases that depend on file permissions run their registry calls
 * through RunUnprivileged, because root is not held back by permission bits, and hand the outcome
 * back as a number.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdint>

#include "platform/registry/store_file.h"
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
    // None of the three refused opens may leave a store file behind, not even those that asked for
    // creation.
    EXPECT_FALSE(QFileInfo::exists(config.StoreFile()));
    // No key is open after the refusals, so reading and writing both throw instead of returning an
    // empty text or dropping the value.
    EXPECT_THROW(registry.ReadString("WindowTop"), ERegistryException);
    EXPECT_THROW(registry.WriteString("WindowTop", "1"), ERegistryException);
}

TEST(Registry, CreatesAPrivateEmptyStoreAndRoundTrips) {
    TempConfig config;
    {
        // The inner scope destroys this registry before the checks below, so what they find has to
        // come from the file.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kKey, true));
        EXPECT_TRUE(QFileInfo::exists(config.StoreFile()));
        EXPECT_FALSE(registry.ValueExists("WindowTop"));
        EXPECT_THROW(registry.ReadString("WindowTop"), ERegistryException);  // missing value
        registry.WriteString("WindowTop", "-120");
        // The name has a space and a non-ASCII letter, and the text has a comma, quotes and an
        // equals sign, all of which need escaping or quoting to survive in an INI file.
        registry.WriteString(QString::fromUtf8("Nom é"), QString::fromUtf8("Žluť, \"a\" = b"));
    }
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(config.StoreFile()).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 means read and write for
    // the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TRegistry again;
    // Here the path has no leading backslash and must still reach the same key. With creation off,
    // the open succeeds only because the first registry made the store.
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
        // The root is chosen before OpenKey, since it decides which store the path leads to.
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(kKey, true));
        machine.WriteString("V", "machine");
    }
    TRegistry user;
    // The value was written two levels further down, so this key opens but must not show it.
    ASSERT_TRUE(user.OpenKey(kKey, false));
    EXPECT_FALSE(user.ValueExists("V"));
    // The same object moves to another key without CloseKey; the full path is given again, not one
    // relative to the open key.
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

// ValueExists is true for all these lines, also for those ReadString refuses, so existence does
// not promise readable text. An empty value is a string and reads as "", while a missing one
// throws. An unquoted comma makes a list, but the quoted "1, 2" stays one text.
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
        // The line is written raw, because QSettings would escape it on the way out and the
        // hand-written forms would never reach the parser.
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

// The backups beside the store, by name.
QStringList Backups(const TempConfig& config) {
    // The trailing * also finds backups with a suffix. Sorting by name puts the plain name before
    // the longer ones.
    return QDir(config.StoreFolder())
        .entryList({QStringLiteral("Vantello.conf.unreadable*")}, QDir::Files, QDir::Name);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a marker, so that it is not mistaken for an empty one in
    // a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// 300 bytes of noise, as a disk fault or a half-written file leaves them.
QByteArray RandomBytes() {
    QByteArray bytes;
    // A fixed seed makes the bytes the same in each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (int i = 0; i < 300; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the state. The low bits of such a generator repeat quickly: the
        // lowest eight have a period of 256, less than the 300 bytes wanted.
        bytes += static_cast<char>(state >> 16);
    }
    return bytes;
}

// A store that does not parse opens with what can be read; the first write copies it byte for
// byte to a backup, then writes as usual, keeping the values that could be read.
TEST(Registry, UnparsableStoreIsBackedUpOnceThenWritten) {
    struct Case {
        const char* name;
        QByteArray contents;
        QString readable;  // a value expected to survive; empty for none
    };
    const Case cases[] = {
        {"one junk line", "[General]\nWindowState=Normal\n[Broken\nHandWritten=keep me\n",
         "Normal"},
        {"junk line first, value after it", "[Half\n[General]\nWindowState=Normal\n", "Normal"},
        {"300 random bytes", RandomBytes(), ""},
        {"random bytes after a value", "[General]\nWindowState=Normal\n" + RandomBytes(), "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig config;
        config.WriteStore(c.contents);
        // Guards the table itself: contents that parse cleanly would need no backup, and the
        // checks below would fail for the wrong reason.
        ASSERT_FALSE(StoreFile::ParsesCleanly(config.StoreFile())) << "not a damaged file";
        // Sets a known mode, so the comparison at the end can tell whether replacing the file
        // changed its permissions.
        QFile::setPermissions(config.StoreFile(), QFile::ReadOwner | QFile::WriteOwner);
        const auto permissions = QFileInfo(config.StoreFile()).permissions();
        {
            // QSettings caches what it parsed per file; reading it first must change nothing.
            QSettings direct(config.StoreFile(), QSettings::IniFormat);
            direct.allKeys();
        }
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kKey, true));
        if (!c.readable.isEmpty()) {
            EXPECT_EQ(registry.ReadString("WindowState"), c.readable);
        }
        EXPECT_EQ(config.ReadStore(), c.contents) << "reading changes nothing";
        EXPECT_TRUE(Backups(config).isEmpty());

        // Two writes in a row: the first makes the backup and leaves a store that parses, so the
        // second must not make another.
        registry.WriteString("WindowTop", "7");
        registry.WriteString("WindowLeft", "8");
        // Lists the whole folder and not just the backups, so a leftover lock or temporary file
        // fails the test too.
        EXPECT_EQ(QDir(config.StoreFolder()).entryList(QDir::Files, QDir::Name),
                  QStringList({"Vantello.conf", "Vantello.conf.unreadable"}))
            << "one backup, nothing else left behind";
        EXPECT_EQ(ReadFile(config.StoreFolder() + "/Vantello.conf.unreadable"), c.contents);
        EXPECT_TRUE(StoreFile::ParsesCleanly(config.StoreFile()));
        QSettings stored(config.StoreFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("WindowTop").toString(), "7");
        EXPECT_EQ(stored.value("WindowLeft").toString(), "8");
        if (!c.readable.isEmpty()) {
            EXPECT_EQ(stored.value("WindowState").toString(), c.readable);
        }
        EXPECT_EQ(QFileInfo(config.StoreFile()).permissions(), permissions);
    }
}

TEST(Registry, AnEarlierBackupIsNeverOverwritten) {
    TempConfig config;
    // QFile creates no folders, so the store is written once to have its folder in place for the
    // earlier backup.
    config.WriteStore("");
    const QString first = config.StoreFolder() + "/Vantello.conf.unreadable";
    {
        QFile earlier(first);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup\n");
    }
    const QByteArray broken = "[General]\nA=1\n[Half\n";
    config.WriteStore(broken);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    // The plain backup name is taken, so this write has to choose another one.
    registry.WriteString("B", "2");
    EXPECT_EQ(ReadFile(first), "an earlier backup\n");
    const QStringList backups = Backups(config);
    ASSERT_EQ(backups.size(), 2);
    // The earlier backup sorts first, which leaves the new one at index 1. Only the start of its
    // suffix is fixed here.
    EXPECT_TRUE(backups[1].startsWith("Vantello.conf.unreadable-")) << backups[1].toStdString();
    EXPECT_EQ(ReadFile(config.StoreFolder() + "/" + backups[1]), broken);
}

// OpenKey sees a clean file, so a check made only while opening would miss the damage. The state
// of the file has to be judged again when writing.
TEST(Registry, StoreBrokenAfterOpeningIsBackedUpBeforeTheWrite) {
    TempConfig config;
    config.WriteStore("[General]\nA=1\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    const QByteArray broken = "[General]\nA=2\n[Half\nB=3\n";
    config.WriteStore(broken);
    registry.WriteString("C", "4");
    EXPECT_EQ(ReadFile(config.StoreFolder() + "/Vantello.conf.unreadable"), broken);
    QSettings stored(config.StoreFile(), QSettings::IniFormat);
    // The value is 2 from the damaged file and not the 1 that was there at the open: the write
    // builds on what is on disk now, not on what was read earlier.
    EXPECT_EQ(stored.value("A").toString(), "2");
    EXPECT_EQ(stored.value("C").toString(), "4");
}

// Where no backup can be made (a read-only folder), a damaged store is not written at all.
TEST(Registry, UnparsableStoreInAReadOnlyFolderIsNotWritten) {
    TempConfig config;
    const QByteArray broken = "[General]\nWindowState=Normal\n[Broken\n";
    config.WriteStore(broken);
    TestSupport::GiveToUnprivileged(config.StoreFolder());
    TestSupport::GiveToUnprivileged(config.StoreFile());
    QFile::setPermissions(config.StoreFile(), QFile::ReadOwner | QFile::WriteOwner);
    // The folder can be listed and entered but not written, so no new file can be made in it,
    // although the store itself stays writable for its owner.
    QFile::setPermissions(config.StoreFolder(),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // The result is 0 when the open is refused, 1 when the write throws and 2 when the write goes
    // through.
    const int status = TestSupport::RunUnprivileged([] {
        TRegistry registry;
        if (registry.OpenKey(kKey, true)) {
            try {
                registry.WriteString("WindowTop", "7");
                return 2;  // written
            } catch (const ERegistryException&) {
                return 1;
            }
        }
        return 0;
    });
    // Either kind of refusal will do; what counts is that the damaged bytes stay as they were and
    // no backup appears.
    EXPECT_TRUE(status == 0 || status == 1) << status;
    EXPECT_EQ(config.ReadStore(), broken);
    EXPECT_TRUE(Backups(config).isEmpty());
}

TEST(Registry, StoreThatCannotBeCreatedIsNotOpened) {
    TempConfig config;
    // Makes the regular file that the next lines use as if it were a folder.
    config.WriteStore("");
    // A regular file where the folder should be: no user, root included, can create the store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.StoreFile());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.StoreFile());
    // Constructed after the paths are set, because QSettings::setPath does not affect QSettings
    // objects that already exist.
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kKey, true));
}

// Even an intact store is refused at the open when it could not be written later, so the caller
// learns of it before the first write. Both locks matter: the file's own mode, and the folder's,
// which decides whether files can be created beside the store.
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
            // The file stays writable in this case, so a refusal can only come from the folder.
            QFile::setPermissions(config.StoreFile(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::setPermissions(config.StoreFolder(),
                                  readOnly | QFile::ExeOwner | QFile::ExeOther);
        }
        const int status = TestSupport::RunUnprivileged([] {
            TRegistry registry;
            // Creation is asked for, and the open must fail all the same.
            return registry.OpenKey(kKey, true) ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << (lock == Lock::File ? "read-only file" : "read-only folder");
        EXPECT_EQ(config.ReadStore(), contents);
    }
}

// The lock files are only just made, so their age does not show them to be stale. The empty one
// names no owner, and the other names a process on another host, which cannot be looked up from
// here.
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
        // QSettings locks an INI file through a file of the same name with .lock added, so this
        // one stands in its way.
        QFile lock(config.StoreFile() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(c.contents);
        // Closing flushes the contents to disk before the registry meets the lock.
        lock.close();

        QElapsedTimer timer;
        timer.start();
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kKey, true)) << c.what;
        registry.WriteString("B", "2");
        // Closed inside the timed span, so that a write put off until the close is counted as
        // well.
        registry.CloseKey();
        EXPECT_LT(timer.elapsed(), 10000) << c.what;  // QSettings alone waits 30 s
        // A fresh registry confirms that the value was stored, since a write given up quickly
        // would also meet the time limit.
        TRegistry check;
        ASSERT_TRUE(check.OpenKey(kKey, false));
        EXPECT_EQ(check.ReadString("B"), "2") << c.what;
    }
}

}  // namespace
