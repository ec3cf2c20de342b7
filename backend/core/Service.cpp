/*
 * Answers named backend operations (accounts, sessions, tree data, analytics, push messages) with
 * a status and a JSON body. Respond sends a call one of three ways: password sign-in, a grouped
 * write, or Dispatch for the rest. Grouped writes are checked by Prepare on the caller's thread,
 * then CommitGroup stores them in one transaction, from a committing thread when they were queued.
 * Store work goes through Run, which picks a connection, holds one write mutex for writers and
 * lets Attempt turn store and JSON exceptions into error replies. Open must succeed first, since
 * it fills the keys, rules and connections that the other methods share.
 */
#include "backend/core/Service.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "backend/core/ConsoleQueries.h"
#include "backend/core/PostgresStore.h"
#include "backend/core/ProviderToken.h"
#include "backend/core/ServerStore.h"
#include "backend/core/TreePath.h"

namespace hosted {

namespace {

constexpr const char* kPasswordProvider = "password";
constexpr const char* kConfigPath = "app/config";
// Both password limits count bytes, as std::string::size() does, so a character that takes two
// bytes in UTF-8 counts twice.
constexpr std::size_t kMinimumPasswordLength = 6;
constexpr std::size_t kMaximumPasswordLength = 4096;
constexpr std::size_t kMaxAnalyticsBatch = 500;

std::string NormalizeEmail(std::string email) {
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

bool IsValidEmail(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const auto dot = email.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= email.size()) return false;
    // Refuses blanks, control characters and DEL anywhere in the address. As unsigned values, the
    // bytes of non-ASCII characters lie above 0x7F and pass.
    return std::none_of(email.begin(), email.end(),
                        [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// Interactive limits: the library's recommended strength for a sign-in that a player waits for.
std::optional<std::string> HashPassword(const std::string& password) {
    // libsodium writes a zero-terminated text holding the salt and cost settings beside the hash,
    // so this one string is all that has to be stored. The call fails mostly when its working
    // memory can't be had, and the result is then empty.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(hash);
}

// The salt and costs are read from the stored text, so changing the limits in HashPassword leaves
// older hashes verifiable.
bool PasswordMatches(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// A missing key and a value of another type both give an empty string, so callers test for empty
// instead of catching type errors.
std::string Text(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A well-formed new e-mail credential, or the failure to answer.
std::optional<Reply> CheckNewCredential(const std::string& email, const std::string& password) {
    if (!IsValidEmail(email))
        return ErrorReply(400, wire::kInvalidEmail, "The email address is badly formatted");
    if (password.size() < kMinimumPasswordLength || password.size() > kMaximumPasswordLength)
        return ErrorReply(400, wire::kWeakPassword,
                          "The password must be at least 6 characters long");
    return std::nullopt;
}

// The operators' credential: text kept in a 0600 file, made from random bytes when missing.
bool LoadOrCreateTextSecret(const std::string& path, std::string* out, std::string* error) {
    // O_EXCL makes creating the file and testing for it one step: a descriptor comes back only if
    // this call made the file. EEXIST is the ordinary case of a later start and falls through to
    // the read below.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string secret = RandomId(32);
        const bool ok =
            ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
            ::fsync(fd) == 0;
        ::close(fd);
        // A short write counts as failure too. The file is removed again, since a partial one left
        // behind would be found by the next start and read as the key.
        if (!ok) {
            *error = "cannot write the admin key " + path;
            ::unlink(path.c_str());
            return false;
        }
    } else if (errno != EEXIST) {
        *error = "cannot create the admin key " + path + ": " + std::strerror(errno);
        return false;
    }
    // Read back from disk for a new file as well, so both cases pass the same trimming and length
    // check.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string secret = text.str();
    // An editor often ends a file with a newline; without this trim that newline would become part
    // of the key and no bearer typed without it would match.
    while (!secret.empty() && std::isspace(static_cast<unsigned char>(secret.back())))
        secret.pop_back();
    // Also catches a file that can't be read, because the failed stream leaves the text empty.
    if (secret.size() < 16) {
        *error = "the admin key " + path + " is too short (at least 16 characters)";
        return false;
    }
    *out = std::move(secret);
    return true;
}

// Turns the exception of a failed open into null plus a reason, the same form in which
// PostgresStore::Open is handled by the caller. Repairs are reported through notice.
std::unique_ptr<ServerStore> OpenStore(const std::string& dir, std::string* notice,
                                       std::string* error) {
    try {
        return OpenRepairing<ServerStore>(dir, ServerStore::kFileName, notice);
    } catch (const SqliteError& e) {
        *error = e.what();
        return nullptr;
    }
}

void SeedConfig(Store& store, const std::string& seedPath, std::string* notice) {
    // Seeds only while nothing exists at the configuration path, so values changed later survive a
    // restart with the same seed file.
    if (seedPath.empty() || store.TreeExists(kConfigPath)) return;
    std::ifstream in(seedPath, std::ios::binary);
    if (!in) {
        *notice = "[Backend] cannot read the configuration seed " + seedPath;
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next test.
    const auto value = nlohmann::json::parse(text.str(), nullptr, false);
    std::string reason;
    if (!value.is_object() || !IsValidValue(kConfigPath, value, &reason)) {
        *notice = "[Backend] the configuration seed " + seedPath + " is not a valid JSON object " +
                  reason;
        return;
    }
    store.ApplyWrites({{kConfigPath, value}});
}

// The body's valid "path", or the failure to answer.
std::optional<std::string> PathOf(const nlohmann::json& body, Reply* failure);

}  // namespace

Reply ErrorReply(int status, const char* code, const std::string& message) {
    Reply r;
    r.status = status;
    r.body = {{"error", {{"code", code}, {"message", message}}}};
    return r;
}

namespace {
// The type is tested before get<std::string>(), which would throw on a number or a list. Only
// IsValidPath fills the reason, so a missing or non-text path is answered without one.
std::optional<std::string> PathOf(const nlohmann::json& body, Reply* failure) {
    const auto path = body.find("path");
    std::string reason;
    if (path == body.end() || !path->is_string() ||
        !IsValidPath(path->get<std::string>(), &reason)) {
        *failure = ErrorReply(400, wire::kInvalidPath, "Invalid path " + reason);
        return std::nullopt;
    }
    return path->get<std::string>();
}
}  // namespace

// Returns a service that is ready for calls, or null with the reason. A null error pointer is
// allowed; the reasons then go to a local string. On an early return the unique_ptr releases
// whatever was already opened.
std::unique_ptr<Service> Service::Open(const ServiceOptions& options, std::string* error) {
    std::string ignored;
    std::string& reason = error ? *error : ignored;
    // sodium_init returns 1 when the library was already started, so only negative values are
    // failures.
    if (sodium_init() < 0) {
        reason = "libsodium failed to start";
        return nullptr;
    }
    if (options.dataDir.empty()) {
        reason = "no data folder";
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    std::unique_ptr<Service> s(new Service());
    s->m_options = options;
    // Without a rules file nothing is open to clients; the admin calls still work.
    s->m_rules = options.rulesPath.empty() ? Rules::Parse(R"({"rules": []})", &reason)
                                           : Rules::Load(options.rulesPath, &reason);
    if (!s->m_rules) return nullptr;
    const std::string& dir = options.dataDir;
    auto keyPath = [&](const std::string& given, const char* name) {
        return given.empty() ? dir + "/" + name : given;
    };
    if (!LoadOrCreateKey(keyPath(options.serverKeyPath, "server.key"), &s->m_serverKey, &reason) ||
        !LoadOrCreateKey(keyPath(options.identityKeyPath, "identity.key"), &s->m_identityKey,
                         &reason) ||
        !LoadOrCreateTextSecret(keyPath(options.adminKeyPath, "admin.key"), &s->m_adminKey,
                                &reason))
        return nullptr;
    std::string notice;
    const bool postgres = IsPostgresUrl(options.database);
    // An empty setting and "sqlite" both choose the local file. Other text is refused, so that a
    // mistyped URL doesn't quietly start the service on a different store.
    if (!postgres && !options.database.empty() && options.database != "sqlite") {
        reason = "unknown database \"" + options.database + "\" (sqlite or postgresql://…)";
        return nullptr;
    }
    s->m_storePath =
        postgres ? PostgresStore::Describe(options.database) : dir + "/" + ServerStore::kFileName;
    try {
        // The first connection checks (and with SQLite repairs) the store for the others.
        // A pool of several connections gets two more of their own: one for the calls made
        // inside this process (the console's roll-up), one for the grouped commits, so neither
        // waits for a connection a request holds.
        const int pool = std::max(1, options.connections);
        // With 4 connections the loop makes 6: numbers 0 to 3 go to the free list, 4 serves
        // in-process calls and 5 the grouped commits. With 1 or less it makes a single one,
        // neither special pointer is assigned here, and Run falls back on the pool.
        for (int i = 0; i < (pool > 1 ? pool + 2 : 1); ++i) {
            std::unique_ptr<Store> store;
            if (postgres)
                store = PostgresStore::Open(options.database, &reason);
            else if (i == 0)
                store = OpenStore(dir, &notice, &reason);
            else
                store = std::make_unique<ServerStore>(dir);
            if (!store) return nullptr;
            if (i < pool)
                s->m_free.push_back(store.get());
            else if (i == pool)
                s->m_inProcess = store.get();
            else
                s->m_committing = store.get();
            // m_stores owns the connections; the free list and the two special members hold plain
            // pointers. Moving the unique_ptr doesn't move the store itself, so those pointers
            // stay valid.
            s->m_stores.push_back(std::move(store));
        }
        // Done directly on the first connection, without Run: the service hasn't been handed to a
        // caller yet, so no other thread can be using it.
        SeedConfig(*s->m_stores.front(), options.configSeedPath, &notice);
    } catch (const StoreError& e) {
        reason = e.what();
        return nullptr;
    }
    // Reported through *error even on success, so the caller can log what was repaired.
    if (error) *error = notice;
    return s;
}

// Gives -1 when the store fails, because Run turns the exception into a reply that is dropped here
// and the starting value remains.
std::int64_t Service::ChangeVersion() {
    std::int64_t version = -1;
    Run(false, [&](Store& store) {
        version = store.ChangeVersion();
        return Reply{};
    });
    return version;
}

// Chooses by the same URL test as Open, so the feed watches the store that the connections write
// to. The feed belongs to the caller.
std::unique_ptr<ChangeFeed> Service::WatchChanges() const {
    if (IsPostgresUrl(m_options.database)) return PostgresStore::Watch(m_options.database);
    return ServerStore::Watch(m_options.dataDir);
}

// Blocks until the reply is ready, for a grouped write until its commit. HandleLater is the form
// that doesn't wait for a queued commit.
Reply Service::Handle(const std::string& op, const std::string& bearer,
                      const nlohmann::json& body) {
    return Respond(op, bearer, body, false);
}

Reply Service::Respond(const std::string& op, const std::string& bearer, const nlohmann::json& body,
                       bool inProcess) {
    // Checked first because later steps use body.value(), which throws on anything but an object,
    // partly outside the reach of Attempt.
    if (!body.is_object()) return ErrorReply(400, wire::kBadRequest, "The body must be an object");
    if (IsGrouped(op)) {
        // With one connection (a service inside the game) the write commits alone, on the
        // caller's thread; a server's committing thread groups it with the others.
        if (!m_committing) {
            std::vector<std::unique_ptr<GroupedWrite>> alone;
            alone.push_back(std::make_unique<GroupedWrite>());
            if (auto refused = Prepare(op, bearer, body, *alone.front())) return *refused;
            CommitGroup(alone);
            return Answer(*alone.front());
        }
        // The callback refers to this local promise. That holds because get() below keeps the
        // frame alive until the committing thread has set the value, and a refused write is not
        // queued, so its callback is never run.
        std::promise<Reply> committed;
        auto answer = committed.get_future();
        if (auto refused =
                Queue(op, bearer, body, [&committed](const Reply& r) { committed.set_value(r); }))
            return *refused;
        return answer.get();
    }
    const std::string provider = Text(body, "provider");
    // Leaves before the shared path because it needs two short reads with a slow password check
    // between them, during which no connection is held.
    if (op == "auth/signIn" && provider == kPasswordProvider) return SignInWithPassword(body);
    // The deliberately slow password hash is made before the lock, so it holds up no one else.
    std::optional<std::string> hash;
    if (op == "auth/signUp" || (op == "auth/link" && provider == kPasswordProvider)) {
        const std::string password = Text(body, "password");
        // Outside these lengths no hash is made, but CheckNewCredential refuses such a password
        // before the hash is looked at. An empty hash seen after that check therefore means that
        // hashing itself failed, which is answered with 500.
        if (password.size() >= kMinimumPasswordLength && password.size() <= kMaximumPasswordLength)
            hash = HashPassword(password);
    }
    // Only these leave the store as it was; everything else queues as a writer.
    const bool reads = op == "db/get" || op == "auth/account" || op == "auth/refresh" ||
                       op == "admin/get" || op == "admin/analytics" || op == "admin/account" ||
                       op == "admin/analyticsAfter";
    // An operation absent from the list of reads, even an unknown one, takes the write mutex:
    // leaving out a reader costs waiting time, while listing a writer would let it run beside
    // other writers.
    return Run(
        !reads, [&](Store& store) { return Dispatch(store, op, bearer, body, hash); },
        inProcess ? Use::InProcess : Use::Pool);
}

// Runs work on one connection, lent for the length of the call. Writers also hold m_writeMutex, so
// one writes at a time in this process whichever connection it has. The connection comes first,
// then the write mutex, on both paths. Work must not call Run again: with a single connection it
// would wait for the one it is holding.
Reply Service::Run(bool writes, const std::function<Reply(Store&)>& work, Use use) {
    // The connections of their own; each is used by one thread at a time.
    Store* own = use == Use::InProcess   ? m_inProcess
                 : use == Use::Committer ? m_committing
                                         : nullptr;
    // Null when the service has a single connection; the call then borrows that one from the pool
    // like any other.
    if (own) {
        std::unique_lock held(use == Use::InProcess ? m_inProcessMutex : m_committingMutex);
        std::unique_lock writing(m_writeMutex, std::defer_lock);
        if (writes) writing.lock();
        return Attempt(*own, work);
    }
    Store* store = nullptr;
    {
        std::unique_lock lock(m_poolMutex);
        // The condition is tested again at each wake-up, so a spurious one, or another thread
        // taking the returned connection first, just leads to more waiting.
        m_poolFreed.wait(lock, [this] { return !m_free.empty(); });
        store = m_free.back();
        m_free.pop_back();
    }
    // Returns the connection on every way out, exceptions included. It is declared before the
    // write lock and so destroyed after it: the mutex is free before the next thread gets this
    // connection. The notify comes after the inner scope so that the woken thread finds the pool
    // mutex released.
    struct Giveback {
        Service& service;
        Store* store;
        ~Giveback() {
            {
                std::lock_guard lock(service.m_poolMutex);
                service.m_free.push_back(store);
            }
            service.m_poolFreed.notify_one();
        }
    } giveback{*this, store};
    std::unique_lock writing(m_writeMutex, std::defer_lock);
    if (writes) writing.lock();
    return Attempt(*store, work);
}

// Store failures become 500 and JSON type errors from reading the body become 400. Other
// exceptions pass through to the caller.
Reply Service::Attempt(Store& store, const std::function<Reply(Store&)>& work) {
    try {
        return work(store);
    } catch (const StoreError& e) {
        return ErrorReply(500, wire::kStorage, e.what());
    } catch (const nlohmann::json::exception& e) {
        return ErrorReply(400, wire::kBadRequest, e.what());
    }
}

// These operations read nothing from the store before writing, so they can be prepared without a
// connection. Dispatch doesn't know them. Adding one here needs its own branch in Prepare, whose
// last branch takes whatever remains as analytics.
bool Service::IsGrouped(const std::string& op) {
    return op == "db/write" || op == "analytics/ingest" || op == "auth/anonymous";
}

// The callback runs on the caller's thread for ungrouped or refused calls, and on the committing
// thread once a write was queued. Queue gets a copy of it, because it is still needed here for a
// refusal.
void Service::HandleLater(const std::string& op, const std::string& bearer,
                          const nlohmann::json& body, std::function<void(const Reply&)> done) {
    if (!IsGrouped(op) || !body.is_object()) return done(Handle(op, bearer, body));
    if (auto refused = Queue(op, bearer, body, done)) done(*refused);
}

// Returns a reply when the call is already answered, in which case nothing is queued and done is
// not called. An empty result means that done will get the reply after the commit.
std::optional<Reply> Service::Queue(const std::string& op, const std::string& bearer,
                                    const nlohmann::json& body,
                                    std::function<void(const Reply&)> done) {
    auto write = std::make_unique<GroupedWrite>();
    write->done = std::move(done);
    if (auto refused = Prepare(op, bearer, body, *write)) return refused;
    std::lock_guard lock(m_groupMutex);
    // Started with the first queued write, under the group mutex, so two callers can't both start
    // it. The new thread waits for that mutex and then finds the write pushed below.
    if (!m_committer.joinable()) m_committer = std::thread([this] { CommitQueued(); });
    m_group.push_back(std::move(write));
    m_groupQueued.notify_one();
    return std::nullopt;
}

// Valid only after CommitGroup has set the reply, which is dereferenced unchecked. A finish step
// builds its answer from what the commit produced.
Reply Service::Answer(const GroupedWrite& write) const {
    return write.finish ? write.finish(*write.reply) : *write.reply;
}

// Checks the call and leaves in out what CommitGroup has to run. A returned reply means "already
// answered", which can also be a success. The apply function may run twice, first with the group
// and then alone, so it must not use up what it captured.
std::optional<Reply> Service::Prepare(const std::string& op, const std::string& bearer,
                                      const nlohmann::json& body, GroupedWrite& out) {
    GroupedWrite* write = &out;
    try {
        if (op == "auth/anonymous") {
            // A new account reads nothing first, so a crowd signing in shares commits too.
            auto uid = std::make_shared<std::string>();
            // The shared string carries the id from the commit to finish, which runs later. If the
            // group fails and this write is repeated, the id of the second run replaces the first.
            write->apply = [uid](Store& store) { *uid = store.CreateAccount(""); };
            write->finish = [this, uid](const Reply& stored) {
                return stored.ok() ? Session({*uid, "", {}}) : stored;
            };
        } else if (op == "db/write") {
            Reply failure;
            const auto uid = UidOf(bearer, &failure);
            if (!uid) return failure;
            TreeWrites writes;
            if (auto refused = PlanWrite(*uid, body, false, &writes)) return *refused;
            // An update that expands to no writes is answered as a success here, without costing a
            // commit.
            if (writes.empty()) return Reply{};
            write->apply = [writes = std::move(writes)](Store& store) { store.SetTree(writes); };
            // Counts one change per call, however many paths it expands to; CommitGroup adds these
            // up and notes the sum once.
            write->changes = 1;
        } else {
            const auto events = body.find("events");
            if (events == body.end() || !events->is_array() || events->size() > kMaxAnalyticsBatch)
                return ErrorReply(400, wire::kBadRequest, "Expected a list of at most 500 events");
            std::vector<std::string> lines;
            for (const auto& e : *events) {
                if (!e.is_object())
                    return ErrorReply(400, wire::kBadRequest, "Every event is an object");
                // Nothing is stored until apply runs, so one bad event refuses the whole batch.
                // dump() throws on text that isn't valid UTF-8, which the catch below answers with
                // 400.
                lines.push_back(e.dump());
            }
            // Events may come from a device that has no user yet.
            Reply ignored;
            // A bearer that fails verification doesn't refuse the batch: its events are stored
            // with an empty uid, as if no user were signed in.
            std::string uid = bearer.empty() ? "" : UidOf(bearer, &ignored).value_or("");
            write->apply = [uid = std::move(uid), lines = std::move(lines)](Store& store) {
                store.AddAnalytics(uid, lines);
            };
        }
    } catch (const nlohmann::json::exception& e) {
        // Prepare runs outside Attempt and needs its own catch, for example when "update" is a
        // string and body.value() can't read it as a bool.
        return ErrorReply(400, wire::kBadRequest, e.what());
    }
    return std::nullopt;
}

// Body of the committing thread. The mutex is held only while waiting and taking the queue, so
// callers can go on queueing during a commit.
void Service::CommitQueued() {
    std::unique_lock lock(m_groupMutex);
    for (;;) {
        m_groupQueued.wait(lock, [this] { return m_stopping || !m_group.empty(); });
        if (m_group.empty()) return;  // stopping, with nothing left to commit
        // Every write queued by now goes into this commit; the ones queued meanwhile, the next.
        std::vector<std::unique_ptr<GroupedWrite>> group;
        group.swap(m_group);
        lock.unlock();
        CommitGroup(group);
        // Callbacks run on this thread, so a slow one delays the next group. They must not throw,
        // which would end the process, nor wait for another queued write, which only this thread
        // could commit.
        for (const auto& w : group) w->done(Answer(*w));
        lock.lock();
    }
}

// Writes already queued are still committed and answered, because the loop ends only once the
// queue is empty. The flag is set under the mutex so that the thread can't miss it between testing
// its condition and going to sleep.
Service::~Service() {
    {
        std::lock_guard lock(m_groupMutex);
        m_stopping = true;
    }
    m_groupQueued.notify_all();
    // Joined before the members it uses are destroyed; not joinable if no write was ever queued.
    if (m_committer.joinable()) m_committer.join();
}

// Gives each write in the group a reply, from one shared transaction if that succeeds and
// otherwise from a transaction of its own.
void Service::CommitGroup(const std::vector<std::unique_ptr<GroupedWrite>>& group) {
    auto commit = [this](const std::vector<GroupedWrite*>& writes) {
        return Run(
            true,
            [&writes](Store& store) {
                const auto t = store.Begin();
                std::int64_t changes = 0;
                for (GroupedWrite* w : writes) {
                    w->apply(store);
                    changes += w->changes;
                }
                // Noted inside the same transaction as the data. Three tree writes grouped with
                // one analytics batch give 3, and a group of analytics alone notes nothing.
                if (changes > 0) store.NoteChanges(changes);
                t->Commit();
                return Reply{};
            },
            Use::Committer);
    };
    std::vector<GroupedWrite*> all;
    for (const auto& w : group) all.push_back(w.get());
    try {
        const Reply together = commit(all);
        // If one of five writes fails, the shared commit fails for all; five single commits
        // follow, and the four good ones succeed. This relies on a transaction dropped without
        // Commit leaving nothing stored. A group of one is not repeated, as it would only run the
        // same work again.
        if (together.ok() || all.size() == 1) {
            for (GroupedWrite* w : all) w->reply = together;
            return;
        }
        // One of them failed the whole group: each alone, so only that one fails.
        for (GroupedWrite* w : all) w->reply = commit({w});
    } catch (const std::exception& e) {
        // Nothing of a group is left unanswered, whatever failed.
        for (GroupedWrite* w : all)
            if (!w->reply) w->reply = ErrorReply(500, wire::kStorage, e.what());
    }
}

Reply Service::SignInWithPassword(const nlohmann::json& body) {
    const std::string email = NormalizeEmail(Text(body, "email"));
    if (!IsValidEmail(email))
        return ErrorReply(400, wire::kInvalidEmail, "The email address is badly formatted");
    std::optional<Store::Password> stored;
    const Reply found = Run(false, [&](Store& store) {
        stored = store.FindPassword(email);
        return Reply{};
    });
    // Tells a failed read apart from an unknown address; without it a store error would be
    // answered as 404.
    if (!found.ok()) return found;
    if (!stored)
        return ErrorReply(404, wire::kUserNotFound, "There is no user with this email address");
    // Checked outside the lock: as slow as the hash that made it.
    if (!PasswordMatches(stored->hash, Text(body, "password")))
        return ErrorReply(401, wire::kWrongPassword, "The password is invalid");
    // The account is read in a second Run, possibly on another connection, and may have gone since
    // the first, hence the second 404. No write lock is needed, since Session only signs tokens.
    return Run(false, [&](Store& store) {
        const auto account = store.FindAccount(stored->uid);
        if (!account)
            return ErrorReply(404, wire::kUserNotFound, "There is no user with this email address");
        return Session(*account);
    });
}

// Passes the service's own admin key as the bearer, so the admin operations accept it through the
// same IsAdmin test as a remote call. These calls use the in-process connection when there is one.
Reply Service::HandleTrusted(const std::string& op, const nlohmann::json& body) {
    return Respond(op, m_adminKey, body, true);
}

// Operations that carry their proof in the body come first and ignore the bearer, then the admin
// ones, then those that need a signed-in user. Runs inside Run, with the lock already chosen by
// Respond.
Reply Service::Dispatch(Store& store, const std::string& op, const std::string& bearer,
                        const nlohmann::json& body, const Hash& hash) {
    if (op == "auth/signUp") return AuthSignUp(store, body, hash);
    if (op == "auth/signIn") return AuthSignIn(store, body);
    if (op == "auth/refresh") return AuthRefresh(store, body);
    if (op == "auth/signOut") return AuthSignOut(store, body);
    if (op == "push/take") return PushTake(store, body);
    if (op.rfind("admin/", 0) == 0) {
        if (!IsAdmin(bearer))
            return ErrorReply(401, wire::kUnauthenticated, "An admin credential is required");
        // Asked before the operations below, so a name that ConsoleQuery answers never reaches
        // them; an empty result passes the call on.
        if (auto console = ConsoleQuery(store, op, body)) return *console;
        if (op == "admin/get") return DbGet(store, {}, body, true);
        if (op == "admin/write") return DbWrite(store, {}, body, true);
        if (op == "admin/message") return PushSend(store, body);
        if (op == "admin/analytics") {
            Reply r;
            const auto limit = body.value("limit", std::int64_t{1000});
            r.body["events"] = store.AnalyticsLines(limit);
            return r;
        }
        return ErrorReply(404, wire::kUnknownOperation, "Unknown operation " + op);
    }
    // Tested before the token, so an unknown operation gets 404 even from a caller who isn't
    // signed in.
    const bool known =
        op == "auth/link" || op == "auth/account" || op == "db/get" || op == "push/register";
    if (!known) return ErrorReply(404, wire::kUnknownOperation, "Unknown operation " + op);
    Reply failure;
    std::string sid;
    const auto uid = UidOf(bearer, &failure, &sid);
    if (!uid) return failure;
    if (op == "auth/link") return AuthLink(store, *uid, sid, body, hash);
    if (op == "auth/account") return AuthAccount(store, *uid);
    if (op == "db/get") return DbGet(store, *uid, body, false);
    // Only push/register is left at this point, the other three known names having returned above.
    const std::string token = Text(body, "token");
    if (token.empty()) return ErrorReply(400, wire::kBadRequest, "No registration token");
    store.RegisterPushToken(*uid, token);
    return Reply{};
}

// sodium_memcmp needs two buffers of equal length, so sizes are compared first; its time doesn't
// depend on where the bytes differ. The key has at least 16 characters after Open, so an empty
// bearer can't match.
bool Service::IsAdmin(const std::string& bearer) const {
    return bearer.size() == m_adminKey.size() &&
           sodium_memcmp(bearer.data(), m_adminKey.data(), bearer.size()) == 0;
}

// Returns the user named by an access token. failure must not be null and is written only when the
// result is empty; sessionId may be null. The token alone is judged, without the store, so callers
// that need the account look it up themselves.
std::optional<std::string> Service::UidOf(const std::string& bearer, Reply* failure,
                                          std::string* sessionId) {
    if (bearer.empty()) {
        *failure = ErrorReply(401, wire::kUnauthenticated, "No user is signed in");
        return std::nullopt;
    }
    std::string reason;
    const auto text = VerifySigned(m_serverKey, bearer, &reason);
    const auto payload = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // Access and refresh tokens are signed with the same key; "typ" is what keeps one from being
    // used as the other. A missing "exp" becomes JSON null here and fails the integer test.
    if (!payload.is_object() || Text(payload, "typ") != "access" || Text(payload, "uid").empty() ||
        !payload.value("exp", nlohmann::json()).is_number_integer()) {
        *failure = ErrorReply(401, wire::kUnauthenticated,
                              "The token is invalid: " + (text ? "malformed payload" : reason));
        return std::nullopt;
    }
    // The expiry second itself is too late: with exp = 1000 a token passes at 999 and is refused
    // at 1000.
    if (payload["exp"].get<std::int64_t>() <= UnixNow()) {
        *failure = ErrorReply(401, wire::kTokenExpired, "The token has expired");
        return std::nullopt;
    }
    // Can be empty for a token without a "sid"; Session then starts a new session instead of
    // continuing one.
    if (sessionId) *sessionId = Text(payload, "sid");
    return Text(payload, "uid");
}

Reply Service::Session(const AccountRecord& account, const std::string& sessionId) {
    const std::int64_t now = UnixNow();
    // A sign-in starts a session, named by its first refresh token's id; its renewals keep it,
    // so a sign-out ends them all.
    const std::string jti = RandomId(12);
    // A sign-in that draws the id J1 gives sid J1 and jti J1. A renewal passes J1 in and draws J2,
    // giving sid J1 and jti J2, so revoking J1 covers both tokens.
    const std::string sid = sessionId.empty() ? jti : sessionId;
    const nlohmann::json access = {{"typ", "access"},
                                   {"uid", account.uid},
                                   {"iat", now},
                                   {"exp", now + m_options.accessTokenSeconds},
                                   {"sid", sid}};
    // The lifetime is counted from now, so each renewal hands out a refresh token with a later
    // expiry, and a session in regular use doesn't run out.
    const nlohmann::json refresh = {
        {"typ", "refresh"}, {"uid", account.uid},
        {"iat", now},       {"exp", now + m_options.refreshTokenSeconds},
        {"sid", sid},       {"jti", jti}};
    Reply r;
    r.body = {{"uid", account.uid},
              {"email", account.email},
              {"providers", account.providers},
              {"idToken", SignPayload(m_serverKey, access.dump())},
              {"refreshToken", SignPayload(m_serverKey, refresh.dump())},
              {"expiresIn", m_options.accessTokenSeconds}};
    return r;
}

Reply Service::AuthSignUp(Store& store, const nlohmann::json& body, const Hash& hash) {
    const std::string email = NormalizeEmail(Text(body, "email"));
    const std::string password = Text(body, "password");
    if (auto bad = CheckNewCredential(email, password)) return *bad;
    // A first look without a transaction answers the common case of a taken address early; the
    // look inside the transaction is the one that decides.
    if (store.FindPassword(email))
        return ErrorReply(409, wire::kEmailInUse,
                          "The email address is already in use by another account");
    if (!hash) return ErrorReply(500, wire::kStorage, "An internal error has occurred");
    const auto t = store.Begin();
    // Another process may have taken the address while the hash was computed.
    if (store.FindPassword(email))
        return ErrorReply(409, wire::kEmailInUse,
                          "The email address is already in use by another account");
    // Account and password go into one transaction, so a failure between the two can't leave an
    // account that nobody can sign in to.
    const std::string uid = store.CreateAccount(email);
    store.AddPassword(email, uid, *hash);
    t->Commit();
    return Session(*store.FindAccount(uid));
}

// Checks the provider's token with the identity key, which is separate from the key that signs
// this service's own tokens. The refusal is written only when the claims come back empty.
std::optional<IdTokenClaims> Service::ProviderClaims(const nlohmann::json& body,
                                                     Reply* refusal) const {
    std::string reason;
    auto claims = VerifyProviderToken(m_identityKey, Text(body, "idToken"), &reason);
    if (!claims)
        *refusal =
            ErrorReply(401, wire::kInvalidCredential, "The credential is invalid: " + reason);
    return claims;
}

// Password sign-in never arrives here, as Respond has already answered it, so the ID token issuer
// is the only provider to handle.
Reply Service::AuthSignIn(Store& store, const nlohmann::json& body) {
    const std::string provider = Text(body, "provider");
    if (provider == kIdTokenIssuer) {
        Reply refusal;
        const auto claims = ProviderClaims(body, &refusal);
        if (!claims) return refusal;
        // Lookup and creation share one transaction and run under the write mutex, so two first
        // sign-ins with the same identity in this process end up with one account.
        const auto t = store.Begin();
        auto uid = store.UidForIdentity(kIdTokenIssuer, claims->sub);
        // Only the provider's subject decides who this is; another account with the same email
        // address is not looked for or joined.
        if (!uid) {
            uid = store.CreateAccount(NormalizeEmail(claims->email));
            store.AddIdentity(kIdTokenIssuer, claims->sub, *uid);
        }
        t->Commit();
        return Session(*store.FindAccount(*uid));
    }
    return ErrorReply(400, wire::kInvalidCredential, "Unknown sign-in provider");
}

// Adds a way to sign in to an existing account, whose uid stays the same. The session id is passed
// on to the new tokens, so they belong to the session that asked and end with it.
Reply Service::AuthLink(Store& store, const std::string& uid, const std::string& sessionId,
                        const nlohmann::json& body, const Hash& hash) {
    const std::string provider = Text(body, "provider");
    if (provider == kIdTokenIssuer) {
        Reply refusal;
        const auto claims = ProviderClaims(body, &refusal);
        if (!claims) return refusal;
        const auto t = store.Begin();
        // An identity owned by someone else is refused here. One that already belongs to this user
        // passes and is left to the HasProvider check, which answers with a different code.
        const auto owner = store.UidForIdentity(kIdTokenIssuer, claims->sub);
        if (owner && *owner != uid)
            return ErrorReply(
                409, wire::kCredentialInUse,
                "This credential is already associated with a different user account");
        if (store.HasProvider(uid, kIdTokenIssuer))
            return ErrorReply(409, wire::kProviderLinked,
                              "This user already has an account of this provider linked");
        const auto account = store.FindAccount(uid);
        if (!account)
            return ErrorReply(404, wire::kUserNotFound, "The signed-in user no longer exists");
        store.AddIdentity(kIdTokenIssuer, claims->sub, uid);
        // A provider's address only fills an empty email, whereas linking a password below
        // replaces it, since that address is the one typed at sign-in.
        if (account->email.empty()) store.SetEmail(uid, NormalizeEmail(claims->email));
        t->Commit();
        // Read again so that the reply contains the provider and email just stored, not the record
        // from before the link.
        return Session(*store.FindAccount(uid), sessionId);
    }
    if (provider == kPasswordProvider) {
        const std::string email = NormalizeEmail(Text(body, "email"));
        const std::string password = Text(body, "password");
        if (auto bad = CheckNewCredential(email, password)) return *bad;
        if (!hash) return ErrorReply(500, wire::kStorage, "An internal error has occurred");
        const auto t = store.Begin();
        if (store.FindPassword(email))
            return ErrorReply(409, wire::kEmailInUse,
                              "The email address is already in use by another account");
        if (store.HasProvider(uid, kPasswordProvider))
            return ErrorReply(409, wire::kProviderLinked,
                              "This user already has an email and password");
        // An access token can outlive its account, so a valid token doesn't prove that the row
        // still exists.
        if (!store.FindAccount(uid))
            return ErrorReply(404, wire::kUserNotFound, "The signed-in user no longer exists");
        store.AddPassword(email, uid, *hash);
        store.SetEmail(uid, email);
        t->Commit();
        return Session(*store.FindAccount(uid), sessionId);
    }
    return ErrorReply(400, wire::kInvalidCredential, "Unknown sign-in provider");
}

// Checks signature and shape but leaves expiry to the callers, because they differ: AuthRefresh
// refuses an expired token, while AuthSignOut answers it as a success.
std::optional<Service::RefreshClaims> Service::VerifyRefresh(const nlohmann::json& body,
                                                             Reply* refusal) const {
    std::string reason;
    const auto text = VerifySigned(m_serverKey, Text(body, "refreshToken"), &reason);
    const auto payload = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!payload.is_object() || Text(payload, "typ") != "refresh" || Text(payload, "uid").empty() ||
        !payload.value("exp", nlohmann::json()).is_number_integer()) {
        *refusal = ErrorReply(401, wire::kUnauthenticated, "The refresh token is invalid");
        return std::nullopt;
    }
    RefreshClaims claims;
    claims.uid = Text(payload, "uid");
    // A token made before sessions had names stands for a session of its own.
    claims.sid = Text(payload, "sid").empty() ? Text(payload, "jti") : Text(payload, "sid");
    claims.exp = payload["exp"].get<std::int64_t>();
    // With neither "sid" nor "jti" the session has no name by which it could be looked up or
    // revoked, so the token is refused.
    if (claims.sid.empty()) {
        *refusal = ErrorReply(401, wire::kUnauthenticated, "The refresh token is invalid");
        return std::nullopt;
    }
    return claims;
}

// Makes new tokens without writing to the store, which is why Respond lists it among the reads.
// The revocation check must come before Session, or a signed-out session could go on renewing
// itself.
Reply Service::AuthRefresh(Store& store, const nlohmann::json& body) {
    Reply refusal;
    const auto claims = VerifyRefresh(body, &refusal);
    if (!claims) return refusal;
    if (claims->exp <= UnixNow())
        return ErrorReply(401, wire::kTokenExpired, "The refresh token has expired");
    if (store.IsSessionRevoked(claims->sid))
        return ErrorReply(401, wire::kUnauthenticated, "The session was signed out");
    const auto account = store.FindAccount(claims->uid);
    if (!account) return ErrorReply(404, wire::kUserNotFound, "The user no longer exists");
    return Session(*account, claims->sid);
}

// Needs only the refresh token in the body, so signing out works even after the access token has
// expired.
Reply Service::AuthSignOut(Store& store, const nlohmann::json& body) {
    Reply refusal;
    const auto claims = VerifyRefresh(body, &refusal);
    if (!claims) return refusal;
    // An expired token opens nothing any more: there is nothing to end.
    if (claims->exp > UnixNow()) store.RevokeSession(claims->sid, claims->exp);
    return Reply{};
}

Reply Service::AuthAccount(Store& store, const std::string& uid) {
    const auto account = store.FindAccount(uid);
    if (!account) return ErrorReply(404, wire::kUserNotFound, "The user no longer exists");
    Reply r;
    r.body = {{"uid", account->uid}, {"email", account->email}, {"providers", account->providers}};
    return r;
}

// The path is validated before the rules see it. For admin calls the rules are skipped and uid is
// empty and unused.
Reply Service::DbGet(Store& store, const std::string& uid, const nlohmann::json& body, bool admin) {
    Reply failure;
    const auto path = PathOf(body, &failure);
    if (!path) return failure;
    if (!admin && !m_rules->CanRead(uid, *path))
        return ErrorReply(403, wire::kPermissionDenied, "Permission denied");
    Reply r;
    r.body = {{"value", store.ReadTree(*path)}};
    return r;
}

// Turns a request into a list of writes without touching the store, so Prepare can call it with no
// connection. The list may already be filled when a refusal is returned; the callers then drop it.
std::optional<Reply> Service::PlanWrite(const std::string& uid, const nlohmann::json& body,
                                        bool admin, TreeWrites* writes) const {
    Reply failure;
    const auto path = PathOf(body, &failure);
    if (!path) return failure;
    const auto value = body.find("value");
    // Only an absent key is refused here. An explicit JSON null counts as a value and goes on to
    // the checks below.
    if (value == body.end()) return ErrorReply(400, wire::kInvalidData, "No value");
    std::string reason;
    if (body.value("update", false)) {
        if (!ExpandUpdate(*path, *value, writes, &reason))
            return ErrorReply(400, wire::kInvalidData, reason);
    } else {
        if (!IsValidValue(*path, *value, &reason))
            return ErrorReply(400, wire::kInvalidData, reason);
        writes->emplace_back(*path, *value);
    }
    // Rights are tested on each expanded target, not on the request's own path. If an update
    // touches a/x and b/y and only a/x may be written, the whole request is refused and neither
    // changes.
    if (!admin)
        for (const auto& [target, ignored] : *writes)
            if (!m_rules->CanWrite(uid, target))
                return ErrorReply(403, wire::kPermissionDenied, "Permission denied");
    return std::nullopt;
}

// Serves admin/write; a client's db/write goes through Prepare and the grouped commit. Here the
// write stands alone and uses ApplyWrites, with no group to total its changes.
Reply Service::DbWrite(Store& store, const std::string& uid, const nlohmann::json& body,
                       bool admin) {
    TreeWrites writes;
    if (auto refused = PlanWrite(uid, body, admin, &writes)) return *refused;
    if (!writes.empty()) store.ApplyWrites(writes);
    return Reply{};
}

// The registration token alone names the device, so messages can be fetched with no user signed
// in.
Reply Service::PushTake(Store& store, const nlohmann::json& body) {
    const std::string token = Text(body, "token");
    if (token.empty()) return ErrorReply(400, wire::kBadRequest, "No registration token");
    Reply r;
    r.body = {{"messages", store.TakeMessages(token)}};
    return r;
}

Reply Service::PushSend(Store& store, const nlohmann::json& body) {
    // To one device by its token, or to every device a user registered.
    const std::string uid = Text(body, "uid");
    std::vector<std::string> tokens;
    // When both are given, the uid wins and the token is ignored.
    if (uid.empty())
        tokens.push_back(Text(body, "token"));
    else
        tokens = store.PushTokensOf(uid);
    const auto message = body.find("message");
    // tokens[0] is read only when uid is empty, the case in which exactly one entry was pushed.
    // For a user with no registered device the list is empty and indexing it would be out of
    // bounds; such a call succeeds with "devices" at 0.
    if ((uid.empty() && tokens[0].empty()) || message == body.end() || !message->is_object())
        return ErrorReply(400, wire::kBadRequest,
                          "A registration token (or a uid) and a message are needed");
    for (const std::string& token : tokens) store.AddMessage(token, message->dump());
    Reply r;
    r.body = {{"devices", tokens.size()}};
    return r;
}

}  // namespace hosted
