#pragma once
// The live-ops console: web pages for the people who run the game, served by game-backend on a
// loopback address of its own. Operators sign in (passwords kept as libsodium hashes, sessions
// in HttpOnly SameSite cookies, a CSRF token on every change, lock-out after repeated failures)
// and then compose and withdraw gifts, look players up, edit and roll back the configuration
// groups and read the analytics. Every change is written to the audit log with who and when.
//
// It reads and writes the backend's tree through the backend's own admin calls (so the games
// watching "app/config" and their inboxes are told), reads accounts and events from the
// backend's store, and keeps the inbox through the game-service's store, as `game-service post`
// does.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/HttpServer.h"

namespace hosted {
class Service;
class Connection;
}  // namespace hosted

namespace service {
class InboxStore;
}

namespace console {

class ConsoleStore;
class AnalyticsRollup;
struct Session;

struct ConsoleOptions {
    std::string dataDir;         // console.db is kept here (the backend's data folder)
    std::string inboxDataDir;    // the game-service's --data-dir, or
    std::string inboxDatabase;   // its --database URL
    std::string balanceReports;  // folder of the balance simulator's CSV reports; may be empty
    std::string staticDir;       // the pages' scripts and styles; empty: the source tree's
    std::string artDir;          // the game's textures (the gift preview); empty: the source tree's
    int maxFailures = 5;         // sign-in failures in a row before the lock-out
    std::int64_t lockSeconds = 15 * 60;
    std::int64_t sessionSeconds = 8 * 3600;
    std::function<std::int64_t()> clock;  // Unix seconds; empty: the system clock
};

class Console {
public:
    // None, with the reason in *error, when a store can't be opened.
    static std::unique_ptr<Console> Open(hosted::Service& backend, const ConsoleOptions& options,
                                         std::string* error);
    ~Console();

    int Bind(const std::string& host, int port) { return m_server->Bind(host, port); }
    // Serves until Stop; brings the analytics roll-up up to date in the background meanwhile.
    bool Run();
    void Stop();

    // Brings the analytics roll-up up to date (the page does this too).
    void CatchUpAnalytics();
    // The analytics page's body, as a signed-in operator gets it.
    std::string AnalyticsPage();

    struct Impl;

private:
    Console() = default;
    std::optional<Session> SessionOf(const httpserver::Request& request);
    httpserver::Response HandleGet(const httpserver::Request& request);
    httpserver::Response HandlePost(const httpserver::Request& request);
    httpserver::Response SignIn(const httpserver::Request& request);

    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<httpserver::Server> m_server;
    std::thread m_rollup;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

// `operator add NAME --data-dir DIR`: sets NAME's password from the first line of standard
// input. Exit status as the program's: 0 done, 1 can't store, 2 bad command line or password.
int RunOperatorCommand(int argc, char** argv);

}  // namespace console
