/*
 * Reads, replaces, creates and removes small files with POSIX calls, so that a reader finds a
 * complete file or none. Both writers share one path: make the parent folder, write and sync a
 * temporary file, give it the final name, sync the folder. They differ in the naming step:
 * ReplaceFile renames over whatever is there, while CreateFileOnce links, which lets an existing
 * file win.
 */
#include "sdk/identity/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace sdk::identity {

namespace {

// Uses errno, so it has to run before the close and unlink of a failure path, which may overwrite
// it.
std::string Reason(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

bool MakeParent(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.json" lies in the current folder, so there is nothing to create.
    if (parent.empty()) return true;
    std::filesystem::create_directories(parent, ec);
    // The error code decides, not the return value, which is also false when the folder already
    // exists.
    if (ec) {
        if (error) *error = "cannot create folder '" + parent.string() + "': " + ec.message();
        return false;
    }
    return true;
}

// Makes a changed folder entry durable, since syncing a file does not cover its name. Best effort:
// callers are not told of a failure.
void SyncFolder(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A fresh name beside `path`, unique among processes and threads.
std::string TemporaryName(const std::string& path) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream name;
    name << path << ".tmp." << ::getpid() << "." << std::hex << rng();
    return name.str();
}

// Writes `data` into a new file at `temp` and makes it durable. False with a reason.
bool WriteNew(const std::string& temp, std::string_view data, unsigned mode, std::string* error) {
    // O_EXCL makes the open fail if the name is taken, so an existing file is never written into.
    // The umask can still remove bits from `mode`.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error) *error = Reason("cannot create", temp);
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A signal arrived before anything was written, so the same bytes are tried again. A short
        // write, say 10 of 30 bytes, moves on below and leaves 20.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error) *error = Reason("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the file gets its final name, or a crash could leave that
    // name on incomplete contents.
    if (::fsync(fd) != 0) {
        if (error) *error = Reason("cannot sync", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file sets only the fail bit of `out`, so it yields an empty string and not none.
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool ReplaceFile(const std::string& path, std::string_view data, unsigned mode,
                 std::string* error) {
    if (!MakeParent(path, error)) return false;
    // The temporary file sits in the target's folder because rename and link do not work across
    // file systems.
    const std::string temp = TemporaryName(path);
    if (!WriteNew(temp, data, mode, error)) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = Reason("cannot replace", path);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

std::optional<std::string> CreateFileOnce(const std::string& path, std::string_view data,
                                          unsigned mode, std::string* error) {
    if (auto existing = ReadWholeFile(path)) return existing;
    if (!MakeParent(path, error)) return std::nullopt;
    const std::string temp = TemporaryName(path);
    if (!WriteNew(temp, data, mode, error)) return std::nullopt;
    // link() fails when the name exists, so a complete file appears under it exactly once.
    const bool won = ::link(temp.c_str(), path.c_str()) == 0;
    // Saved because the unlink below may change errno.
    const int linkErrno = errno;
    ::unlink(temp.c_str());
    if (won) {
        SyncFolder(path);
        return std::string(data);
    }
    // EEXIST means another writer created the file after the first read above; its contents are
    // then the answer.
    if (linkErrno != EEXIST) {
        errno = linkErrno;
        if (error) *error = Reason("cannot create", path);
        return std::nullopt;
    }
    auto theirs = ReadWholeFile(path);
    if (!theirs && error) *error = Reason("cannot read", path);
    return theirs;
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) {
        SyncFolder(path);
        return true;
    }
    return errno == ENOENT;
}

}  // namespace sdk::identity
