/*
 * Serves the operators' web console and keeps its analytics up to date. Open builds the stores and
 * the server, and Run answers requests while a second thread regularly takes in new events. Apart
 * from static files, requests and that thread take turns under one mutex, as they share the
 * console's database. HandleGet and HandlePost find the session from a cookie before handing over
 * to a page; a post must also carry the session's form token. RunOperatorCommand works without a
 * server and sets an operator's password.
 */
#include "console/server/Console.h"

#include <sodium.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "console/server/ConsoleImpl.h"
#include "console/server/Html.h"

namespace console {

namespace {

constexpr const char* kCookie = "console_session";
constexpr std::size_t kMinPassword = 12;
constexpr std::size_t kMaxPassword = 1024;
constexpr std::size_t kMaxOperatorName = 64;
// The pause between the end of one round and the start of the next, not a fixed beat.
constexpr auto kRollupInterval = std::chrono::seconds(2);

// sodium_bin2hex also writes a closing zero, hence size() + 1: it lands on the string's own
// terminator.
std::string Hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2, '0');
    sodium_bin2hex(out.data(), out.size() + 1, bytes, n);
    return out;
}

// 32 random bytes give 64 hex digits. SessionOf, SignIn and LoginPage test for that length, so
// they must change with it.
std::string RandomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

// The store gets this hash and not the token itself, so its rows can't be used as cookies. No key
// or salt is used: the same token must give the same hash to be found again.
std::string HashToken(const std::string& token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return Hex(digest, sizeof digest);
}

// The comparison takes the same time wherever the first difference lies. Two empty strings are
// equal here, so a caller must rule out a missing secret itself.
bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool ValidOperatorName(const std::string& name) {
    if (name.empty() || name.size() > kMaxOperatorName) return false;
    // Unsigned, because isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '@') return false;
    return true;
}

// Returns the first cookie of that name, or an empty text. From "a=1; console_session=xyz" the
// second part loses its leading space and gives "xyz".
std::string CookieValue(const Request& request, const std::string& name) {
    const std::string header = request.Header("Cookie");
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(pos, end - pos);
        const auto first = part.find_first_not_of(' ');
        part = first == std::string::npos ? std::string() : part.substr(first);
        // The "=" belongs to the test: without it a longer cookie name with the same beginning
        // would match.
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

// Headers every page carries: nothing is cached, framed, sniffed or loaded from elsewhere.
Response& Harden(Response& r) {
    // This policy refuses inline scripts and styles too, so pages must load both from /static, as
    // Page does.
    r.Header("Content-Security-Policy",
             "default-src 'self'; img-src 'self'; style-src 'self'; script-src 'self';"
             " form-action 'self'; frame-ancestors 'none'; base-uri 'none'")
        .Header("X-Content-Type-Options", "nosniff")
        .Header("Referrer-Policy", "no-referrer")
        .Header("Cache-Control", "no-store");
    return r;
}

std::string SourceDir(const char* below) {
    return std::string(CONSOLE_SOURCE_DIR) + "/" + below;
}

// A file of `dir` by a plain name (no folders, no dots in front), with its media type.
Response StaticFile(const std::string& dir, const std::string& name) {
    // A slash is not among the allowed characters and a leading dot is refused, so a name can't
    // lead out of `dir`. Capital letters are refused as well, so files to be served need
    // lower-case names.
    const bool plain =
        !name.empty() && name.size() < 64 && name.front() != '.' &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.-") == std::string::npos;
    std::string type;
    if (name.ends_with(".css")) type = "text/css; charset=utf-8";
    if (name.ends_with(".js")) type = "text/javascript; charset=utf-8";
    if (name.ends_with(".png")) type = "image/png";
    std::ifstream in(dir + "/" + name, std::ios::binary);
    // An ending other than the three above leaves the type empty and gets the same answer as a
    // missing file.
    if (!plain || type.empty() || !in) return Response::Text(404, "not found");
    std::stringstream text;
    text << in.rdbuf();
    Response r = Response::Text(200, text.str(), type);
    // Does not go through Harden, whose no-store would make browsers fetch these files for every
    // page. They may be kept for 300 seconds.
    r.Header("X-Content-Type-Options", "nosniff").Header("Cache-Control", "max-age=300");
    return r;
}

constexpr const char* kLoginCookie = "console_login";

// The sign-in form carries a token of its own, matched against a cookie set with it, so another
// site can't sign a browser in to an account of its choosing. A browser that has a token keeps
// it, so a second sign-in page (another tab, a stray request) doesn't outdate the first.
Response LoginPage(const Request& request, int status, const std::string& problem) {
    std::string token = CookieValue(request, kLoginCookie);
    // The cookie's text goes into the form below without escaping, so only 64 hex digits are
    // accepted; anything else is replaced by a new token.
    if (token.size() != 64 || token.find_first_not_of("0123456789abcdef") != std::string::npos)
        token = RandomToken();
    std::string body = "<section class=\"login\"><h1>Sign in</h1>";
    if (!problem.empty()) body += "<p class=\"error\" role=\"alert\">" + Escape(problem) + "</p>";
    body +=
        "<form method=\"post\" action=\"/login\"><input type=\"hidden\" name=\"csrf\" value=\"" +
        token +
        "\"><label>Operator <input name=\"name\" autocomplete=\"username\" required"
        " autofocus></label><label>Password <input name=\"password\" type=\"password\""
        " autocomplete=\"current-password\" required></label><button type=\"submit\">Sign"
        " in</button></form></section>";
    Response r = Page(status, "Sign in", nullptr, body);
    // Path=/login keeps this cookie off all other requests. Each showing of the page starts its
    // hour anew.
    r.Header("Set-Cookie", std::string(kLoginCookie) + "=" + token +
                               "; Path=/login; HttpOnly; SameSite=Strict; Max-Age=3600");
    return r;
}

}  // namespace

