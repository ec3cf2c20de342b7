#pragma once
// The game-service's HTTP front: time, country and the inbox, on the event-driven server.
//
//   GET  /api/v1/time/get-timestamp          {"timestamp": "yyyy-MM-dd HH:mm:ss"} (UTC−8)
//   GET  /api/v1/location/get-country        {"country": "CC"} for the caller's address
//   POST /api/v1/inbox/get-all-users-inbox   uid          → JSON array of all-users posts
//   POST /api/v1/inbox/get-user-inbox        uid          → JSON array of the user's posts
//   POST /api/v1/inbox/consume-all-users-post uid, postId → {"result": "success"} once
//   POST /api/v1/inbox/consume-user-post     uid, postId  → {"result": "success"} once
//
// Every refusal is JSON {"error": "..."} with a 4xx status (a consume that can't be granted also
// carries "result": "fail"); a request that is refused changes nothing.
#include <cstddef>
#include <memory>
#include <string>

namespace httpserver {
class Server;
}

namespace service {

class CountryTable;
class InboxStore;

struct ServiceConfig {
    std::string defaultCountry = "US";        // for addresses the table doesn't hold
    const CountryTable* countries = nullptr;  // none: every caller is in defaultCountry
    InboxStore* store = nullptr;
    std::size_t maxBodyBytes = 16 * 1024;  // larger bodies are refused with 413
    bool trustProxy = false;  // callers' addresses come from a reverse proxy on loopback
    int threads = 0;          // server threads; 0: one per core
};

class GameService {
public:
    explicit GameService(ServiceConfig config);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // Binds host:port; port 0 takes a free one. The port bound, or -1.
    int Bind(const std::string& host, int port);
    // Serves on the bound port until Stop.
    bool Run();
    // Any thread: ends Run after the requests being answered.
    void Stop();
    // SIGINT and SIGTERM call Stop.
    void StopOnSignals();

private:
    void Route();
    ServiceConfig m_config;
    std::unique_ptr<httpserver::Server> m_server;
};

}  // namespace service
