#pragma once
// Test helpers: a private settings folder for QSettings, the store file's bytes, running a
// piece of code as an unprivileged user, and a QApplication on the offscreen platform.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace TestSupport {

inline const QString kKey = QStringLiteral("\\Software\\Korvath\\Vantello");

// Points the user and system settings scopes at a fresh temporary folder for its lifetime.
class TempConfig {
  public:
    TempConfig();
    ~TempConfig();
    QString Dir() const { return dir_.path(); }
    QString StoreFolder() const { return dir_.path() + QStringLiteral("/Korvath"); }
    QString StoreFile() const { return StoreFolder() + QStringLiteral("/Vantello.conf"); }
    void WriteStore(const QByteArray& contents) const;
    QByteArray ReadStore() const;

  private:
    QTemporaryDir dir_;
};

// Runs `body` in a forked child as user "nobody" (when we are root, since root ignores
// permission bits) and returns its exit status; -1 when the child did not exit normally.
int RunUnprivileged(const std::function<int()>& body);

// Hands the folder and its store file to the user RunUnprivileged runs as.
void GiveToUnprivileged(const QString& path);

// Creates the QApplication once, on the offscreen platform when there is no display.
void EnsureApplication();

}  // namespace TestSupport
