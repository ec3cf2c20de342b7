/*
 * Wraps a SQLite handle so that statements, transactions and errors follow C++ lifetimes. A
 * Statement borrows a prepared handle from its Connection's idle map, or prepares one, and gives
 * it back when destroyed, so the Connection must outlive its Statements. Errors are thrown as
 * SqliteError with the connection's label in front. The functions at the end test a database file
 * and move a damaged one out of the way.
 */
#include "backend/core/Sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

namespace hosted {

// Reads the text and code of the handle's latest failure, so call it before any other SQLite call
// on that handle. The mask reduces an extended code to its primary one: 266 (SQLITE_IOERR_READ)
// becomes 10 (SQLITE_IOERR).
void Connection::Fail(const std::string& what) const {
    throw SqliteError(m_label + " " + what + ": " + sqlite3_errmsg(m_db),
                      sqlite3_errcode(m_db) & 0xff);
}

Statement::Statement(Connection& connection, const char* sql)
    : m_connection(connection), m_db(connection.m_db), m_sql(sql) {
    // The handle leaves the map while in use, so two live Statements with the same text never
    // share a cursor or bindings.
    if (auto idle = connection.m_idle.find(m_sql); idle != connection.m_idle.end()) {
        m_stmt = idle->second;
        connection.m_idle.erase(idle);
        return;
    }
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_connection.Fail("prepare");
    }
}

Statement::~Statement() {
    if (!m_stmt) return;
    // Without the reset, a half-read SELECT would keep its read transaction open while idle.
    Reset();
    try {
        m_connection.m_idle.emplace(std::move(m_sql), m_stmt);
    } catch (...) {
        sqlite3_finalize(m_stmt);  // no room to keep it: prepared again next time
    }
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away as soon as
    // Bind returns.
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        m_connection.Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) m_connection.Fail("bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) m_connection.Fail("bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_connection.Fail("step");
}

Statement& Statement::Reset() {
    // The result repeats the last step's error, which Step has already thrown, so it is ignored.
    // Bindings survive a reset and need their own clearing; parameters left unbound then count as
    // NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return *this;
}

std::string Statement::Text(int column) const {
    // The text is fetched before its length, because this call may convert the value to UTF-8 and
    // so change the byte count.
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::optional<std::string> Statement::OptionalText(int column) const {
    // Tells NULL from empty text, which Text alone returns alike.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL) return std::nullopt;
    return Text(column);
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

Connection::Connection(const std::string& path, std::string label) : m_label(std::move(label)) {
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null only when memory ran out.
        std::string message = "cannot open " + path + ": " +
                              (m_db ? sqlite3_errmsg(m_db) : std::string("out of memory"));
        const int code = m_db ? sqlite3_errcode(m_db) & 0xff : SQLITE_NOMEM;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(m_label + " " + message, code);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
    } catch (const SqliteError&) {
        sqlite3_close(m_db);  // no destructor runs for a constructor that throws
        m_db = nullptr;
        throw;
    }
}

Connection::~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, statement] : m_idle) sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

void Connection::Exec(const char* sql) {
    char* message = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw SqliteError(m_label + " " + text, rc & 0xff);
    }
}

std::int64_t Connection::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::Changes() const {
    return sqlite3_changes(m_db);
}

SqliteTransaction::SqliteTransaction(Connection& connection) : m_connection(connection) {
    // IMMEDIATE takes the write lock here rather than at the first write, so a busy database fails
    // before any work is done. If this throws, no destructor runs and no ROLLBACK is sent.
    m_connection.Exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!m_done) {
        try {
            m_connection.Exec("ROLLBACK");
        } catch (const SqliteError&) {
            // Nothing to undo when SQLite already rolled the transaction back itself.
        }
    }
}

void SqliteTransaction::Commit() {
    m_connection.Exec("COMMIT");
    // Set only after COMMIT succeeded; a commit that throws leaves the rollback to the destructor.
    m_done = true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool IsIntact(Connection& db) {
    auto s = db.Prepare("PRAGMA quick_check");
    // An undamaged file gives the single row "ok"; otherwise the rows describe the problems.
    return s.Step() && s.Text(0) == "ok";
}

std::string MoveAside(const std::string& path, std::string* error) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string aside = path + ".damaged-" + std::to_string(now);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        *error = "cannot move it aside: " + ec.message();
        return {};
    }
    // The side files belong to the old database and must not be picked up by a new one of the same
    // name. Either may be absent, so a failed rename here is not an error.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::rename(path + suffix, aside + suffix, ec);
        ec.clear();
    }
    return aside;
}

}  // namespace hosted
