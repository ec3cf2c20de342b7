#pragma once
// Small files that must survive a crash: written whole or not at all. POSIX only (the desktop
// build); a phone build keeps these in the vendor SDK's own storage.
#include <optional>
#include <string>
#include <string_view>

namespace sdk::identity {

// The whole file, or none when it can't be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file with `data` (temporary file, fsync, rename, fsync of the folder), creating
// the folders above it. False with a reason on failure; the old contents then stay.
bool ReplaceFile(const std::string& path, std::string_view data, unsigned mode, std::string* error);

// Creates the file with `data` only if it does not exist yet, atomically even against another
// process doing the same: exactly one writer wins and everyone reads the winner's contents.
// Returns the file's contents (ours or the winner's), or none with a reason.
std::optional<std::string> CreateFileOnce(const std::string& path, std::string_view data,
                                          unsigned mode, std::string* error);

// Removes the file; true when it is gone afterwards (absent counts as gone).
bool RemoveFile(const std::string& path);

}  // namespace sdk::identity
