/*
 * Serves the game's HTTP interface: the time, the caller's country, and the two inboxes with their
 * consume calls. An inbox request passes through ReadForm, then the store, then a JSON reply, with
 * Guarded around it to turn storage failures into answers. Handlers run on the HTTP library's
 * worker threads and share the configuration, which they only read, and the store, which does its
 * own locking. Bind has to succeed before Run, which blocks until Stop ends it.
 */
#include "Server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "CountryTable.h"
#include "FormBody.h"
#include "InboxStore.h"
#include "PacificTime.h"

namespace service {

namespace {

using nlohmann::ordered_json;

// These paths are used twice, to register the handlers and as keys of the fallback's method table,
// so a new endpoint needs an entry in both places.
constexpr const char* kTimestampPath = "/api/v1/time/get-timestamp";
constexpr const char* kCountryPath = "/api/v1/location/get-country";
constexpr const char* kAllUsersInboxPath = "/api/v1/inbox/get-all-users-inbox";
constexpr const char* kConsumeAllUsersPath = "/api/v1/inbox/consume-all-users-post";
constexpr const char* kUserInboxPath = "/api/v1/inbox/get-user-inbox";
constexpr const char* kConsumeUserPath = "/api/v1/inbox/consume-user-post";
constexpr std::size_t kMaxFieldBytes = 128;

void Reply(httplib::Response& res, int status, const ordered_json& body) {
    res.status = status;
    // The replace handler swaps invalid UTF-8 for U+FFFD where the default would throw. That
    // matters because some replies quote the request, such as the unknown path in a 404.
    res.set_content(body.dump(-1, ' ', false, ordered_json::error_handler_t::replace),
                    "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
    Reply(res, status, {{"error", why}});
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes from 0x80 up would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Refuses ASCII control characters, tab and newline included. Bytes from 0x80 up pass, so UTF-8
// text is accepted; with a signed char they would compare below 0x20 and be refused.
bool PlainText(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

std::string StatusText(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 413:
            return "request body too large";
        case 414:
            return "request URI too long";
        case 416:
            return "range not satisfiable";
        case 431:
            return "request headers too large";
        default:
            return "HTTP status " + std::to_string(status);
    }
}

using Fields = std::map<std::string, std::string>;

// The form's fields when every required one is there and well formed; otherwise the refusal
// is written to `res`.
std::optional<Fields> ReadForm(const httplib::Request& req, httplib::Response& res,
                               std::initializer_list<const char*> required) {
    std::string type = Lower(req.get_header_value("Content-Type"));
    // Only the start of the header is compared, so a parameter such as "; charset=utf-8" does no
    // harm. An empty body needs no type and goes on to the field checks.
    if (!req.body.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0) {
        Refuse(res, 415, "the body must be application/x-www-form-urlencoded");
        return std::nullopt;
    }
    std::string problem;
    auto fields = ParseForm(req.body, &problem);
    if (!fields) {
        Refuse(res, 400, problem);
        return std::nullopt;
    }
    // Once this loop is done, the handlers can use at() on the required names without it throwing.
    // Extra fields are neither checked nor refused.
    for (const char* name : required) {
        auto it = fields->find(name);
        if (it == fields->end()) {
            Refuse(res, 400, std::string("missing form field \"") + name + "\"");
            return std::nullopt;
        }
        // The limit is in bytes and inclusive: 128 pass, 129 do not.
        if (it->second.empty() || it->second.size() > kMaxFieldBytes || !PlainText(it->second)) {
            Refuse(res, 400,
                   std::string("form field \"") + name + "\" must be 1 to " +
                       std::to_string(kMaxFieldBytes) + " bytes without control characters");
            return std::nullopt;
        }
    }
    return fields;
}

ordered_json PostsArray(const std::vector<Post>& posts) {
    // Starts as an explicit array so that an inbox without posts is sent as [] and not as null.
    ordered_json out = ordered_json::array();
    for (const Post& p : posts) out.push_back(ToWire(p));
    return out;
}

void ConsumeReply(httplib::Response& res, ConsumeResult result) {
    switch (result) {
        case ConsumeResult::Consumed:
            Reply(res, 200, {{"result", "success"}});
            return;
        case ConsumeResult::AlreadyConsumed:
            Reply(res, 409, {{"result", "fail"}, {"error", "the post was already consumed"}});
            return;
        case ConsumeResult::NotFound:
            Reply(res, 404,
                  {{"result", "fail"}, {"error", "no such post for this user, or not shown now"}});
            return;
    }
}

// Storage failures end as a refusal, never as a dropped connection.
httplib::Server::Handler Guarded(
    std::function<void(const httplib::Request&, httplib::Response&)> fn) {
    // Catches StoreError alone; anything else goes on to the server's exception handler. The
    // details go to stderr while the client gets a fixed text, with 503 for a locked database,
    // where a retry may succeed, and 500 for the rest.
    return [fn = std::move(fn)](const httplib::Request& req, httplib::Response& res) {
        try {
            fn(req, res);
        } catch (const StoreError& e) {
            std::fprintf(stderr, "game-service: %s %s: %s\n", req.method.c_str(), req.path.c_str(),
                         e.what());
            Refuse(res, e.busy ? 503 : 500, e.busy ? "storage busy, try again" : "storage failure");
        }
    };
}

}  // namespace

GameService::GameService(ServiceConfig config)
    : m_config(std::move(config)), m_server(std::make_unique<httplib::Server>()) {
    // Headers and body go out as two writes; without this, Nagle holds the body until the
    // client's delayed acknowledgement (about 26 ms for every request on a kept-alive link).
    m_server->set_tcp_nodelay(true);
    Route();
}

// Defaulted here, where httplib::Server is a complete type, as deleting it through the unique_ptr
// requires.
GameService::~GameService() = default;

int GameService::Bind(const std::string& host, int port) {
    // cpp-httplib's own options add SO_REUSEPORT, which would let a second service share the
    // port unnoticed; SO_REUSEADDR alone still allows a quick restart.
    int listening = -1;
    // Setting this callback replaces the library's default options. It runs inside the bind call
    // below, when the socket is created, so the descriptor is known by the time listen is called
    // again.
    m_server->set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    // Port 0 lets the system choose a free port, and the chosen number is returned. Failure gives
    // -1 in both branches, so callers need only test for a positive result.
    int bound = port == 0 ? m_server->bind_to_any_port(host)
                          : (m_server->bind_to_port(host, port) ? port : -1);
    // Its listen backlog of 5 drops the connections of a burst of players, who then wait a
    // second for the SYN to be sent again; calling listen again raises it.
    if (bound > 0 && listening >= 0) ::listen(listening, SOMAXCONN);
    return bound;
}

bool GameService::Run() {
    return m_server->listen_after_bind();
}

void GameService::Stop() {
    m_server->stop();
}

void GameService::Route() {
    httplib::Server& svr = *m_server;
    // The handlers capture this reference, not a copy, so m_config must stay in place for as long
    // as the server can run them.
    ServiceConfig& cfg = m_config;
    svr.set_payload_max_length(cfg.maxBodyBytes);

    svr.Get(kTimestampPath, [](const httplib::Request&, httplib::Response& res) {
        Reply(res, 200, {{"timestamp", FormatTimestamp(NowUnixSeconds())}});
    });

    svr.Get(kCountryPath, [&cfg](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> code;
        // Without a table, or when the lookup finds nothing for the address, the configured
        // default country is sent, so the answer is a 200 in either case.
        if (cfg.countries) code = cfg.countries->Lookup(req.remote_addr);
        Reply(res, 200, {{"country", code.value_or(cfg.defaultCountry)}});
    });

    svr.Post(
        kAllUsersInboxPath, Guarded([&cfg](const httplib::Request& req, httplib::Response& res) {
            auto f = ReadForm(req, res, {"uid"});
            // ReadForm has already written the refusal when it returns nothing, so the handler
            // just leaves.
            if (!f) return;
            Reply(res, 200, PostsArray(cfg.store->AllUsersPosts(f->at("uid"), NowUnixSeconds())));
        }));

    svr.Post(kUserInboxPath, Guarded([&cfg](const httplib::Request& req, httplib::Response& res) {
                 auto f = ReadForm(req, res, {"uid"});
                 if (!f) return;
                 Reply(res, 200, PostsArray(cfg.store->UserPosts(f->at("uid"))));
             }));

    svr.Post(kConsumeAllUsersPath,
             Guarded([&cfg](const httplib::Request& req, httplib::Response& res) {
                 auto f = ReadForm(req, res, {"uid", "postId"});
                 if (!f) return;
                 // The current time goes along because the store grants an all-users post only
                 // inside its window; a post listed a moment ago can therefore still be answered
                 // with 404.
                 ConsumeReply(res, cfg.store->ConsumeAllUsersPost(f->at("uid"), f->at("postId"),
                                                                  NowUnixSeconds()));
             }));

    svr.Post(kConsumeUserPath, Guarded([&cfg](const httplib::Request& req, httplib::Response& res) {
                 auto f = ReadForm(req, res, {"uid", "postId"});
                 if (!f) return;
                 ConsumeReply(res, cfg.store->ConsumeUserPost(f->at("uid"), f->at("postId"),
                                                              NowUnixSeconds()));
             }));

    // Whatever no route above took: a known path with the wrong method, or an unknown path.
    static const std::map<std::string, const char*> kMethodOf = {
        {kTimestampPath, "GET"},        {kCountryPath, "GET"},    {kAllUsersInboxPath, "POST"},
        {kConsumeAllUsersPath, "POST"}, {kUserInboxPath, "POST"}, {kConsumeUserPath, "POST"},
    };
    // Tells a wrong method from an unknown path by looking the path up: a POST to the timestamp
    // path gets 405 with "Allow: GET", while a path not in the table gets 404.
    auto fallback = [](const httplib::Request& req, httplib::Response& res) {
        auto it = kMethodOf.find(req.path);
        if (it == kMethodOf.end()) {
            Refuse(res, 404, "unknown path " + req.path);
            return;
        }
        // HTTP requires a 405 answer to list the permitted methods in this header.
        res.set_header("Allow", it->second);
        Refuse(res, 405, req.method + " is not allowed here; use " + it->second);
    };
    // The library tries handlers in the order they were registered, so these catch-all patterns
    // must come after the real routes or they would take their requests.
    svr.Get(".*", fallback);
    svr.Post(".*", fallback);
    svr.Put(".*", fallback);
    svr.Patch(".*", fallback);
    svr.Delete(".*", fallback);
    svr.Options(".*", fallback);

    // Refusals cpp-httplib makes by itself (too large, bad request line) get a JSON body too.
    httplib::Server::HandlerWithResponse onError = [](const httplib::Request&,
                                                      httplib::Response& res) {
        // The library calls this handler for any status from 400 up, including the refusals
        // written above. Those already have a body and must be left alone; otherwise the 409 of a
        // repeated consume would be reduced to "HTTP status 409".
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(res, res.status, StatusText(res.status));
        return httplib::Server::HandlerResponse::Handled;
    };
    svr.set_error_handler(std::move(onError));
    // The last resort for whatever a handler throws beyond StoreError, and for the two GET routes,
    // which are not wrapped in Guarded.
    svr.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown exception";
            // Rethrowing is the only way to look inside an exception_ptr. A thrown object that is
            // not a std::exception keeps the default text.
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            std::fprintf(stderr, "game-service: %s %s: %s\n", req.method.c_str(), req.path.c_str(),
                         what.c_str());
            Refuse(res, 500, "internal failure");
        });
}

}  // namespace service
