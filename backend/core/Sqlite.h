#pragma once
// A thin RAII layer over SQLite for the backend's two databases, the device's backend store and
// game-service's inbox. Every statement is prepared with bound parameters; SQL text is always a
// constant of its caller, never built from input. A connection keeps each statement it has
// prepared for the next Prepare of the same text. Failures throw SqliteError; the public API
// catches it and answers a failed task instead.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/core/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hosted {

class SqliteError : public StoreError {
public:
    explicit SqliteError(const std::string& what, int code = 0) : StoreError(what), m_code(code) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT, …); 0 when it named none.
    int Code() const { return m_code; }

private:
    int m_code;
};

class Connection;

class Statement {
public:
    // The connection's prepared statement for this text when it has one not in use, else a new
    // one; it goes back to the connection, reset, when this object goes.
    Statement(Connection& connection, const char* sql);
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
    Connection& m_connection;
    sqlite3* m_db;
    std::string m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};

class Connection {
public:
    // Opens (creating) the file with WAL and synchronous=FULL, so a committed change survives a
    // crash or a power cut, and a busy time-out for the other processes that share the folder.
    // Its errors begin with `label` (the program's part that owns the database).
    explicit Connection(const std::string& path, std::string label = "[Backend]");
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement Prepare(const char* sql) { return Statement(*this, sql); }
    Statement Prepare(const std::string& sql) { return Statement(*this, sql.c_str()); }
    void Exec(const char* sql);
    std::int64_t LastInsertRowId() const;
    // Rows the last INSERT, UPDATE or DELETE changed.
    int Changes() const;

private:
    friend class Statement;
    [[noreturn]] void Fail(const std::string& what) const;
    std::string m_label;
    sqlite3* m_db = nullptr;
    // Prepared statements not in use, by their SQL text.
    std::unordered_multimap<std::string, sqlite3_stmt*> m_idle;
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
