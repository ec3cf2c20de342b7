#pragma once
// A thin RAII layer over SQLite for the backend's two databases. Every statement is prepared
// with bound parameters; SQL text is always a constant of this library, never built from input.
// Failures throw SqliteError; the public API catches it and answers a failed task instead.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend/core/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hosted {

class SqliteError : public StoreError {
public:
    using StoreError::StoreError;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in the SQL text.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);
    // True while a row is ready; false once done.
    bool Step();
    // Runs a statement that returns no rows.
    void Run() {
        while (Step()) {
        }
    }
    // Makes the statement ready to be bound and run again.
    Statement& Reset();

    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::int64_t Int(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class Connection {
public:
    // Opens (creating) the file with WAL and synchronous=FULL, so a committed change survives a
    // crash or a power cut, and a busy time-out for the other processes that share the folder.
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement Prepare(const char* sql) { return Statement(m_db, sql); }
    void Exec(const char* sql);
    std::int64_t LastInsertRowId() const;

private:
    sqlite3* m_db = nullptr;
};

// BEGIN IMMEDIATE … COMMIT; rolls back when left without Commit (an exception on the way).
class SqliteTransaction {
public:
    explicit SqliteTransaction(Connection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

bool FileExists(const std::string& path);

// SQLite's quick check of the open database: false when the file is damaged.
bool IsIntact(Connection& db);

// Moves a database file (with its -wal and -shm) aside as <path>.damaged-<unix time>; the new
// path, or empty with the reason in *error.
std::string MoveAside(const std::string& path, std::string* error);

// Opens a store made from its folder (T(dir), with IsIntact()) whose file is dir/fileName. A file
// that is damaged, or no database at all, is moved aside, reported in *notice with both paths,
// and a new store made in its place. Throws SqliteError when no store can be opened.
template <class T>
std::unique_ptr<T> OpenRepairing(const std::string& dir, const std::string& fileName,
                                 std::string* notice) {
    const std::string path = dir + "/" + fileName;
    try {
        auto store = std::make_unique<T>(dir);
        if (store->IsIntact()) return store;
    } catch (const SqliteError&) {
        if (!FileExists(path)) throw;
    }
    std::string error;
    const std::string aside = MoveAside(path, &error);
    if (aside.empty()) throw SqliteError("[Backend] " + path + " is damaged: " + error);
    *notice =
        "[Backend] " + path + " was damaged; it was moved to " + aside + " and a new one started";
    return std::make_unique<T>(dir);
}

}  // namespace hosted
