/*
 * Keeps the preference values in a map, answers reads from it and writes each change through to a
 * SQLite table. Opening checks the file, prepares three statements and loads the rows; the setters
 * and delete methods change the map first and then hand a Change to Persist, which runs one
 * statement while the connection is open. After a failure the connection is closed and changes
 * gather in the pending fields. Each later write then calls Reconnect, which replays them in one
 * transaction and reloads the map.
 */
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Sqlite.h"

namespace engine {

namespace {

using Bytes = PrefsStore::Bytes;
// The storage class of a value is its kind: INTEGER, TEXT or BLOB.
using Value = std::variant<std::int64_t, std::string, Bytes>;
using ValueMap = std::map<std::string, Value, std::less<>>;

std::string Tagged(std::string_view text) {
    std::string out = "[PrefsStore] ";
    out += text;
    return out;
}

using sqlite::IsCorruption;
using sqlite::Statement;

// Binds by the alternative the variant holds, and that gives the row the storage class ReadAll
// later switches on. A column declared BLOB converts nothing, so the text "12" comes back as text
// and the integer 12 as an integer.
int BindValue(Statement& statement, int index, const Value& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return statement.BindInt(index, *integer);
    if (const auto* text = std::get_if<std::string>(&value))
        return statement.BindText(index, *text);
    return statement.BindBlob(index, std::get<Bytes>(value));
}

}  // namespace

// Between calls, an open db means the file has every change in `values`, and a closed one on a
// file-backed store means it may lack some. A failed write closes the connection to keep that
// true, so code that writes must not leave db open after an error.
struct PrefsStore::Impl {
    std::filesystem::path path;
    bool fileBacked = true;
    // The connection first: the statements are finalized before it closes.
    sqlite::Db db;
    Statement upsert;
    Statement remove;
    Statement clear;
    // std::less<> lets find take a string_view without building a string, and the map's order is
    // the order Keys returns.
    ValueMap values;

    // Changes the file lacks, kept while it is closed after a failure.
    bool pendingClear = false;
    // A key is in at most one of these two sets, so the order in which Reconnect replays them
    // can't change the result for a key.
    std::set<std::string, std::less<>> pendingDeleted;
    std::set<std::string, std::less<>> pendingDirty;

    ~Impl() { Close(); }

    // SQLite won't fully close a connection that still has prepared statements, so the three are
    // dropped first.
    void Close() {
        upsert = {};
        remove = {};
        clear = {};
        db.Close();
    }

    std::string DbMessage() const { return db.Message(); }
    int Exec(const char* sql, std::string* firstText = nullptr) { return db.Exec(sql, firstText); }

    enum class Outcome { Ok, Failed, Corrupt };

    // Opens and checks the file and reads every row into `loaded`. On failure the file is
    // closed again and `error` says why.
    Outcome Connect(ValueMap& loaded, std::string& error) {
        // The message belongs to the open connection, so it is copied into `error` before Close.
        // The code decides what happens to the file: Corrupt lets ConnectOrReplace move it aside,
        // Failed leaves it where it is.
        const auto fail = [&](int rc, std::string what) {
            error = std::move(what) + ": " + DbMessage();
            Close();
            return IsCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
        };
        int rc = db.Open(path.string());
        if (rc != SQLITE_OK) return fail(rc, "can't open");
        // SQLite may open a write-protected file for reading only and still report success. This
        // counts as Failed, not Corrupt, so a good file isn't renamed.
        if (db.ReadOnly()) {
            error = "the file is read-only";
            Close();
            return Outcome::Failed;
        }

        // Checks first: nothing is written to a file that turns out not to be ours.
        std::string check;
        if ((rc = Exec("PRAGMA quick_check", &check)) != SQLITE_OK)
            return fail(rc, "can't check the file");
        // quick_check returns the damage it finds as rows, with SQLITE_OK, so the text needs its
        // own test. A sound file gives the single row "ok".
        if (check != "ok") {
            error = "the check failed: " + check;
            Close();
            return Outcome::Corrupt;
        }
        // A new, empty file is ours: it takes the log before its table, so making the table is
        // one synced commit to the log rather than a rollback journal's several syncs.
        std::string pages;
        if ((rc = Exec("PRAGMA page_count", &pages)) != SQLITE_OK)
            return fail(rc, "can't read the size");
        if (pages == "0" && (rc = db.UseWal()) != SQLITE_OK)
            return fail(rc, "can't set the journal");
        // IF NOT EXISTS leaves a kv table of another shape untouched. The prepares below then
        // detect it, since they don't compile when k or v is missing or k has no unique
        // constraint.
        rc = Exec(
            "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, v BLOB NOT NULL) "
            "WITHOUT ROWID");
        if (rc != SQLITE_OK) return fail(rc, "can't create the table");
        const auto prepare = [&](const char* sql, Statement& out) { return db.Prepare(sql, out); };
        if ((rc = prepare("INSERT INTO kv(k, v) VALUES(?1, ?2) "
                          "ON CONFLICT(k) DO UPDATE SET v = excluded.v",
                          upsert)) != SQLITE_OK ||
            (rc = prepare("DELETE FROM kv WHERE k = ?1", remove)) != SQLITE_OK ||
            (rc = prepare("DELETE FROM kv", clear)) != SQLITE_OK) {
            // A table kv of another shape: not ours to write into.
            error = "not a preference store: " + DbMessage();
            Close();
            return Outcome::Corrupt;
        }

        std::string mode;
        // A file that already had pages skipped the earlier call and gets its journal mode here.
        // The resulting mode is read back because SQLite can keep another one without an error;
        // the store then goes on with a warning.
        if ((rc = db.UseWal(&mode)) != SQLITE_OK) return fail(rc, "can't set the journal");
        if (mode != "wal")
            Log::Warning(
                Tagged("The journal stays \"" + mode + "\" (no WAL) for " + path.string()));
        // FULL syncs the log at every commit, so a commit survives power loss too.
        if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK)
            return fail(rc, "can't set synchronous");
        if ((rc = ReadAll(loaded)) != SQLITE_OK) return fail(rc, "can't read");
        return Outcome::Ok;
    }

