#include "platform/registry/store_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariantMap>
#include <cstdio>

#include "platform/registry/registry.h"

namespace StoreFile {
namespace {

// A writer holds the lock for milliseconds; one older than this was left by a crash.
constexpr int kStaleLockMs = 2000;
// Longest wait for the lock before giving up on the write.
constexpr int kLockWaitMs = 3000;

// The values QSettings reads from `contents`, parsed in a private copy.
QVariantMap ReadableValues(const QByteArray& contents) {
    QTemporaryFile copy;
    if (!copy.open() || copy.write(contents) < 0 || !copy.flush())
        throw ERegistryException(QStringLiteral("cannot copy the settings store to read it"));
    QSettings probe(copy.fileName(), QSettings::IniFormat);
    QVariantMap values;
    for (const QString& key : probe.allKeys()) values.insert(key, probe.value(key));
    return values;
}

// A new file beside `path` that did not exist before, holding `contents`; its path.
QString WriteNewBackup(const QString& path, const QByteArray& contents) {
    const QString first = path + QStringLiteral(".unreadable");
    const QString dated =
        first + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = attempt == 0   ? first
                             : attempt == 1 ? dated
                                            : dated + QStringLiteral("-%1").arg(attempt);
        QFile backup(name);
        // NewOnly: an existing backup, however it came there, is never opened for writing.
        if (!backup.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (QFileInfo::exists(name)) continue;
            break;
        }
        if (backup.write(contents) == contents.size() && backup.flush()) {
            backup.close();
            if (backup.error() == QFileDevice::NoError) return name;
        }
        backup.remove();
        break;
    }
    throw ERegistryException(QStringLiteral("cannot back up the settings store %1").arg(path));
}

// Replaces `path` with a clean INI file of `values`, through a new file renamed over it, so
// that the store is never half written; the file keeps its permissions.
void ReplaceWithValues(const QString& path, const QVariantMap& values) {
    QTemporaryFile fresh(path + QStringLiteral(".XXXXXX"));
    if (!fresh.open())
        throw ERegistryException(QStringLiteral("cannot rewrite the settings store %1").arg(path));
    fresh.close();
    {
        QSettings writer(fresh.fileName(), QSettings::IniFormat);
        for (auto value = values.begin(); value != values.end(); ++value)
            writer.setValue(value.key(), value.value());
        writer.sync();
        if (writer.status() != QSettings::NoError)
            throw ERegistryException(
                QStringLiteral("cannot rewrite the settings store %1").arg(path));
    }
    QFile::setPermissions(fresh.fileName(), QFileInfo(path).permissions());
    if (std::rename(QFile::encodeName(fresh.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        throw ERegistryException(QStringLiteral("cannot rewrite the settings store %1").arg(path));
    fresh.setAutoRemove(false);  // its name is the store's now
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

bool IsAccessible(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !info.isWritable()) return false;
    // QSettings replaces the file with a new one, so the folder must be writable as well.
    return QFileInfo(info.absolutePath()).isWritable();
}

bool ParsesCleanly(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(source.readAll()) < 0 || !copy.flush()) return false;
    QSettings probe(copy.fileName(), QSettings::IniFormat);
    probe.allKeys();  // QSettings reports a parse error only once it has read the file
    return probe.status() == QSettings::NoError;
}

QString BackUpAndRewrite(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw ERegistryException(QStringLiteral("cannot read the settings store %1").arg(path));
    const QByteArray contents = source.readAll();
    source.close();
    const QString backup = WriteNewBackup(path, contents);
    ReplaceWithValues(path, ReadableValues(contents));
    return backup;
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
