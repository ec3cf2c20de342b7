/*
 * Checks the backend's services other than accounts: the dependency check, the configuration seed,
 * analytics, push messages and recovery from damaged stores. Each test works in its own temporary
 * folder and looks at the result from outside the calling service, through the admin interface,
 * the log, the trace or the files. Several call Start() twice on one folder to show what outlasts
 * a restart. Tests that change process-wide state, such as an environment variable or the trace
 * tap, must put it back before they end.
 */
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "BackendFixture.h"
#include "engine/Trace.h"

namespace backend_test {
namespace {

using nlohmann::json;

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer that getenv returned. Only the pointer to name is kept, so name must outlive this
    // object.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    // A variable that was unset is removed again rather than left empty, since the two are
    // different states.
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(BackendTest, DependencyCheckAnswersTheChosenStatusInALaterFrame) {
    // Runs one check in the test's folder unless the options name another, and makes sure that the
    // call itself never answers at once.
    auto check = [&](BackendOptions options) {
        if (options.dataDir.empty()) options.dataDir = dir.path();
        auto task = CheckAndFixDependenciesAsync(options);
        EXPECT_FALSE(task.IsCompleted());
        Await(task);
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        return static_cast<int>(task.Result());
    };
    ::unsetenv(kDependencyStatusVariable);
    // The variable is cleared first, because a value inherited from the shell would replace the
    // default answer of 0.
    EXPECT_EQ(check({}), 0);
    for (int status = 0; status <= 7; ++status) {
        BackendOptions options;
        options.dependencyStatus = status;
        EXPECT_EQ(check(options), status);
    }
    {
        ScopedEnv env(kDependencyStatusVariable, "5");
        EXPECT_EQ(check({}), 5);
        BackendOptions options;
        options.dependencyStatus = 2;  // the app's own setting wins
        EXPECT_EQ(check(options), 2);
    }
    {
        // 9 lies outside the statuses 0 to 7, so it is ignored with a log line that names the
        // variable.
        ScopedEnv env(kDependencyStatusVariable, "9");
        LogCapture log;
        EXPECT_EQ(check({}), 0);
        EXPECT_TRUE(log.Contains(kDependencyStatusVariable));
    }
    // A data folder that can't hold the backend's storage: other failure.
    const std::string file = dir.path().string() + "/not-a-folder";
    // The temporary stream closes at the end of this statement, so a plain file stands where the
    // folder should be when the check runs.
    std::ofstream(file) << "x";
    BackendOptions broken;
    broken.dataDir = file;
    EXPECT_EQ(check(broken), 7);
}

TEST_F(BackendTest, ConfigurationIsSeededOnlyWhenAbsent) {
    const std::string seed = dir.path().string() + "/app-config.json";
    std::ofstream(seed) << R"({"configIndex": 0, "advertisement": {"testA": {"rate": 50}}})";
    Start(true, seed);
    const json seeded = {{"configIndex", 0}, {"advertisement", {{"testA", {{"rate", 50}}}}}};
    // Read once as the operator and once through the app's own database call, which must agree.
    EXPECT_EQ(OpenAdmin()->GetValue("app/config"), seeded);
    SignInAnonymously();
    EXPECT_EQ(ReadValue("app/config"), seeded);

    // The operator changes it; the next start keeps the hosted value.
    ASSERT_TRUE(OpenAdmin()->UpdateChildren("app/config", {{"configIndex", 2}}));
    // The seed file still says 0, so reading 2 shows that it was not applied again.
    Start(true, seed);
    EXPECT_EQ(OpenAdmin()->GetValue("app/config/configIndex"), 2);

    // A seed that is not a JSON object is reported and not written.
    ASSERT_TRUE(OpenAdmin()->RemoveValue("app/config"));
    // The hosted configuration was just removed, so seeding is tried again, this time with cut-off
    // JSON. Start() throws if no backend comes up, so this also shows that a bad seed doesn't
    // prevent the start.
    std::ofstream(seed, std::ios::trunc) << "[1, 2";
    LogCapture log;
    Start(true, seed);
    EXPECT_TRUE(log.Contains("configuration seed"));
    EXPECT_TRUE(OpenAdmin()->GetValue("app/config").is_null());
}

TEST_F(BackendTest, AnalyticsEventsAreDurableLinesAndTraced) {
    std::vector<nlohmann::ordered_json> traced;
    // The tap is global and refers to the local vector, so it must be cleared before this test
    // returns.
    engine::Trace::SetTap([&](const nlohmann::ordered_json& line) { traced.push_back(line); });
    Start();
    Analytics& analytics = backend->GetAnalytics();
    analytics.LogEvent("play_end", {{"userID", "u1"},
                                    {"play_time", 12.5},
                                    {"score", 120},
                                    {"best", std::string("Y")},
                                    {"bonus_coin", std::int64_t{1} << 40}});
    {
        LogCapture log;
        // A bad event name drops the whole event, while a bad parameter name drops only that
        // parameter. That is why two events are traced below: play_end, and intro with user_id
        // alone.
        analytics.LogEvent("1bad-name", {{"x", 1}});
        analytics.LogEvent("intro", {{"bad name", 1}, {"user_id", "u1"}});
        EXPECT_TRUE(log.Contains("1bad-name"));
        EXPECT_TRUE(log.Contains("bad name"));
    }
    analytics.SetUserId("u1");
    analytics.SetUserProperty("group", "group_A");
    engine::Trace::SetTap(nullptr);

    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["kind"], "analytics");
    EXPECT_EQ(traced[0]["name"], "play_end");
    // Comparing the dumped text also checks the order of the parameters, and 2 to the 40th,
    // 1099511627776, shows that integers beyond 32 bits stay exact.
    EXPECT_EQ(
        traced[0]["params"].dump(),
        R"({"userID":"u1","play_time":12.5,"score":120,"best":"Y","bonus_coin":1099511627776})");
    EXPECT_EQ(traced[1]["params"].dump(), R"({"user_id":"u1"})");

