/*
 * Answers the game's HTTP calls for the time, the player's country and the inbox. The constructor
 * builds the HTTP server from the config and registers the routes, after which Bind and Run can
 * follow. An inbox request passes through FormRoute, which checks the form fields, runs the
 * handler that calls the store, and turns a StoreError into a JSON refusal. The handlers keep no
 * state of their own and read the config by reference.
 */
#include "Server.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "CountryTable.h"
#include "InboxStore.h"
#include "PacificTime.h"
#include "engine/Utf8.h"
#include "server/HttpServer.h"

namespace service {

namespace {

using httpserver::Request;
using httpserver::Response;
using nlohmann::ordered_json;

constexpr const char* kTimestampPath = "/api/v1/time/get-timestamp";
constexpr const char* kCountryPath = "/api/v1/location/get-country";
constexpr const char* kAllUsersInboxPath = "/api/v1/inbox/get-all-users-inbox";
constexpr const char* kConsumeAllUsersPath = "/api/v1/inbox/consume-all-users-post";
constexpr const char* kUserInboxPath = "/api/v1/inbox/get-user-inbox";
constexpr const char* kConsumeUserPath = "/api/v1/inbox/consume-user-post";
constexpr std::size_t kMaxFieldBytes = 128;

Response Refuse(int status, const std::string& why) {
    return Response::Json(status, ordered_json{{"error", why}});
}

bool PlainText(const std::string& s) {
    // The lambda takes unsigned char so that bytes from 0x80 up, as in UTF-8 text, do not turn
    // negative and fail the test.
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The refusal when a required field is missing or malformed.
std::optional<Response> CheckFields(const Request& req, const std::vector<const char*>& required) {
    for (const char* name : required) {
        auto it = req.form.find(name);
        if (it == req.form.end())
            return Refuse(400, std::string("missing form field \"") + name + "\"");
        const std::string& v = it->second;
        // The length is counted in bytes, not characters: 64 two-byte characters fill the 128
        // exactly.
        if (v.empty() || v.size() > kMaxFieldBytes || !PlainText(v) || !engine::IsValidUtf8(v))
            return Refuse(400, std::string("form field \"") + name + "\" must be 1 to " +
                                   std::to_string(kMaxFieldBytes) +
                                   " bytes of UTF-8 without control characters");
    }
    return std::nullopt;
}

Response PostsArray(const std::vector<Post>& posts) {
    // array() makes an empty inbox [] rather than null.
    ordered_json out = ordered_json::array();
    for (const Post& p : posts) out.push_back(ToWire(p));
    return Response::Json(200, out);
}

Response ConsumeReply(ConsumeResult result) {
    // NotFound leaves the switch for the final return, so each path returns a value. There is no
    // default, which lets a compiler warn when a new outcome is not handled.
    switch (result) {
        case ConsumeResult::Consumed:
            return Response::Json(200, ordered_json{{"result", "success"}});
        case ConsumeResult::AlreadyConsumed:
            return Response::Json(
                409, ordered_json{{"result", "fail"}, {"error", "the post was already consumed"}});
        case ConsumeResult::NotFound:
            break;
    }
    return Response::Json(404,
                          ordered_json{{"result", "fail"},
                                       {"error", "no such post for this user, or not shown now"}});
}

// A form route: fields checked, storage failures ending as a refusal, never a dropped connection.
httpserver::Handler FormRoute(std::initializer_list<const char*> required,
                              std::function<Response(const Request&)> fn) {
    // The initializer_list's array does not outlive the call to FormRoute, while the handler runs
    // later, so the names are copied into a vector the handler owns.
    std::vector<const char*> names(required);
    return [names, fn = std::move(fn)](const Request& req) {
        if (auto refusal = CheckFields(req, names)) return *refusal;
        try {
            return fn(req);
        } catch (const StoreError& e) {
            // The storage message goes to the log only; the client gets a general text.
            std::fprintf(stderr, "game-service: %s %s: %s\n", req.method.c_str(), req.path.c_str(),
                         e.what());
            // 503 tells the client that another try may succeed, 500 that the failure is not of
            // that kind.
            return Refuse(e.busy ? 503 : 500,
                          e.busy ? "storage busy, try again" : "storage failure");
        }
    };
}

}  // namespace

GameService::GameService(ServiceConfig config) : m_config(std::move(config)) {
    httpserver::Options options;
    options.maxBodyBytes = m_config.maxBodyBytes;
    options.trustForwardedFor = m_config.trustProxy;
    options.threads = m_config.threads;
    options.log = [](const std::string& line) {
        std::fprintf(stderr, "game-service: %s\n", line.c_str());
    };
    m_server = std::make_unique<httpserver::Server>(std::move(options));
    // Needs m_server and m_config in place, as it registers handlers on the one that refer to the
    // other.
    Route();
}

GameService::~GameService() = default;

int GameService::Bind(const std::string& host, int port) {
    return m_server->Bind(host, port);
}

bool GameService::Run() {
    return m_server->Run();
}

void GameService::Stop() {
    m_server->Stop();
}

void GameService::StopOnSignals() {
    m_server->StopOnSignals();
}

void GameService::Route() {
    httpserver::Server& svr = *m_server;
    // The handlers hold this reference after Route returns, so m_config must stay alive and in
    // place for as long as the server can call them.
    ServiceConfig& cfg = m_config;
    const httpserver::RouteOptions form{.body = httpserver::BodyKind::Form};

    svr.Route("GET", kTimestampPath, [](const Request&) {
        return Response::Json(200, ordered_json{{"timestamp", FormatTimestamp(NowUnixSeconds())}});
    });

    svr.Route("GET", kCountryPath, [&cfg](const Request& req) {
        std::optional<std::string> code;
        // Without a country table, or when Lookup finds nothing for the address, code stays empty
        // and the default country is sent.
        if (cfg.countries) code = cfg.countries->Lookup(req.remoteAddress);
        return Response::Json(200, ordered_json{{"country", code.value_or(cfg.defaultCountry)}});
    });

    svr.Route("POST", kAllUsersInboxPath,
              FormRoute({"uid"},
                        [&cfg](const Request& req) {
                            // The clock is read for each request, so posts appear and end without
                            // a restart.
                            return PostsArray(
                                cfg.store->AllUsersPosts(req.form.at("uid"), NowUnixSeconds()));
                        }),
              form);

    svr.Route("POST", kUserInboxPath,
              FormRoute({"uid"},
                        [&cfg](const Request& req) {
                            return PostsArray(cfg.store->UserPosts(req.form.at("uid")));
                        }),
              form);

    // The names listed here must cover each form.at below: CheckFields has then proved them
    // present, while an unlisted name could make at throw something other than a StoreError, which
    // FormRoute does not catch.
    svr.Route("POST", kConsumeAllUsersPath,
              FormRoute({"uid", "postId"},
                        [&cfg](const Request& req) {
                            return ConsumeReply(cfg.store->ConsumeAllUsersPost(
                                req.form.at("uid"), req.form.at("postId"), NowUnixSeconds()));
                        }),
              form);

    svr.Route("POST", kConsumeUserPath,
              FormRoute({"uid", "postId"},
                        [&cfg](const Request& req) {
                            return ConsumeReply(cfg.store->ConsumeUserPost(
                                req.form.at("uid"), req.form.at("postId"), NowUnixSeconds()));
                        }),
              form);
}

}  // namespace service
