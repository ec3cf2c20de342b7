// The console over a backend that keeps its data in PostgreSQL: players are found by e-mail and
// the events are taken in through the same admin calls as on SQLite.
#include "ConsoleFixture.h"
#include "support/PostgresServer.h"

namespace console_test {
namespace {

using nlohmann::json;

// Runs on a PostgreSQL server shared between tests, with a database of its own for each test.
class PostgresConsoleTest : public ConsoleTest {
protected:
    void SetUp() override {
        auto& pg = testsupport::PostgresServer::Shared();
        // The database name must be set before ConsoleTest::SetUp runs, so the base set-up comes
        // last. A skip or a failed assertion returns first, and the base is then not set up.
        if (!pg.Available()) GTEST_SKIP() << pg.Why();
        database = pg.NewDatabase();
        ASSERT_FALSE(database.empty());
        ConsoleTest::SetUp();
    }
};

TEST_F(PostgresConsoleTest, PlayersAndEventsComeFromTheDatabase) {
    const auto player = backend->Handle(
        "auth/signUp", "", {{"email", "pg.player@example.com"}, {"password", "player-password"}});
    ASSERT_TRUE(player.ok()) << player.body.dump();
    const std::string uid = player.body["uid"];
    ASSERT_TRUE(Admin("admin/write", {{"path", "app/users/" + uid},
                                      {"value", {{"level", 4}, {"configidentifier", "group_A"}}}})
                    .ok());
    // Whole days since 1970 in seconds: day 20000 is 2024-10-04, starting at midnight UTC. The
    // event helper multiplies by 1000 because timestamps are sent in milliseconds.
    const std::int64_t t = 20000 * 86400;
    auto event = [&](const char* name, std::int64_t at) {
        return json{
            {"ts", at * 1000}, {"type", "event"}, {"name", name}, {"params", json::object()}};
    };
    ASSERT_TRUE(backend
                    ->Handle("analytics/ingest", player.body["idToken"],
                             {{"events", {event("sign_up", t), event("intro", t + 86400)}}})
                    .ok());

    const std::string token = SignIn("ops", kPassword);
    // The query's capitals differ from the address used at sign-up, so a match shows that the
    // search ignores case.
    const auto page = Get(token, "/players?q=PG.Player@example.com");
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(uid), std::string::npos);
    EXPECT_NE(page->body.find("group_A"), std::string::npos);

    const std::string analytics = console->AnalyticsPage();
    EXPECT_NE(analytics.find("<td>group_A</td><td class=\"num\">1</td><td class=\"num\">1</td>"),
              std::string::npos);
    // The same single player has an event exactly one day after signing up, so the share is 1 of
    // 1, or 100.0 %.
    EXPECT_NE(
        analytics.find("<td>2024-10-04</td><td class=\"num\">1</td><td class=\"num\">100.0 %"),
        std::string::npos);
}

}  // namespace
}  // namespace console_test
