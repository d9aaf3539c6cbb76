#pragma once
// File-level care for an INI settings store, which QSettings itself does not take:
// creating it private to its owner, refusing files it cannot both read and write, keeping a
// byte-for-byte backup of a file it cannot parse before that file is written, and not
// waiting on a stale lock file.
#include <QString>

namespace StoreFile {

// Creates the folder and an empty file readable and writable by its owner only (0600).
// False when that is impossible. An existing file is left alone.
bool CreatePrivate(const QString& path);

// True when the existing file and its folder can be read and written.
bool IsAccessible(const QString& path);

// True when QSettings parses the file without error. The parse is done on a private copy:
// QSettings caches parsed files per path, so asking it about the file itself could answer
// from a stale cache.
bool ParsesCleanly(const QString& path);

// For a file that does not parse: copies it byte for byte to a new backup beside it
// ("<file>.unreadable", or "<file>.unreadable-<date>-<time>[-<n>]" when that exists; an
// earlier backup is never overwritten), then replaces the file with a clean one holding every
// value that QSettings could read from it. Returns the backup's path. Throws
// ERegistryException when the backup cannot be made (nothing is changed then) or the file
// cannot be replaced (the backup stays).
QString BackUpAndRewrite(const QString& path);

// Makes sure the store's lock can be taken without a long wait. QSettings waits up to 30 s
// on a lock file that it cannot prove stale (an empty one, or one from another host);
// here a lock older than a couple of seconds counts as stale and is removed. A store kept
// busy longer than that raises ERegistryException instead of blocking.
void ClearStaleLock(const QString& path);

}  // namespace StoreFile