    // Rows are gathered in a local map that is moved to `out` only after SQLITE_DONE. An error
    // halfway therefore leaves `out` as it was.
    int ReadAll(ValueMap& out) {
        Statement statement;
        int rc = db.Prepare("SELECT k, v FROM kv", statement);
        if (rc != SQLITE_OK) return rc;
        ValueMap loaded;
        while ((rc = statement.Step()) == SQLITE_ROW) {
            std::string key = statement.ColumnText(0);
            switch (statement.ColumnType(1)) {
                case SQLITE_INTEGER:
                    loaded.emplace(std::move(key), statement.ColumnInt(1));
                    break;
                case SQLITE_TEXT:
                    loaded.emplace(std::move(key), statement.ColumnText(1));
                    break;
                case SQLITE_BLOB:
                    loaded.emplace(std::move(key), statement.ColumnBlob(1));
                    break;
                default:
                    // Only another writer could have put a float here; the key reads as absent.
                    break;
            }
        }
        if (rc != SQLITE_DONE) return rc;
        out = std::move(loaded);
        return SQLITE_OK;
    }

    // Renames the unreadable file and its log out of the way; the bytes are kept for a look.
    void Quarantine() {
        // The results in `ec` are not looked at: there may be no log to move, and if the main file
        // stays in place the second Connect meets it again and reports the failure.
        std::error_code ec;
        const std::string base = path.string();
        std::filesystem::rename(base, base + ".corrupt", ec);
        // The log can hold commits that are not yet in the main file, so it moves along under the
        // matching name. The -shm file is only an index that SQLite rebuilds.
        std::filesystem::rename(base + "-wal", base + ".corrupt-wal", ec);
        std::filesystem::remove(base + "-shm", ec);
    }

    // Connects, moving an unreadable file aside once. True when connected.
    bool ConnectOrReplace(ValueMap& loaded, std::string& error, bool& replaced) {
        replaced = false;
        const Outcome first = Connect(loaded, error);
        if (first == Outcome::Ok) return true;
        if (first == Outcome::Failed) return false;
        // The second Connect may overwrite `error`, so the first reason is kept. After a
        // successful replacement `error` holds that reason, not an empty text, and the callers log
        // it.
        const std::string why = error;
        Quarantine();
        replaced = true;
        if (Connect(loaded, error) == Outcome::Ok) {
            error = why;
            return true;
        }
        error = why + "; a new file can't be made either: " + error;
        return false;
    }

