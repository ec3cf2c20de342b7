// game-backend: the hosted backend's server (sign-in and tokens, the realtime JSON tree with
// pushed changes, push messages, analytics ingestion, the operators' admin calls). Exit status:
// 0 drained, 1 could not start or serve, 2 bad command line.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "backend/HttpFront.h"
#include "backend/core/Service.h"
#include "console/server/Console.h"

namespace {

int Fail(int status, const std::string& what) {
    std::cerr << "game-backend: " << what << "\n";
    return status;
}

// "HOST:PORT" or "[IPv6]:PORT".
bool SplitListen(const std::string& text, std::string* host, int* port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    *host = text.substr(0, colon);
    if (host->front() == '[') {
        if (host->size() < 3 || host->back() != ']') return false;
        *host = host->substr(1, host->size() - 2);
    }
    const std::string p = text.substr(colon + 1);
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *port = std::stoi(p);
    return *port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "operator")
        return console::RunOperatorCommand(argc - 1, argv + 1);
    CLI::App cli{"game-backend: the hosted backend's server"};
    std::string listen;
    hosted::ServiceOptions options;
    int threads = 0;
    cli.add_option("--listen", listen, "Address to serve on, HOST:PORT (port 0: a free one)")
        ->required();
    cli.add_option("--data-dir", options.dataDir, "Folder of the store and the keys")->required();
    cli.add_option("--rules", options.rulesPath, "The access rules file (JSON)")
        ->required()
        ->check(CLI::ExistingFile);
    cli.add_option("--database", options.database,
                   "The store: sqlite (server.db in the data folder, default) or "
                   "postgresql://USER[:PASSWORD]@HOST:PORT/DATABASE");
    // A store without a configuration gets the one the game ships, so every player is served
    // one from the first start.
    options.configSeedPath = GAME_SOURCE_DIR "/assets/config/app-config.json";
    cli.add_option("--config-seed", options.configSeedPath,
                   "JSON written to app/config when that node is absent (default: the game's "
                   "shipped configuration)")
        ->check(CLI::ExistingFile);
    cli.add_option("--identity-key", options.identityKeyPath,
                   "The sign-in provider's token key (default DATA/identity.key)");
    cli.add_option("--admin-key-file", options.adminKeyPath,
                   "File holding the operators' credential (default DATA/admin.key, made 0600)");
    cli.add_option("--threads", threads, "Runner threads (default: the machine's cores)")
        ->check(CLI::Range(0, 256));
    int idleSeconds = 60;
    cli.add_option("--idle-timeout", idleSeconds,
                   "Seconds a kept-alive connection may wait for its next request (default 60)")
        ->check(CLI::Range(1, 86400));
    std::string consoleListen;
    console::ConsoleOptions consoleOptions;
    cli.add_option("--console-listen", consoleListen,
                   "Serve the operators' console on HOST:PORT (loopback)");
    cli.add_option("--inbox-data-dir", consoleOptions.inboxDataDir,
                   "The console's gifts: the game-service's data folder");
    cli.add_option("--inbox-database", consoleOptions.inboxDatabase,
                   "The console's gifts: the game-service's PostgreSQL URL");
    cli.add_option("--balance-reports", consoleOptions.balanceReports,
                   "Folder of the balance simulator's CSV reports, shown beside the levels");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(2, e.what());
    }
    std::string host;
    int port = 0;
    if (!SplitListen(listen, &host, &port)) return Fail(2, "--listen: expected HOST:PORT");

    // A store connection per runner thread, so no request waits for a connection.
    options.connections = httpserver::RunnerThreads(threads);
    std::string notice;
    auto service = hosted::Service::Open(options, &notice);
    if (!service) return Fail(1, notice);
    if (!notice.empty()) std::cerr << notice << "\n";

    httpserver::Options http = hosted::HttpFront::DefaultOptions();
    http.threads = threads;
    http.idleTimeout = std::chrono::seconds(idleSeconds);
    hosted::HttpFront front(*service, http);
    const int bound = front.Bind(host, port);
    if (bound < 0) return Fail(1, "cannot listen on " + listen);
    front.StopOnSignals();
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::unique_ptr<console::Console> console;
    std::thread consoleRunner;
    if (!consoleListen.empty()) {
        consoleOptions.dataDir = options.dataDir;
        std::string consoleHost;
        int consolePort = 0;
        if (!SplitListen(consoleListen, &consoleHost, &consolePort))
            return Fail(2, "--console-listen: expected HOST:PORT");
        // Plain HTTP with operators' passwords: never beyond this machine.
        if (consoleHost != "127.0.0.1" && consoleHost != "::1" && consoleHost != "localhost")
            return Fail(2, "--console-listen: the console serves on loopback only");
        if (consoleOptions.inboxDataDir.empty() == consoleOptions.inboxDatabase.empty())
            return Fail(2, "--console-listen needs one of --inbox-data-dir and --inbox-database");
        console = console::Console::Open(*service, consoleOptions, &notice);
        if (!console) return Fail(1, notice);
        const int consoleBound = console->Bind(consoleHost, consolePort);
        if (consoleBound < 0) return Fail(1, "cannot listen on " + consoleListen);
        std::printf("console on http://%s:%d/\n", consoleHost.c_str(), consoleBound);
        consoleRunner = std::thread([&console] { console->Run(); });
    }
    // Connections made from now on wait in the listen queue until Run takes them.
    std::printf("listening on %s:%d\n", shown.c_str(), bound);
    std::fflush(stdout);
    const bool served = front.Run();
    if (console) {
        console->Stop();
        consoleRunner.join();
    }
    if (!served) return Fail(1, "serving on " + listen + " failed");
    return 0;
}
