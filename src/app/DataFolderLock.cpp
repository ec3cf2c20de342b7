/*
 * Holds a non-blocking exclusive flock on a file in the data folder, for as long as the object
 * keeps the descriptor open.
 */
#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace app {

// Closing the descriptor gives the lock up; the file itself stays in the folder.
DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) close(m_fd);
}

DataFolderLock::Result DataFolderLock::Acquire(const std::string& folder, std::string* error) {
    const std::string path = (std::filesystem::path(folder) / kFileName).string();
    // Close-on-exec: a program the game starts must not keep the folder locked after it.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open '" + path + "': " + std::strerror(errno);
        return Result::Failed;
    }
    int rc;
    // A signal can interrupt the call, which says nothing about the lock, so it is tried again.
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, because close may overwrite errno.
        const int cause = errno;
        close(fd);
        if (cause == EWOULDBLOCK) return Result::InUse;
        if (error) *error = "cannot lock '" + path + "': " + std::strerror(cause);
        return Result::Failed;
    }
    // An earlier lock is dropped only once the new one is held, so a failed call keeps it.
    if (m_fd >= 0) close(m_fd);
    m_fd = fd;
    return Result::Locked;
}

}  // namespace app
