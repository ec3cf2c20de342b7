// scripts/run-cluster as an operator runs it: it comes up, serves the game through nginx from
// instances sharing one PostgreSQL, and SIGTERM takes everything down with its folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/GameService.h"
#include "support/PostgresServer.h"

using nlohmann::json;

namespace {

// Starts the script as a child process, reads its output line by line to learn the port, database
// and folder, then plays the game over HTTP through that port. One post goes straight into the
// cluster's database with the post command, and four clients in turn consume it for the same
// player, which may succeed once in total whichever instance answers. Last it terminates the
// script and checks that the folder and the port are gone.
TEST(ClusterScript, ServesThroughNginxAndStopsEverything) {
    if (!std::filesystem::exists("/usr/sbin/nginx")) GTEST_SKIP() << "nginx is not installed";
    if (auto missing = testsupport::PostgresServer::Missing(); !missing.empty())
        GTEST_SKIP() << missing;

    ::setenv("BUILD_DIR", std::filesystem::path(GAME_SERVICE_BINARY).parent_path().c_str(), 1);
    test_support::Child cluster(
        {std::string(GAME_SOURCE_DIR) + "/scripts/run-cluster", "--no-build", "--instances", "2"},
        "/bin/bash");
    int port = 0;
    std::string database, folder;
    static const std::regex kService(
        R"(^game-service http://127\.0\.0\.1:(\d+) \(instances: \d+ \d+\)$)");
    // Lines that match nothing below are skipped, so the script may print more, but the three
    // values must come before "ready".
    for (;;) {
        auto line = cluster.ReadLine(std::chrono::seconds(60));
        if (!line) {
            const int status = cluster.Wait();
            FAIL() << "run-cluster ended before it was ready (status " << status
                   << "): " << cluster.Err();
        }
        if (*line == "ready") break;
        std::smatch m;
        // The whole line must match with exactly two instance numbers; otherwise port stays 0 and
        // the assertion after the loop fails.
        if (std::regex_match(*line, m, kService)) port = std::stoi(m[1]);
        // rfind with position 0 is a starts-with test; 11 is the length of "postgresql " with its
        // space.
        if (line->rfind("postgresql ", 0) == 0) database = line->substr(11);
        if (line->rfind("folder ", 0) == 0) folder = line->substr(7);
    }
    ASSERT_GT(port, 0);
    ASSERT_TRUE(std::filesystem::is_directory(folder));

    auto post = test_support::RunCommand({"post", "--database", database, "--all", "--title", "Hi",
                                          "--items", R"([{"type":"coin","amount":3}])"});
    ASSERT_EQ(post.status, 0) << post.err;
    std::string postId = json::parse(post.out)["postId"];
    // Kept-alive clients, so nginx spreads them over both instances.
    int granted = 0;
    for (int c = 0; c < 4; ++c) {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        auto inbox =
            client.Post("/api/v1/inbox/get-all-users-inbox", httplib::Params{{"uid", "p"}});
        ASSERT_TRUE(inbox);
        EXPECT_EQ(inbox->status, 200);
        auto r = client.Post("/api/v1/inbox/consume-all-users-post",
                             httplib::Params{{"uid", "p"}, {"postId", postId}});
        ASSERT_TRUE(r);
        granted += r->status == 200;
        // The instances see the caller nginx saw, not nginx itself; here both are loopback.
        auto country = client.Get("/api/v1/location/get-country");
        ASSERT_TRUE(country);
        EXPECT_EQ(country->body, R"({"country":"US"})");
    }
    EXPECT_EQ(granted, 1);

    EXPECT_EQ(cluster.Terminate(), 0) << cluster.Err();
    EXPECT_FALSE(std::filesystem::exists(folder));
    // A new client has no open connection to reuse, so a result without a response shows nothing
    // answers there.
    httplib::Client gone("127.0.0.1", port);
    EXPECT_FALSE(gone.Get("/api/v1/time/get-timestamp"));
}

}  // namespace
