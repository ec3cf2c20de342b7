/*
 * Restricts files and folders to their owner, both for those still to be created and for those
 * already on disk. UsePrivateFileMode covers the first case through the process mask.
 * MakePrivateFolder covers the second by walking the tree and handing directories and regular
 * files to Tighten, which logs a failed change and lets the walk go on.
 */
#include "engine/PrivateFolder.h"

#include <sys/stat.h>

#include <system_error>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kFolderMode = fs::perms::owner_all;
constexpr fs::perms kFileMode = fs::perms::owner_read | fs::perms::owner_write;

void Tighten(const fs::path& path, fs::file_type type) {
    std::error_code ec;
    const fs::perms current = fs::symlink_status(path, ec).permissions();
    if (ec) return;
    const fs::perms wanted = type == fs::file_type::directory ? kFolderMode : kFileMode;
    // A file at 0644 goes on to become 0600; one already at 0600 is not written again.
    if ((current & fs::perms::mask) == wanted) return;
    fs::permissions(path, wanted, fs::perm_options::replace | fs::perm_options::nofollow, ec);
    if (ec)
        Log::Warning("[PrivateFolder] Can't make " + path.string() + " private: " + ec.message());
}

}  // namespace

// Masks out the group and other bits: a file requested as 0666 is created 0600, a folder requested
// as 0777 becomes 0700.
void UsePrivateFileMode() {
    ::umask(077);
}

bool MakePrivateFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        if (error) *error = ec ? ec.message() : "not a folder";
        return false;
    }
    // The iterator below yields the folder's contents but not the folder itself.
    Tighten(folder, fs::file_type::directory);
    for (auto it = fs::recursive_directory_iterator(
             folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_type type = it->symlink_status(ec).type();
        if (ec) break;
        if (type == fs::file_type::directory || type == fs::file_type::regular)
            Tighten(it->path(), type);
    }
    return true;
}

}  // namespace engine
