// The files under a directory, as ripgrep walks them: recursively, entries of each directory in
// name order, symbolic links and special files left out, hidden entries (a name starting with
// "." or, on Windows, the hidden attribute) left out unless asked for. Ignore files such as
// .gitignore are not read.
#pragma once

#include <functional>
#include <string>

namespace vantello::tools {

// True when `path` (UTF-8) names a directory, following a symbolic link.
bool IsDirectory(const std::string& path);

struct WalkedFile {
    std::string path;       // to open
    std::string shownName;  // in the output: `root`/relative, or relative alone for "."
};

// Calls `onFile` for each regular file under `root`, and `onError` with a message that names
// the entry for each directory that cannot be read (the walk goes on). `rootShown` false: the
// names are shown relative to the root (the implicit "." of a run without FILE).
void WalkDirectory(const std::string& root, bool rootShown, bool withHidden,
                   const std::function<void(const WalkedFile&)>& onFile,
                   const std::function<void(const std::string&)>& onError);

}  // namespace vantello::tools