    // A restart appends to the same file; later events carry the user id.
    Start();
    backend->GetAnalytics().LogEvent("loading_complete");
    backend->GetAnalytics().SetAnalyticsCollectionEnabled(false);
    backend->GetAnalytics().LogEvent("not_recorded");

    std::vector<nlohmann::ordered_json> lines;
    std::istringstream file(ReadFile(dir.path().string() + "/backend/analytics.jsonl"));
    for (std::string line; std::getline(file, line);)
        lines.push_back(nlohmann::ordered_json::parse(line));
    // Five lines: play_end, intro, the user id, the user property and loading_complete. The file
    // is read while the backend is still open, so each line must be written by then.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["type"], "event");
    EXPECT_EQ(lines[0]["params"], traced[0]["params"]);
    EXPECT_EQ(lines[1]["name"], "intro");
    EXPECT_EQ(lines[2]["type"], "user_id");
    EXPECT_EQ(lines[3]["type"], "user_property");
    EXPECT_EQ(lines[3]["value"], "group_A");
    EXPECT_EQ(lines[4]["name"], "loading_complete");
    EXPECT_FALSE(lines[4].contains("userId"));  // the id is set per run, as with the real SDK
}

TEST_F(BackendTest, PushTokenIsKeptAndMessagesArriveOnceWhileOnline) {
    Start();
    std::vector<std::string> tokens;
    backend->GetMessaging().AddTokenReceivedListener(
        [&](const std::string& token) { tokens.push_back(token); });
    // Adding the listener doesn't call it; the token comes with the next frame.
    EXPECT_TRUE(tokens.empty());
    Frames(1);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_FALSE(tokens[0].empty());

    Start();
    auto token = Await(backend->GetMessaging().GetTokenAsync());
    // The token must survive the restart, or messages addressed to the old one would no longer
    // reach this device.
    EXPECT_EQ(token.Result(), tokens[0]);

    std::vector<Message> received;
    backend->GetMessaging().AddMessageReceivedListener(
        [&](const Message& m) { received.push_back(m); });
    Message gift;
    gift.title = "A gift";
    gift.body = "50 coins";
    gift.data = {{"kind", "gift"}};
    ASSERT_TRUE(OpenAdmin()->SendMessage(tokens[0], gift));
    ASSERT_TRUE(OpenAdmin()->SendMessage("another-device", gift));
    Frames(2);
    // One message and not two: the one for another-device stays away, and the second frame doesn't
    // deliver the first again.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].title, "A gift");
    EXPECT_EQ(received[0].data.at("kind"), "gift");
    // gift was sent without an id, so this one was given on the way.
    EXPECT_FALSE(received[0].messageId.empty());

    backend->SetNetworkReachable(false);
    ASSERT_TRUE(OpenAdmin()->SendMessage(tokens[0], gift));
    // The message waits on the server while the device is offline, and arrives after the network
    // returns, bringing the total to 2.
    Frames(3);
    EXPECT_EQ(received.size(), 1u);
    backend->SetNetworkReachable(true);
    Frames(2);
    EXPECT_EQ(received.size(), 2u);
}

}  // namespace
}  // namespace backend_test

namespace backend_test {
namespace {

// Damaged stores used to leave the app failing its start on every run; now each is reported
// with its path, moved aside, and the backend starts afresh.
TEST_F(BackendTest, DamagedStoresAreReportedMovedAsideAndReplaced) {
    const std::string backendDir = dir.path().string() + "/backend";
    // No backend has run in this folder yet, so the directory must be made before the damaged
    // files can be put there.
    std::filesystem::create_directories(backendDir);
    for (const char* file : {"device.db", "server.db"})
        std::ofstream(backendDir + "/" + file, std::ios::binary) << std::string(4096, '\x7f');

    // Capturing starts before the dependency check, since the stores may already be opened and
    // replaced there and not in Start().
    LogCapture log;
    BackendOptions options;
    options.dataDir = dir.path();
    auto check = Await(CheckAndFixDependenciesAsync(options));
    EXPECT_EQ(static_cast<int>(check.Result()), 0);
    Start();
    EXPECT_FALSE(SignInAnonymously().empty());
    for (const char* file : {"device.db", "server.db"}) {
        EXPECT_TRUE(log.Contains(backendDir + "/" + file + " was damaged")) << file;
        bool movedAside = false;
        // The name of the moved file has an ending that isn't known here, so only its beginning is
        // matched, such as server.db.damaged- for server.db.
        for (const auto& e : std::filesystem::directory_iterator(backendDir))
            movedAside = movedAside || e.path().filename().string().rfind(
                                           std::string(file) + ".damaged-", 0) == 0;
        EXPECT_TRUE(movedAside) << file;
    }
}

}  // namespace
}  // namespace backend_test
