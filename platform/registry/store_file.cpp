#include "platform/registry/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryFile>

#include "platform/registry/registry.h"

namespace StoreFile {
namespace {

// A writer holds the lock for milliseconds; one older than this was left by a crash.
constexpr int kStaleLockMs = 2000;
// Longest wait for the lock before giving up on the write.
constexpr int kLockWaitMs = 3000;

bool ParsesCleanly(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(source.readAll()) < 0 || !copy.flush()) return false;
    QSettings probe(copy.fileName(), QSettings::IniFormat);
    probe.allKeys();  // QSettings reports a parse error only once it has read the file
    return probe.status() == QSettings::NoError;
}

}  // namespace

bool CreatePrivate(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return true;
    if (!QDir().mkpath(info.absolutePath())) return false;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return true;
    }
    return QFileInfo::exists(path);  // another process created it at the same moment
}

bool IsUsable(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !info.isWritable()) return false;
    // QSettings replaces the file with a new one, so the folder must be writable as well.
    if (!QFileInfo(info.absolutePath()).isWritable()) return false;
    return ParsesCleanly(path);
}

void ClearStaleLock(const QString& path) {
    // QSettings locks "<file>.lock" while it writes; taking and dropping that same lock here
    // removes a stale one before QSettings' own, patient, attempt.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) {
        throw ERegistryException(QStringLiteral("the settings store %1 is locked").arg(path));
    }
    lock.unlock();
}

}  // namespace StoreFile
