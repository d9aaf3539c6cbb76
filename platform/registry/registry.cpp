#include "platform/registry/registry.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "platform/registry/store_file.h"

namespace {

// The Windows registry on Windows. Elsewhere an INI file: on Linux and other Unix systems
// that is QSettings' native format (<Organisation>/<Application>.conf); on macOS the INI
// format is asked for explicitly, so that the file-level care of store_file applies there too.
#if defined(Q_OS_WIN)
constexpr QSettings::Format kStoreFormat = QSettings::NativeFormat;
constexpr bool kStoreIsFile = false;
#elif defined(Q_OS_MACOS)
constexpr QSettings::Format kStoreFormat = QSettings::IniFormat;
constexpr bool kStoreIsFile = true;
#else
constexpr QSettings::Format kStoreFormat = QSettings::NativeFormat;
constexpr bool kStoreIsFile = true;
#endif

struct KeyPath {
    QString organisation;
    QString application;
    QString group;  // path below the application, '/'-separated; may be empty
};

// "\Software\Org\App\Rest\More" -> {Org, App, "Rest/More"}; false for any other shape.
bool ParseKeyPath(const QString& key, KeyPath& parsed) {
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    parsed.organisation = parts[1];
    parsed.application = parts[2];
    parsed.group = parts.mid(3).join(QLatin1Char('/'));
    return true;
}

QSettings::Scope ScopeOf(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? QSettings::SystemScope : QSettings::UserScope;
}

}  // namespace

ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    root_ = root;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    CloseKey();
    KeyPath path;
    if (!ParseKeyPath(key, path)) return false;

    auto settings = std::make_unique<QSettings>(kStoreFormat, ScopeOf(root_), path.organisation,
                                                path.application);
    settings->setFallbacksEnabled(false);  // the key is this one store, nothing merged into it
    QString storeFile;
    if (kStoreIsFile) {
        storeFile = settings->fileName();
        const bool exists = QFileInfo::exists(storeFile);
        if (!exists && (!canCreate || !StoreFile::CreatePrivate(storeFile))) return false;
        if (!StoreFile::IsAccessible(storeFile)) return false;
    }
    // A file that does not parse still opens: the values that can be read are read, and the
    // first write keeps a backup of the file before replacing it.
    settings->allKeys();
    if (settings->status() == QSettings::AccessError) return false;
    if (!path.group.isEmpty()) {
        if (!canCreate &&
            !settings->childGroups().contains(path.group.section(QLatin1Char('/'), 0, 0))) {
            return false;
        }
        settings->beginGroup(path.group);
    }
    settings_ = std::move(settings);
    storeFile_ = storeFile;
    key_ = key;
    return true;
}

void TRegistry::CloseKey() {
    // Every write is already flushed, so releasing the store has nothing left to write and
    // cannot wait on a lock.
    settings_.reset();
    storeFile_.clear();
    key_.clear();
}

bool TRegistry::ValueExists(const QString& name) const {
    return settings_ != nullptr && settings_->contains(name);
}

QString TRegistry::ReadString(const QString& name) const {
    if (!settings_) throw ERegistryException(QStringLiteral("no key is open to read %1").arg(name));
    if (!settings_->contains(name)) {
        throw ERegistryException(QStringLiteral("the value %1 does not exist").arg(name));
    }
    const QVariant value = settings_->value(name);
    if (value.typeId() != QMetaType::QString) {
        throw ERegistryException(QStringLiteral("the value %1 is not a string value").arg(name));
    }
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    return text;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    if (!settings_)
        throw ERegistryException(QStringLiteral("no key is open to write %1").arg(name));
    if (!storeFile_.isEmpty()) {
        if (!StoreFile::IsAccessible(storeFile_)) {
            throw ERegistryException(
                QStringLiteral("the settings store %1 cannot be written").arg(storeFile_));
        }
        // QSettings would rewrite a file it cannot parse and drop what it did not understand:
        // the file is first kept in a backup and rewritten with what could be read, and the
        // key reopened on the clean file (an object that read a broken file keeps reporting it).
        if (!StoreFile::ParsesCleanly(storeFile_)) {
            StoreFile::BackUpAndRewrite(storeFile_);
            const QString key = key_;
            if (!OpenKey(key, true))
                throw ERegistryException(QStringLiteral("cannot reopen the key %1").arg(key));
        }
        StoreFile::ClearStaleLock(storeFile_);
    }
    settings_->setValue(name, value);
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        throw ERegistryException(QStringLiteral("cannot write the value %1").arg(name));
    }
}
