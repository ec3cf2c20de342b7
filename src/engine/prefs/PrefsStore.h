#pragma once
// The preference store: integers, texts and raw bytes by key, kept in one SQLite file
// (table kv, WAL journal, synchronous=FULL). Every write is committed and synced before the
// call returns, so a process killed at any moment leaves each key with its old or its new
// value. Reads are answered from an in-memory copy loaded at Open.
//
// Failure is soft: a file that can't be opened is reported once and the store keeps its
// values in memory for the run; every later write tries the file again and, once it opens,
// writes the run's changes into it. A file that is not a readable database is moved aside
// (renamed "<name>.corrupt") and replaced by an empty one. Nothing here throws.
//
// Main thread only; one store per file in a process. A moved-from store may only be
// destroyed or assigned to.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PrefsStore {
public:
    using Bytes = std::vector<unsigned char>;

    // File name of the plain store in the data folder.
    static constexpr const char* kFileName = "prefs.db";

    // Opens (or creates, with its folders) the store at `path`. Never fails: see above.
    static PrefsStore Open(const std::filesystem::path& path);
    // The store kFileName in RunSettings::Current().dataDir; memory only, with a report, when
    // no data folder is set.
    static PrefsStore OpenInDataFolder();
    // A store that never touches a file (tools, tests of callers).
    static PrefsStore InMemory();

    PrefsStore(PrefsStore&&) noexcept;
    PrefsStore& operator=(PrefsStore&&) noexcept;
    ~PrefsStore();

    // The value under `key` when it was stored as that kind, else `defaultValue`.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::optional<Bytes> GetBytes(std::string_view key) const;
    // Any kind of value.
    bool HasKey(std::string_view key) const;

    // Each replaces any value under the key (of any kind). True when the change is on disk;
    // false when it is kept in memory only (already reported).
    bool SetInt(std::string_view key, int value);
    bool SetString(std::string_view key, std::string_view value);
    bool SetBytes(std::string_view key, const Bytes& value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Every key, in byte order.
    std::vector<std::string> Keys() const;
    // The file is open and holds every change made so far.
    bool IsPersistent() const;
    const std::filesystem::path& Path() const;

private:
    struct Impl;
    explicit PrefsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