// Escapes the title but not the body, so callers must escape every outside value they put into it.
// Without a session the navigation is left out.
Response Page(int status, const std::string& title, const Session* s, const std::string& body) {
    std::string html =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Escape(title) +
        " · Live-ops console</title><link rel=\"stylesheet\" href=\"/static/console.css\">"
        "<script src=\"/static/console.js\" defer></script></head><body>";
    if (s) {
        html +=
            "<nav><a href=\"/gifts\">Gifts</a><a href=\"/players\">Players</a>"
            "<a href=\"/config\">Configuration</a><a href=\"/analytics\">Analytics</a>"
            "<a href=\"/audit\">Audit log</a><span class=\"who\">" +
            Escape(s->operatorName) + "</span><form method=\"post\" action=\"/logout\">" +
            CsrfField(*s) + "<button type=\"submit\">Sign out</button></form></nav>";
    }
    html += "<main>" + body + "</main></body></html>";
    Response r = Response::Text(status, html, "text/html; charset=utf-8");
    return Harden(r);
}

// Every form of a signed-in page that posts needs this field, since HandlePost refuses a post
// without the session's token.
std::string CsrfField(const Session& s) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + Escape(s.csrf) + "\">";
}

// 303 makes the browser fetch the new address with GET, so reloading the page after a post does
// not send the form again.
Response Redirect(const std::string& location) {
    Response r = Response::Text(303, "", "text/plain");
    r.Header("Location", location);
    return Harden(r);
}

