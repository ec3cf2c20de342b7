#pragma once
// game-backend's HTTP face over the shared event-driven server:
//
//   POST /v1/<operation>   JSON body, "Authorization: Bearer <token>"; the Service's answer
//   GET  /v1/events        server-sent events: "change" with the store's change counter, sent
//                          when a stream opens and whenever the counter moves
//   GET  /healthz          {"ok": true}
//
// Every refusal, the server's own (oversized, malformed, wrong media type) included, is JSON
// {"error": {"code": …, "message": …}} and changes nothing.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/core/Service.h"
#include "server/HttpServer.h"

namespace hosted {

class HttpFront {
public:
    HttpFront(Service& service, httpserver::Options options);
    ~HttpFront();

    int Bind(const std::string& host, int port) { return m_server.Bind(host, port); }
    void StopOnSignals() { m_server.StopOnSignals(); }
    // Serves until drained (SIGTERM or Stop).
    bool Run();
    void Stop() { m_server.Stop(); }

    static httpserver::Options DefaultOptions();

private:
    void WatchChanges();
    void Broadcast(std::int64_t version);

    Service& m_service;
    httpserver::Server m_server;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<httpserver::EventStream>> m_streams;
    std::atomic<bool> m_watching{true};
    std::thread m_watcher;
};

}  // namespace hosted
