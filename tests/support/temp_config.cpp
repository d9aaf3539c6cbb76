/*
 * Gives a test a settings store of its own and lets a piece of code run without root's rights.
 * Constructing a TempConfig points QSettings at a temporary folder, and WriteStore and ReadStore
 * work on the raw bytes of the store file in it. For permission tests, GiveToUnprivileged hands a
 * path to the same user and group that RunUnprivileged switches to; when the process is not root,
 * both keep the current user.
 */
#include "tests/support/temp_config.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <stdexcept>

namespace TestSupport {
namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
}  // namespace

TempConfig::TempConfig() {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther |
                                           QFile::ExeGroup);  // let "nobody" pass through
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, dir_.path());
        // QSettings falls back to the system scope for a value the user scope lacks, so that scope
        // is moved too, out of reach of the machine's own settings.
        QSettings::setPath(format, QSettings::SystemScope, dir_.path() + "/system");
    }
}

TempConfig::~TempConfig() {
    // Make everything removable again after a test took rights away.
    QFile::setPermissions(StoreFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TempConfig::WriteStore(const QByteArray& contents) const {
    QDir().mkpath(StoreFolder());
    QFile file(StoreFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0) {
        throw std::runtime_error("cannot write the test store");
    }
}

QByteArray TempConfig::ReadStore() const {
    QFile file(StoreFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (geteuid() == 0) {
            // The groups go first: once the user has changed, the process may no longer change
            // them.
            if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)
                _exit(99);
        }
        int status = 98;
        try {
            status = body();
        } catch (...) {
        }
        // _exit runs no destructors, so the child does not remove the temporary folder the parent
        // still uses.
        _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void GiveToUnprivileged(const QString& path) {
    if (geteuid() != 0) return;
    if (chown(QFile::encodeName(path).constData(), kNobody, kNoGroup) != 0) {
        throw std::runtime_error("chown failed");
    }
}

void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "vantello-support-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends, as tests share it
}

}  // namespace TestSupport
