/*
 * Wraps the SQLite C API in objects that own the connection and its compiled statements.
 * Db::Prepare fills a Statement; the caller then binds values, calls Step, reads the columns while
 * it answers SQLITE_ROW, and calls Reset before binding for another run. Failures come back as
 * result codes, with the text available from Db::Message.
 */
#include "engine/Sqlite.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace engine::sqlite {

bool IsCorruption(int code) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Statement::~Statement() {
    // Finalizing null does nothing, so default-made and moved-from statements need no check.
    sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

int Statement::BindText(int index, std::string_view text) {
    // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may
    // end before Step; the explicit size means it needs no closing zero.
    return sqlite3_bind_text(m_statement, index, text.empty() ? "" : text.data(),
                             static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int Statement::BindInt(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_statement, index, value);
}

int Statement::BindBlob(int index, const std::vector<unsigned char>& bytes) {
    // data() of an empty vector may be null, which would bind NULL instead of an empty blob.
    if (bytes.empty()) return sqlite3_bind_zeroblob(m_statement, index, 0);
    return sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                             SQLITE_TRANSIENT);
}

int Statement::Step() {
    return sqlite3_step(m_statement);
}

int Statement::ColumnType(int column) const {
    return sqlite3_column_type(m_statement, column);
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::ColumnText(int column) const {
    // The text is fetched before its size because this call may convert the value to UTF-8 and
    // change its length. SQL NULL comes back as an empty string; ColumnType tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
    return text ? std::string(text, size) : std::string();
}

std::vector<unsigned char> Statement::ColumnBlob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
    return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

void Statement::Reset() {
    // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a parameter
    // left unbound next time would reuse the old one.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int Db::Open(const std::string& path, int busyTimeoutMs) {
    Close();
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure to create the folder is not reported here; opening the file below then fails with
    // its own code.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const int rc =
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    return SQLITE_OK;
}

void Db::Close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool Db::ReadOnly() const {
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

std::string Db::Message() const {
    return m_db ? sqlite3_errmsg(m_db) : "out of memory";
}

int Db::Prepare(const char* sql, Statement& out) {
    // Finalizes whatever the caller's statement held before, since the prepare call overwrites the
    // pointer.
    out = Statement();
    return sqlite3_prepare_v2(m_db, sql, -1, &out.m_statement, nullptr);
}

int Db::Exec(const char* sql, std::string* firstText) {
    // Each pass compiles one statement and moves sql to the text after it: "CREATE TABLE a(x);
    // SELECT 1" takes two passes, and the second stores "1" in firstText.
    while (sql && *sql) {
        Statement statement;
        const char* rest = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement.m_statement, &rest);
        if (rc != SQLITE_OK) return rc;
        sql = rest;
        if (!statement) continue;  // only white space or a comment was left
        while ((rc = statement.Step()) == SQLITE_ROW) {
            if (firstText) {
                *firstText = statement.ColumnText(0);
                // Clearing the pointer keeps later rows and statements from overwriting the first
                // value. Without any row, the caller's string stays unchanged.
                firstText = nullptr;
            }
        }
        // Stops at the first failing statement; earlier ones have already run and are not undone
        // here.
        if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
}

int Db::UseWal(std::string* mode) {
    return Exec("PRAGMA journal_mode=WAL", mode);
}

int Db::Changes() const {
    return sqlite3_changes(m_db);
}

}  // namespace engine::sqlite
