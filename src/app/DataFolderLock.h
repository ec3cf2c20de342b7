#pragma once
// One running game per data folder. Two games on one folder would each sign in and save a
// profile of their own, and the next start would find only one of them. The lock is an
// advisory lock on a file in the folder, held for the life of the process; the kernel drops
// it when the process ends however it ends, so a killed game leaves the folder usable.
#include <string>

namespace app {

class DataFolderLock {
public:
    // The lock's file inside the folder.
    static constexpr const char* kFileName = ".lock";

    enum class Result { Locked, InUse, Failed };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock of an existing folder without waiting. InUse: another process holds it.
    // Failed: the lock file can't be opened or locked (`error` says why).
    Result Acquire(const std::string& folder, std::string* error);

private:
    int m_fd = -1;
};

}  // namespace app
