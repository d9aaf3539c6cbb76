/*
 * Walks a directory tree depth first and hands the regular files it keeps to a callback, each with
 * the path that opens it and the name to print. WalkDirectory sets up a Walk, whose Directory
 * method calls itself for subdirectories and extends both names in step. Listing failures go to a
 * second callback, and both callbacks run before WalkDirectory returns.
 */
#include "tools/match/file_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/match/system.h"

namespace vantello::tools {
namespace {

namespace fs = std::filesystem;

// Going through u8string makes fs::path read the bytes as UTF-8; a plain std::string would be
// taken in the platform's narrow encoding.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.filename().u8string();
    return std::string(text.begin(), text.end());
}

bool IsHidden(const std::string& name, const std::string& path) {
    return name.starts_with('.') || sys::HasHiddenAttribute(path);
}

struct Walk {
    bool withHidden;
    const std::function<void(const WalkedFile&)>& onFile;
    const std::function<void(const std::string&)>& onError;

    // `path` opens the directory, `shown` is its name in the output ("" for an unshown root).
    void Directory(const std::string& path, const std::string& shown) {
        std::error_code error;
        fs::directory_iterator entries(PathOf(path), error);
        struct Entry {
            std::string name;
            fs::file_type type;
        };
        std::vector<Entry> listed;
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            std::error_code statusError;
            // The status is that of a link itself, so a link has neither type accepted below and
            // cannot lead the walk into a cycle.
            const fs::file_status status = entries->symlink_status(statusError);
            if (statusError) continue;
            listed.push_back({Utf8Of(entries->path()), status.type()});
        }
        // Entries listed before the failure are still visited below.
        if (error) onError((shown.empty() ? std::string(".") : shown) + ": " + error.message());
        std::sort(listed.begin(), listed.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        // Root "/" gives "/a", not "//a"; root "src" gives "src/a".
        const std::string pathPrefix = path.ends_with('/') ? path : path + "/";
        const std::string shownPrefix =
            shown.empty() ? std::string() : (shown.ends_with('/') ? shown : shown + "/");
        for (const Entry& entry : listed) {
            const std::string entryPath = pathPrefix + entry.name;
            // Only entries are tested, so a root that is itself hidden is still walked.
            if (!withHidden && IsHidden(entry.name, entryPath)) continue;
            if (entry.type == fs::file_type::directory)
                Directory(entryPath, shownPrefix + entry.name);
            else if (entry.type == fs::file_type::regular)
                onFile({entryPath, shownPrefix + entry.name});
        }
    }
};

}  // namespace

bool IsDirectory(const std::string& path) {
    // With an error_code, a path that does not exist gives false instead of an exception.
    std::error_code error;
    return fs::is_directory(PathOf(path), error);
}

void WalkDirectory(const std::string& root, bool rootShown, bool withHidden,
                   const std::function<void(const WalkedFile&)>& onFile,
                   const std::function<void(const std::string&)>& onError) {
    Walk{withHidden, onFile, onError}.Directory(root, rootShown ? root : std::string());
}

}  // namespace vantello::tools
