#include "backend/HttpFront.h"

#include <chrono>

namespace hosted {

namespace {

constexpr const char* kPrefix = "/v1/";
// How long the watcher waits for a change before it looks whether it should stop.
constexpr std::chrono::milliseconds kWatchWait{100};

std::string BearerOf(const httpserver::Request& request) {
    const std::string header = request.Header("Authorization");
    const std::string scheme = "Bearer ";
    return header.rfind(scheme, 0) == 0 ? header.substr(scheme.size()) : std::string();
}

const char* CodeForStatus(int status) {
    switch (status) {
        case 404:
        case 405:
            return wire::kUnknownOperation;
        case 500:
        case 503:
            return wire::kStorage;
        default:
            return wire::kBadRequest;
    }
}

}  // namespace

httpserver::Options HttpFront::DefaultOptions() {
    httpserver::Options options;
    options.maxBodyBytes = 1 << 20;
    options.errorBody = [](int status, const std::string& message) {
        return httpserver::Response::Json(status,
                                          ErrorReply(status, CodeForStatus(status), message).body);
    };
    return options;
}

HttpFront::HttpFront(Service& service, httpserver::Options options)
    : m_service(service), m_server(std::move(options)) {
    m_server.Route("GET", "/healthz", [](const httpserver::Request&) {
        return httpserver::Response::Json(200, nlohmann::json{{"ok", true}});
    });
    m_server.Route("GET", "/v1/events", [this](const httpserver::Request&) {
        return httpserver::Response::Stream([this](std::shared_ptr<httpserver::EventStream> s) {
            // Read and joined under the broadcasts' lock: a change committed after the read is
            // broadcast to this stream too.
            std::lock_guard lock(m_mutex);
            s->Send("change", std::to_string(m_service.ChangeVersion()));
            std::erase_if(m_streams, [](const auto& open) { return !open->IsOpen(); });
            m_streams.push_back(std::move(s));
        });
    });
    m_server.Route("POST", std::string(kPrefix) + "*",
                   [this](const httpserver::Request& request) {
                       std::string op = request.path.substr(std::string(kPrefix).size());
                       if (!Service::IsGrouped(op)) {
                           const Reply reply =
                               m_service.Handle(op, BearerOf(request), request.json);
                           return httpserver::Response::Json(reply.status, reply.body);
                       }
                       // Answered once its grouped commit is stored, holding no thread meanwhile.
                       return httpserver::Response::Later(
                           [this, op = std::move(op), bearer = BearerOf(request),
                            body = request.json](const httpserver::Response::Answer& answer) {
                               m_service.HandleLater(op, bearer, body, [answer](const Reply& r) {
                                   answer(httpserver::Response::Json(r.status, r.body));
                               });
                           });
                   },
                   {.body = httpserver::BodyKind::Json});
    m_watcher = std::thread([this] { WatchChanges(); });
}

HttpFront::~HttpFront() {
    m_watching = false;
    m_watcher.join();
}

bool HttpFront::Run() {
    const bool ok = m_server.Run();
    m_watching = false;
    return ok;
}

void HttpFront::WatchChanges() {
    // The feed listens before the counter is read, so no change falls between the two.
    const auto feed = m_service.WatchChanges();
    std::int64_t last = m_service.ChangeVersion();
    while (m_watching) {
        if (const auto now = feed->Next(last, kWatchWait)) {
            last = *now;
            Broadcast(*now);
        }
    }
}

void HttpFront::Broadcast(std::int64_t version) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_streams, [](const auto& s) { return !s->IsOpen(); });
    for (const auto& s : m_streams) s->Send("change", std::to_string(version));
}

}  // namespace hosted