// Always in UTC, whatever the server's time zone; 0 gives "1970-01-01 00:00:00 UTC".
std::string FormatTime(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

// Lock times, session ends and audit entries all take their time from here, so a clock set in the
// options moves them together.
std::int64_t Console::Impl::Now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Broken UTF-8 in the detail is replaced instead of making dump throw, which would turn an action
// already done into an error page.
void Console::Impl::Audit(const Session& s, const std::string& action,
                          const nlohmann::json& detail) {
    store->Audit(Now(), s.operatorName, action,
                 detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A failed call and a path without a value both return null. *error is written only on failure, so
// a caller must pass it in empty to tell them apart.
nlohmann::json Console::Impl::TreeGet(const std::string& path, std::string* error) {
    const hosted::Reply r = backend->HandleTrusted("admin/get", {{"path", path}});
    if (!r.ok()) {
        *error = r.body.dump();
        return nullptr;
    }
    return r.body.value("value", nlohmann::json());
}

// On failure *error gets the backend's own message if there is one, otherwise the whole reply as
// text.
bool Console::Impl::TreeWrite(const nlohmann::json& write, std::string* error) {
    const hosted::Reply r = backend->HandleTrusted("admin/write", write);
    if (!r.ok()) {
        const auto& e = r.body.value("error", nlohmann::json::object());
        *error = e.is_object() ? e.value("message", r.body.dump()) : r.body.dump();
        return false;
    }
    return true;
}

// Returns nullptr with the reason in *error if a step fails. The console keeps a pointer to
// `backend`, which must outlive it.
std::unique_ptr<Console> Console::Open(hosted::Service& backend, const ConsoleOptions& options,
                                       std::string* error) {
    // Comes before any other libsodium call here. It returns 1 when the library was already
    // started, so only a negative value is a failure.
    if (sodium_init() < 0) {
        *error = "libsodium failed to start";
        return nullptr;
    }
    std::unique_ptr<Console> c(new Console());
    c->m_impl = std::make_unique<Impl>();
    Impl& impl = *c->m_impl;
    impl.backend = &backend;
    impl.options = options;
    char dummy[crypto_pwhash_STRBYTES];
    // The hash of a random password that is kept nowhere. SignIn checks against it for unknown
    // names, so its cost limits must stay equal to those in RunOperatorCommand, or the two answers
    // would take different times.
    const std::string unguessable = RandomToken();
    if (crypto_pwhash_str(dummy, unguessable.data(), unguessable.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        *error = "console: out of memory while hashing";
        return nullptr;
    }
    impl.dummyHash = dummy;
    if (impl.options.staticDir.empty()) impl.options.staticDir = SourceDir("console/static");
    if (impl.options.artDir.empty()) impl.options.artDir = SourceDir("assets/Textures");
    try {
        // The store comes first: the roll-up uses its database connection and makes its own tables
        // there.
        impl.store = std::make_unique<ConsoleStore>(options.dataDir);
        impl.rollup = std::make_unique<AnalyticsRollup>(impl.store->Db(), BackendEvents(backend));
        impl.inbox = service::OpenInboxStore(options.inboxDataDir, options.inboxDatabase);
    } catch (const std::exception& e) {
        *error = std::string("console: ") + e.what();
        return nullptr;
    }

    httpserver::Options http;
    http.maxBodyBytes = 64 * 1024;
    http.threads = 2;
    c->m_server = std::make_unique<httpserver::Server>(http);
    // The routes keep this plain pointer. The console lives on the heap, so its address stays the
    // same when the unique_ptr is handed to the caller.
    Console* self = c.get();
    c->m_server->Route("GET", "/*", [self](const Request& r) { return self->HandleGet(r); });
    c->m_server->Route("POST", "/*", [self](const Request& r) { return self->HandlePost(r); },
                       {.body = httpserver::BodyKind::Form});
    return c;
}

// The thread uses the members, so it must have ended before they go. It is not joinable if Run was
// never called or has already joined it.
Console::~Console() {
    Stop();
    if (m_rollup.joinable()) m_rollup.join();
}

// Blocks until the server ends, then stops and joins the thread. The first round of analytics
// starts at once, without waiting for the interval.
bool Console::Run() {
    m_rollup = std::thread([this] {
        std::unique_lock lock(m_wakeMutex);
        while (!m_stopping) {
            // Released during the round so that Stop can set the flag without waiting for it;
            // m_stopping is read only with the lock held.
            lock.unlock();
            CatchUpAnalytics();
            lock.lock();
            // The predicate ends the pause at once if Stop came during the round, and sends a
            // chance wake-up back to waiting.
            m_wake.wait_for(lock, kRollupInterval, [this] { return m_stopping; });
        }
    });
    const bool ok = m_server->Run();
    Stop();
    m_rollup.join();
    return ok;
}

// Run and the destructor both call it, so it has to bear being called twice.
void Console::Stop() {
    {
        // Set under the mutex: otherwise the thread could test the flag, miss the notification and
        // sleep through the whole interval.
        std::lock_guard lock(m_wakeMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_server->Stop();
}

// Takes the request mutex because the roll-up shares the store's connection. An error is only
// logged, and the next round tries again from the saved cursor.
void Console::CatchUpAnalytics() {
    std::lock_guard lock(m_impl->mutex);
    try {
        // With the default limit, 45000 new events take batches of 20000, 20000 and 5000, and a
        // fourth call that returns 0. FillGroups comes after, so it sees all players just added.
        while (m_impl->rollup->CatchUp() > 0) {
        }
        m_impl->rollup->FillGroups();
    } catch (const std::exception& e) {
        std::cerr << "[Console] analytics roll-up: " << e.what() << "\n";
    }
}

// Takes the mutex itself. HandleGet already holds it and therefore calls AnalyticsBody directly.
std::string Console::AnalyticsPage() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->AnalyticsBody();
}

// Callers hold the mutex, as it reads the store. A missing cookie gives an empty token and ends at
// the length test. The hash is kept in the session so that signing out can remove the right
// record.
std::optional<Session> Console::SessionOf(const Request& request) {
    const std::string token = CookieValue(request, kCookie);
    if (token.size() != 64) return std::nullopt;
    const std::string hash = HashToken(token);
    const auto found = m_impl->store->FindSession(hash, m_impl->Now());
    if (!found) return std::nullopt;
    return Session{hash, found->operatorName, found->csrf};
}

// The order decides who gets what: static files and art go to anyone, /login has to work without a
// session, and everything below the session test needs one.
Response Console::HandleGet(const Request& request) {
    const std::string& path = request.path;
    if (path.rfind("/static/", 0) == 0)
        return StaticFile(m_impl->options.staticDir, path.substr(8));
    if (path.rfind("/art/", 0) == 0) return StaticFile(m_impl->options.artDir, path.substr(5));
    // Taken only after the static files, which touch no shared state and so don't wait for a page
    // or a roll-up.
    std::lock_guard lock(m_impl->mutex);
    try {
        const auto session = SessionOf(request);
        if (path == "/login") return session ? Redirect("/gifts") : LoginPage(request, 200, "");
        if (!session) return Redirect("/login");
        const Form query = request.QueryFields().value_or(Form{});
        if (path == "/") return Redirect("/gifts");
        if (path == "/gifts") return m_impl->GiftsPage(*session, query, nullptr, "");
        if (path == "/players") return m_impl->PlayersPage(*session, query);
        if (path == "/config") return m_impl->ConfigPage(*session, query, nullptr, {});
        if (path == "/analytics") return Page(200, "Analytics", &*session, m_impl->AnalyticsBody());
        if (path == "/audit") return m_impl->AuditPage(*session);
        return Page(404, "Not found", &*session, "<h1>Not found</h1>");
    } catch (const std::exception& e) {
        // The details go to the log only; the browser gets a general message.
        std::cerr << "[Console] " << path << ": " << e.what() << "\n";
        return Page(500, "Error", nullptr, "<h1>The console could not answer</h1>");
    }
}

// Signing in comes first because it has no session yet and checks a form token of its own. All
// other actions must stay below both the session and the token test.
Response Console::HandlePost(const Request& request) {
    const std::string& path = request.path;
    std::lock_guard lock(m_impl->mutex);
    try {
        if (path == "/login") return SignIn(request);
        const auto session = SessionOf(request);
        if (!session)
            return Page(403, "Signed out", nullptr,
                        "<h1>You are not signed in</h1><p><a href=\"/login\">Sign in</a></p>");
        const auto csrf = request.form.find("csrf");
        if (csrf == request.form.end() || !SameSecret(csrf->second, session->csrf))
            return Page(403, "Refused", &*session,
                        "<h1>The form has expired</h1><p>Open the page again and repeat.</p>");
        if (path == "/logout") {
            // Removing the record is what ends the session: a copy of the cookie finds nothing any
            // more. `session` is a copy, so the audit entry can still name the operator.
            m_impl->store->RemoveSession(session->tokenHash);
            m_impl->Audit(*session, "sign-out", nlohmann::json::object());
            Response r = Redirect("/login");
            // Max-Age=0 makes the browser drop the cookie. Name and path must match those set in
            // SignIn, or the browser would take it for a different cookie.
            r.Header("Set-Cookie",
                     std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
            return r;
        }
        if (path == "/gifts") return m_impl->CreateGift(*session, request.form);
        if (path == "/gifts/withdraw") return m_impl->WithdrawGift(*session, request.form);
        if (path == "/config") return m_impl->SaveConfig(*session, request.form);
        if (path == "/config/rollback") return m_impl->RollBackConfig(*session, request.form);
        return Page(404, "Not found", &*session, "<h1>Not found</h1>");
    } catch (const std::exception& e) {
        std::cerr << "[Console] " << path << ": " << e.what() << "\n";
        return Page(500, "Error", nullptr, "<h1>The console could not answer</h1>");
    }
}

// Checks in this order: the form's token, the lock, the password. Only then is a session made.
// Every outcome past the token check leaves an audit entry.
Response Console::SignIn(const Request& request) {
    auto field = [&](const char* name) {
        const auto it = request.form.find(name);
        return it == request.form.end() ? std::string() : it->second;
    };
    const std::string loginToken = CookieValue(request, kLoginCookie);
    // The length test is needed because a missing cookie and a missing field are both empty and
    // would compare equal.
    if (loginToken.size() != 64 || !SameSecret(field("csrf"), loginToken))
        return LoginPage(request, 403, "The sign-in form had expired; please sign in again.");
    const std::string name = field("name");
    const std::string password = field("password");
    const std::int64_t now = m_impl->Now();
    const auto op = ValidOperatorName(name) ? m_impl->store->FindOperator(name) : std::nullopt;
    // Made only for the audit entries, so it has no token. The name is whatever was typed, hence
    // the cut to 64 characters.
    const Session who{"", name.size() <= kMaxOperatorName ? name : name.substr(0, 64), ""};
    // Comes before the password check, so even the right password is refused until lockedUntil is
    // reached.
    if (op && op->lockedUntil > now) {
        m_impl->Audit(who, "sign-in refused (locked)", nlohmann::json::object());
        return LoginPage(request, 429,
                         "Too many failed sign-ins: this operator is locked for a while.");
    }
    // An unknown name costs the same hash check, so the answer's time tells no names.
    const std::string& hash = op ? op->hash : m_impl->dummyHash;
    // The length is tested first, so an overlong password is never hashed.
    const bool verified =
        password.size() <= kMaxPassword &&
        crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    // `op` is needed as well: a match with the dummy hash must never sign anyone in.
    const bool matches = op && verified;
    if (!matches) {
        // Failures are counted for existing operators only. The answer below is the same for a
        // wrong name and a wrong password.
        if (op)
            m_impl->store->RecordFailure(name, m_impl->options.maxFailures, now,
                                         m_impl->options.lockSeconds);
        m_impl->Audit(who, "sign-in failed", nlohmann::json::object());
        return LoginPage(request, 401, "Wrong operator name or password.");
    }
    m_impl->store->ClearFailures(name);
    const std::string token = RandomToken();
    // Holds the name, the token for the forms and the end of the session: at time 1000 with
    // sessionSeconds 3600 it ends at 4600. The cookie gets the same lifetime.
    const SessionRecord record{name, RandomToken(), now + m_impl->options.sessionSeconds};
    // Stored under the hash; the token itself goes only into the cookie, and SessionOf hashes it
    // again to find this record.
    m_impl->store->AddSession(HashToken(token), record);
    m_impl->Audit(who, "sign-in", nlohmann::json::object());
    Response r = Redirect("/gifts");
    r.Header("Set-Cookie", std::string(kCookie) + "=" + token +
                               "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                               std::to_string(m_impl->options.sessionSeconds));
    return r;
}

// Returns 0 when the password is set, 2 for wrong arguments, name or password length, and 1 when
// libsodium, the hashing or the database fails.
int RunOperatorCommand(int argc, char** argv) {
    // argv: "operator" "add" NAME "--data-dir" DIR
    std::string name;
    std::string dir;
    bool add = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only the first "add" is the command; a second one falls through and becomes the name.
        // The --data-dir option may stand before or after them.
        if (a == "add" && !add && name.empty()) {
            add = true;
        } else if (a == "--data-dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (add && name.empty() && a.rfind("--", 0) != 0) {
            name = a;
        } else {
            std::cerr << "game-backend: operator: unexpected " << a << "\n";
            return 2;
        }
    }
    if (!add || name.empty() || dir.empty()) {
        std::cerr << "usage: game-backend operator add NAME --data-dir DIR"
                     " (the password is read from standard input)\n";
        return 2;
    }
    if (!ValidOperatorName(name)) {
        std::cerr << "game-backend: operator: the name takes 1 to 64 letters, digits and . _ - @\n";
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    // getline removes only the line feed. A carriage return left from a Windows line ending would
    // otherwise become part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    // The upper limit is the one SignIn applies, so a password accepted here can also be used
    // there. Bytes are counted, not letters.
    if (password.size() < kMinPassword || password.size() > kMaxPassword) {
        std::cerr << "game-backend: operator: the password must be 12 to 1024 characters\n";
        return 2;
    }
    if (sodium_init() < 0) return 1;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        std::cerr << "game-backend: operator: out of memory while hashing\n";
        return 1;
    }
    // The plain password is wiped as soon as its hash exists, before the store is opened.
    sodium_memzero(password.data(), password.size());
    try {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        ConsoleStore store(dir);
        store.SetOperator(name, hash);
        store.Audit(std::time(nullptr), name, "operator password set", "{}");
    } catch (const hosted::SqliteError& e) {
        std::cerr << "game-backend: operator: " << e.what() << "\n";
        return 1;
    }
    std::cout << "operator " << name << " set\n";
    return 0;
}

}  // namespace console
