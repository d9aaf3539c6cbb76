#pragma once
// Stand-in for the platform's registry class over QSettings.
//
// A key path "\Software\<Organisation>\<Application>[\<rest>]" names the settings store of
// that organisation and application and, inside it, the group <rest>. On Windows the store
// is that very registry key; elsewhere it is an INI file (on Linux
// $XDG_CONFIG_HOME/<Organisation>/<Application>.conf, by default under ~/.config).
//
// String values versus other kinds: a value is a string value exactly when QSettings hands
// it back as a QString. In the INI file that is a plain text ("WindowTop=120", "X=\"a, b\"",
// "X=" or "X=@String(...)"); anything QSettings reads as another type is another kind: an
// unquoted list "a, b" (QStringList), "@ByteArray(...)", "@Variant(...)" (int, point, ...)
// and "@Invalid()". On Windows REG_SZ and REG_EXPAND_SZ come back as strings, REG_DWORD,
// REG_MULTI_SZ and REG_BINARY as other kinds. Note that the INI format keeps no type for a
// plain number: "WindowTop=5" is a string value, whoever wrote it.
//
// A key can be opened only when its store can be both read and written: an INI file that is
// unreadable, read-only or in a read-only folder makes opening fail, and such a file is never
// written. An INI file that QSettings cannot parse opens, with the values it could read; before
// the first write into it, it is copied byte for byte to a backup beside it
// ("Vantello.conf.unreadable", or a dated name when that exists) and rewritten with those
// values. When no backup can be made, nothing is written.
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class QSettings;

enum class HKEY { CurrentUser, LocalMachine };
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;    // per-user store
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::LocalMachine;  // machine-wide store

using REGSAM = std::uint32_t;
// Read and write access; the only access this stand-in grants, so every open key must be
// both readable and writable.
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

class ERegistryException : public std::runtime_error {
  public:
    explicit ERegistryException(const QString& message);
};

class TRegistry {
  public:
    TRegistry();  // root HKEY_CURRENT_USER, access KEY_ALL_ACCESS, no key open
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);  // closes an open key, as changing the root does
    REGSAM Access() const { return KEY_ALL_ACCESS; }

    // Opens the key (creating its store when canCreate); false when it cannot be had.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return settings_ != nullptr; }

    bool ValueExists(const QString& name) const;
    // Text of a string value, up to its first NUL. Throws ERegistryException when no key is
    // open, the value is missing or it is of another kind.
    QString ReadString(const QString& name) const;
    // Writes a string value and flushes it to the store at once, so that a failure raises
    // ERegistryException here. Other values of the store are left as they are.
    void WriteString(const QString& name, const QString& value);

  private:
    HKEY root_ = HKEY_CURRENT_USER;
    std::unique_ptr<QSettings> settings_;
    QString storeFile_;  // the INI file behind the open key; empty for the Windows registry
    QString key_;        // the open key's path
};