    // When the file is merely unavailable, pendingClear stays false. Rows in it that this run
    // never saw thus survive a later Reconnect, unless the run deletes or replaces them.
    void OpenAtStart() {
        ValueMap loaded;
        std::string error;
        bool replaced = false;
        if (ConnectOrReplace(loaded, error, replaced)) {
            values = std::move(loaded);
            if (replaced)
                Log::Error(Tagged("The store " + path.string() + " was unreadable (" + error +
                                  "); it was moved to " + path.string() +
                                  ".corrupt and the store starts empty"));
            return;
        }
        Log::Error(Tagged("The store " + path.string() + " is unavailable (" + error +
                          "); values are kept in memory for this run and every write tries "
                          "the file again"));
    }

    // --- writes ---

    struct Change {
        // A Change carries no value: WriteToFile looks it up in `values`, so the map must be
        // updated before Persist is called. The key is only a view and must outlive the call;
        // RecordPending makes its own copy.
        enum class Kind { Set, Delete, Clear } kind;
        std::string_view key;
    };

    // Writes one change to the open file; the SQLite code.
    int WriteToFile(const Change& change) {
        Statement& statement = change.kind == Change::Kind::Set      ? upsert
                               : change.kind == Change::Kind::Delete ? remove
                                                                     : clear;
        // The three statements are reused for every write, and a stepped statement must be reset
        // before it can be bound again. The guard covers the early returns too.
        sqlite::ScopedReset reset(statement);
        int rc = SQLITE_OK;
        if (change.kind != Change::Kind::Clear) rc = statement.BindText(1, change.key);
        if (rc == SQLITE_OK && change.kind == Change::Kind::Set) {
            // The iterator is used without a check, so a Set needs its key in `values`. Set stores
            // it there first, and Reconnect tests for it.
            const auto it = values.find(change.key);
            rc = BindValue(statement, 2, it->second);
        }
        if (rc != SQLITE_OK) return rc;
        rc = statement.Step();
        // SQLITE_DONE is the success code of a statement that returns no rows; it becomes
        // SQLITE_OK so callers compare with one code.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Only the last change to a key counts. Setting "a" and then deleting it leaves "a" in
    // pendingDeleted alone; a Clear after that empties both sets, and setting "b" next leaves
    // pendingClear with "b" dirty.
    void RecordPending(const Change& change) {
        switch (change.kind) {
            case Change::Kind::Set:
                pendingDeleted.erase(std::string(change.key));
                pendingDirty.emplace(change.key);
                break;
            case Change::Kind::Delete:
                pendingDirty.erase(std::string(change.key));
                pendingDeleted.emplace(change.key);
                break;
            case Change::Kind::Clear:
                pendingClear = true;
                pendingDirty.clear();
                pendingDeleted.clear();
                break;
        }
    }

    // The memory copy has already taken the change; this puts it on disk.
    bool Persist(const Change& change) {
        // A memory-only store records nothing as pending and logs nothing, since there is no file
        // to catch up.
        if (!fileBacked) return false;
        // Outside BEGIN each statement is a transaction of its own, so success here means the
        // change is committed.
        if (db.IsOpen()) {
            const int rc = WriteToFile(change);
            if (rc == SQLITE_OK) return true;
            const std::string what = change.kind == Change::Kind::Clear
                                         ? std::string("clear the store")
                                         : "write the key \"" + std::string(change.key) + "\"";
            Log::Error(Tagged("Can't " + what + " in " + path.string() + ": " + DbMessage() +
                              "; values are kept in memory and the next write tries again"));
            Close();
            // The file may have lost earlier changes with the failed one; write them all again.
            pendingClear = true;
            // This covers the failed change as well: a key just set is in the map, and a key just
            // deleted is missing from it, so clearing the file and rewriting the map removes it.
            for (const auto& [key, value] : values) pendingDirty.insert(key);
            return false;
        }
        // Recorded before reconnecting, because Reconnect replays only what the pending fields
        // hold.
        RecordPending(change);
        return Reconnect();
    }

    // Opens the file again and writes what it lacks in one transaction, then reloads it.
    bool Reconnect() {
        ValueMap unused;
        std::string error;
        bool replaced = false;
        if (!ConnectOrReplace(unused, error, replaced)) return false;
        if (replaced) {
            Log::Error(Tagged("The store " + path.string() + " was unreadable (" + error +
                              "); it was moved to " + path.string() + ".corrupt"));
            // The new file is empty: everything the run knows goes into it.
            for (const auto& [key, value] : values) pendingDirty.insert(key);
        }
        // IMMEDIATE takes the write lock at once, so a file locked by another writer fails here,
        // before any row changes. The clear must run before the sets, or it would wipe them.
        bool ok = Exec("BEGIN IMMEDIATE") == SQLITE_OK;
        if (ok && pendingClear) ok = WriteToFile({Change::Kind::Clear, {}}) == SQLITE_OK;
        for (const auto& key : pendingDeleted) {
            if (!ok) break;
            ok = WriteToFile({Change::Kind::Delete, key}) == SQLITE_OK;
        }
        for (const auto& key : pendingDirty) {
            if (!ok) break;
            if (values.contains(key)) ok = WriteToFile({Change::Kind::Set, key}) == SQLITE_OK;
        }
        if (ok) ok = Exec("COMMIT") == SQLITE_OK;
        // The pending fields are left as they are, so the next write replays the whole set. The
        // rollback makes sure no part of it stays in the file.
        if (!ok) {
            Exec("ROLLBACK");
            Close();
            return false;
        }
        pendingClear = false;
        pendingDeleted.clear();
        pendingDirty.clear();
        // Rows the run never saw (the file was unreadable at the start) join the memory copy.
        ValueMap merged;
        // Example: the file holds a=1 and b=2 but couldn't be opened at the start, and the run set
        // b=5. After the commit the file has a=1 and b=5, and the map takes both. If this read
        // fails, the map stays as it was.
        if (ReadAll(merged) == SQLITE_OK) values = std::move(merged);
        Log::Info(Tagged("The store " + path.string() + " is written again"));
        return true;
    }

    // Assigning the variant replaces the kind along with the value, so a key holds one kind at a
    // time.
    bool Set(std::string_view key, Value value) {
        const auto it = values.find(key);
        if (it == values.end())
            values.emplace(std::string(key), std::move(value));
        else
            it->second = std::move(value);
        return Persist({Change::Kind::Set, key});
    }

    template <class T>
    const T* Find(std::string_view key) const {
        // Null means either no such key or a value of another kind; the getters turn both into
        // their default. The pointer is good only until the entry changes.
        const auto it = values.find(key);
        return it == values.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

PrefsStore::PrefsStore(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore& PrefsStore::operator=(PrefsStore&&) noexcept = default;
PrefsStore::~PrefsStore() = default;

PrefsStore PrefsStore::Open(const std::filesystem::path& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->OpenAtStart();
    return PrefsStore(std::move(impl));
}

PrefsStore PrefsStore::OpenInDataFolder() {
    const std::string& dataDir = RunSettings::Current().dataDir;
    if (dataDir.empty()) {
        Log::Error(Tagged("No data folder is set; preferences are kept in memory for this run"));
        return InMemory();
    }
    return Open(std::filesystem::path(dataDir) / kFileName);
}

PrefsStore PrefsStore::InMemory() {
    auto impl = std::make_unique<Impl>();
    impl->fileBacked = false;
    return PrefsStore(std::move(impl));
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto* value = m_impl->Find<std::int64_t>(key);
    // The file stores 64-bit integers, so a row can hold more than an int. With a 32-bit int,
    // 3000000000 gives defaultValue instead of a wrapped number.
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(*value);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* value = m_impl->Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

std::optional<PrefsStore::Bytes> PrefsStore::GetBytes(std::string_view key) const {
    const auto* value = m_impl->Find<Bytes>(key);
    if (!value) return std::nullopt;
    return *value;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return m_impl->values.find(key) != m_impl->values.end();
}

bool PrefsStore::SetInt(std::string_view key, int value) {
    return m_impl->Set(key, static_cast<std::int64_t>(value));
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    return m_impl->Set(key, std::string(value));
}

bool PrefsStore::SetBytes(std::string_view key, const Bytes& value) {
    return m_impl->Set(key, value);
}

bool PrefsStore::DeleteKey(std::string_view key) {
    const auto it = m_impl->values.find(key);
    if (it != m_impl->values.end()) m_impl->values.erase(it);
    // Runs even when the map lacks the key: after a failed start the file may hold a row the map
    // never loaded, and the deletion must still reach it.
    return m_impl->Persist({Impl::Change::Kind::Delete, key});
}

bool PrefsStore::DeleteAll() {
    m_impl->values.clear();
    return m_impl->Persist({Impl::Change::Kind::Clear, {}});
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_impl->values.size());
    for (const auto& [key, value] : m_impl->values) keys.push_back(key);
    return keys;
}

bool PrefsStore::IsPersistent() const {
    // False for a memory-only store, and false from a failed open or write until a later write
    // reconnects.
    return m_impl->fileBacked && m_impl->db.IsOpen();
}

const std::filesystem::path& PrefsStore::Path() const {
    return m_impl->path;
}

}  // namespace engine
