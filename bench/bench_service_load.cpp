// Requests a second the real game-service answers on loopback for the players' mixed traffic:
// server time, country, both inboxes and both consumes, sent by 1 and by 50 clients at once,
// each with a keep-alive connection of its own. The service is started once, with a temporary
// data folder holding three all-users posts and two posts each for ten of the 2 000 players.
//
// Reported per run (200 requests per client):
//   items_per_second   requests answered per second, all clients together
//   share_<endpoint>   the part of the requests that went to that endpoint
//   granted, already_consumed, not_theirs
//                      the part of the consumes answered with a grant, 409 and 404
//   failed             requests without a valid answer (any at all marks the run as an error)
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/GameService.h"
#include "../tests/support/TempDir.h"

namespace {

constexpr int kPlayers = 2000;
constexpr int kPlayersWithPosts = 10;
constexpr int kAllPosts = 3;
constexpr int kUserPostsPerPlayer = 2;
constexpr int kRequestsPerClient = 200;

enum Endpoint { Timestamp, Country, AllInbox, AllConsume, UserInbox, UserConsume, kEndpoints };

constexpr std::array<const char*, kEndpoints> kPaths = {
    "/api/v1/time/get-timestamp",        "/api/v1/location/get-country",
    "/api/v1/inbox/get-all-users-inbox", "/api/v1/inbox/consume-all-users-post",
    "/api/v1/inbox/get-user-inbox",      "/api/v1/inbox/consume-user-post",
};
constexpr std::array<const char*, kEndpoints> kShareNames = {
    "share_timestamp",   "share_country",    "share_all_inbox",
    "share_all_consume", "share_user_inbox", "share_user_consume",
};

std::string Player(int i) {
    return "bench-p" + std::to_string(i);
}

// The running service and the ids of its posts; stopped and removed at exit.
struct Deployment {
    Deployment() {
        const char* items = R"([{"type":"coin","amount":50}])";
        auto add = [&](std::vector<std::string> audience) {
            std::vector<std::string> args = {"post", "--data-dir", data.path()};
            args.insert(args.end(), audience.begin(), audience.end());
            args.insert(args.end(), {"--title", "Bench", "--items", items});
            auto r = test_support::RunCommand(args);
            return r.status == 0 ? nlohmann::json::parse(r.out).value("postId", "") : "";
        };
        for (int i = 0; i < kAllPosts; ++i) allPosts.push_back(add({"--all"}));
        for (int p = 0; p < kPlayersWithPosts; ++p)
            for (int i = 0; i < kUserPostsPerPlayer; ++i)
                userPosts.push_back(add({"--user", Player(p)}));
        for (const auto& ids : {allPosts, userPosts})
            for (const std::string& id : ids)
                if (id.empty()) return;
        service = std::make_unique<test_support::GameService>(
            std::vector<std::string>{"--data-dir", data.path()});
    }
    int Port() const { return service ? service->Port() : 0; }

    test_support::TempDir data;
    std::vector<std::string> allPosts;
    std::vector<std::string> userPosts;  // player p's are at p * kUserPostsPerPlayer + i
    std::unique_ptr<test_support::GameService> service;
};

Deployment& Shared() {
    static Deployment deployment;
    return deployment;
}

void BM_MixedTraffic(benchmark::State& state) {
    Deployment& d = Shared();
    if (d.Port() <= 0) {
        state.SkipWithError("game-service did not start");
        return;
    }
    httplib::Client client("127.0.0.1", d.Port());
    // As the game's libcurl client: one kept-alive connection, no Nagle delay.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    client.set_write_timeout(5);

    std::mt19937 rng(7919u * static_cast<unsigned>(state.thread_index() + 1) +
                     static_cast<unsigned>(state.threads()));
    std::discrete_distribution<int> pickEndpoint({1, 1, 2, 2, 2, 2});
    std::uniform_int_distribution<int> anyPlayer(0, kPlayers - 1);
    std::uniform_int_distribution<int> postedPlayer(0, kPlayersWithPosts - 1);
    std::uniform_int_distribution<int> anyAllPost(0, kAllPosts - 1);
    std::uniform_int_distribution<int> anyUserPost(0, kPlayersWithPosts * kUserPostsPerPlayer - 1);

    std::array<int, kEndpoints> sent{};
    int granted = 0, alreadyConsumed = 0, notTheirs = 0, failed = 0;
    for (auto _ : state) {
        auto endpoint = static_cast<Endpoint>(pickEndpoint(rng));
        ++sent[endpoint];
        httplib::Result r = [&] {
            switch (endpoint) {
                case AllInbox:
                    return client.Post(kPaths[endpoint],
                                       httplib::Params{{"uid", Player(anyPlayer(rng))}});
                case UserInbox: {
                    // Half of them from players who have posts of their own.
                    int p = rng() % 2 ? postedPlayer(rng) : anyPlayer(rng);
                    return client.Post(kPaths[endpoint], httplib::Params{{"uid", Player(p)}});
                }
                case AllConsume:
                    return client.Post(kPaths[endpoint],
                                       httplib::Params{{"uid", Player(anyPlayer(rng))},
                                                       {"postId", d.allPosts[anyAllPost(rng)]}});
                case UserConsume: {
                    // Mostly the owner; a quarter of the time a player it wasn't meant for.
                    int post = anyUserPost(rng);
                    int p = rng() % 4 ? post / kUserPostsPerPlayer : anyPlayer(rng);
                    return client.Post(
                        kPaths[endpoint],
                        httplib::Params{{"uid", Player(p)}, {"postId", d.userPosts[post]}});
                }
                default:
                    return client.Get(kPaths[endpoint]);
            }
        }();
        bool consume = endpoint == AllConsume || endpoint == UserConsume;
        if (!r) {
            ++failed;
        } else if (r->status == 200) {
            granted += consume;
        } else if (consume && r->status == 409) {
            ++alreadyConsumed;
        } else if (consume && r->status == 404) {
            ++notTheirs;
        } else {
            ++failed;
        }
    }

    using benchmark::Counter;
    const double requests = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    for (int e = 0; e < kEndpoints; ++e)
        state.counters[kShareNames[e]] = Counter(sent[e] / requests, Counter::kAvgThreads);
    const double consumes = std::max(1, sent[AllConsume] + sent[UserConsume]);
    state.counters["granted"] = Counter(granted / consumes, Counter::kAvgThreads);
    state.counters["already_consumed"] = Counter(alreadyConsumed / consumes, Counter::kAvgThreads);
    state.counters["not_theirs"] = Counter(notTheirs / consumes, Counter::kAvgThreads);
    state.counters["failed"] = failed;
    if (failed > 0) state.SkipWithError("some requests got no valid answer");
}
BENCHMARK(BM_MixedTraffic)
    ->Iterations(kRequestsPerClient)
    ->Threads(1)
    ->Threads(50)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
