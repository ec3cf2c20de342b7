#pragma once
// A small owner of one SQLite connection and its prepared statements, for the stores on the
// device (preferences, the games stand-in). Calls answer SQLite's result codes; the connection
// uses extended codes, so compare with IsCorruption or the primary code (code & 0xff).
// One thread at a time per connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

// How long a call waits for another connection's lock before it answers SQLITE_BUSY.
inline constexpr int kBusyTimeoutMs = 2000;

// The file is damaged or is not a database at all.
bool IsCorruption(int code);

// A prepared statement, finalized with the object.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }

    // Empty texts and blobs bind as values: a null pointer would bind SQL NULL.
    int BindText(int index, std::string_view text);
    int BindInt(int index, std::int64_t value);
    int BindBlob(int index, const std::vector<unsigned char>& bytes);

    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step();
    // The type (SQLITE_INTEGER, SQLITE_TEXT, …) and value of a column of the current row.
    int ColumnType(int column) const;
    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    std::vector<unsigned char> ColumnBlob(int column) const;

    // Ready for the next use: reset, with its bindings cleared.
    void Reset();

private:
    friend class Db;
    sqlite3_stmt* m_statement = nullptr;
};

// Resets a statement when the scope ends, however it is left.
class ScopedReset {
public:
    explicit ScopedReset(Statement& statement) : m_statement(statement) {}
    ~ScopedReset() { m_statement.Reset(); }
    ScopedReset(const ScopedReset&) = delete;
    ScopedReset& operator=(const ScopedReset&) = delete;

private:
    Statement& m_statement;
};

class Db {
public:
    Db() = default;
    ~Db() { Close(); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens the file read-write, creating it (and its folder) when missing, with extended result
    // codes and the busy time-out. On failure the connection stays until Close, so Message()
    // can say why.
    int Open(const std::string& path, int busyTimeoutMs = kBusyTimeoutMs);
    // Closes at once, or when the last of its statements is finalized.
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // Opened, but only for reading (the file or its folder is read-only).
    bool ReadOnly() const;
    // The last error of the connection.
    std::string Message() const;

    int Prepare(const char* sql, Statement& out);
    // Runs every statement of `sql` (no parameters) to its end; the first row's first column as
    // text goes to `firstText` when asked for.
    int Exec(const char* sql, std::string* firstText = nullptr);
    // Switches to the write-ahead log; `mode` gets the journal mode in force afterwards
    // ("wal" unless the file can't have one, e.g. in memory).
    int UseWal(std::string* mode = nullptr);
    // Rows the last INSERT, UPDATE or DELETE changed.
    int Changes() const;

private:
    sqlite3* m_db = nullptr;
};

}  // namespace engine::sqlite
