// The database wrapper over the backend stand-in: read statuses, listener keys, access rules,
// and writes made offline that must survive a restart and arrive once the device reconnects.
#include <optional>
#include <string>
#include <vector>

#include "OnlineFixture.h"

namespace online_test {
namespace {

using Status = Platform::Database::STATUS;

// Sends values through the database wrapper and compares them with what Read reports, what
// listeners hear or what OpenAdmin sees on the hosted side. Read turns a callback into a
// ReadAnswer, whose done flag ends the wait and whose status is FAULT until an answer arrives.
// Listener tests collect JSON texts in vectors and wait on their sizes. Writes are not given a
// callback here, so Flush comes before the hosted side is checked for writes that should have
// arrived.
struct ReadAnswer {
    bool done = false;
    std::optional<std::string> json;
    Status status = Status::FAULT;
};

class OnlineDatabaseTest : public OnlineTest {
protected:
    // The callback fills a local by reference, so the frames are pumped here before returning. If
    // the wait runs out, the failure names the path and the answer keeps FAULT and no JSON.
    ReadAnswer Read(const std::string& path) {
        ReadAnswer answer;
        Db().Read(path, [&answer](const std::optional<std::string>& json, Status status) {
            answer = {true, json, status};
        });
        EXPECT_TRUE(RunUntil([&] { return answer.done; })) << path;
        return answer;
    }
};

TEST_F(OnlineDatabaseTest, ReadsTellNothingStoredFromFailure) {
    const std::string uid = StartSignedIn();

    // SUCCESS with an empty optional means that nothing is stored. A refusal, checked next, comes
    // as FAULT with the text "null", so callers must look at the status before the JSON.
    const ReadAnswer never = Read("app/users/" + uid);
    EXPECT_EQ(never.status, Status::SUCCESS) << "a user never saved is not a failure";
    EXPECT_FALSE(never.json.has_value());

    // Stored through the admin side so that a value does exist, and the FAULT below comes from the
    // refusal and not from an empty path.
    OpenAdmin()->SetValue("app/users/someone-else", {{"gold", 5}});
    const ReadAnswer other = Read("app/users/someone-else");
    EXPECT_EQ(other.status, Status::FAULT) << "another user's profile is refused";
    EXPECT_EQ(other.json, "null");

    Db().Write("app/users/" + uid, R"({"gold":12,"level":3})");
    // There is no Flush in between: a read has to see the write made just before it.
    const ReadAnswer own = Read("app/users/" + uid);
    ASSERT_EQ(own.status, Status::SUCCESS);
    ASSERT_TRUE(own.json);
    // Compared as parsed JSON, so key order and spacing in the text do not matter.
    EXPECT_EQ(nlohmann::json::parse(*own.json), nlohmann::json({{"gold", 12}, {"level", 3}}));

    Auth().SignOut();
    RunUntil([&] { return Auth().CurrentUser() == nullptr; });
    EXPECT_EQ(Read("app/config").status, Status::FAULT) << "signed out, nothing is readable";
}

TEST_F(OnlineDatabaseTest, ListenersOnOnePathHaveTheirOwnKeys) {
    const std::string uid = StartSignedIn();
    const std::string path = "app/inbox/users/" + uid;
    std::vector<std::string> first, second;
    const std::string a =
        Db().ReadOn(path, [&](const std::string& json) { first.push_back(json); });
    const std::string b =
        Db().ReadOn(path, [&](const std::string& json) { second.push_back(json); });
    // A key is the path, a colon and a number. The number runs on across paths and is not reused
    // after a removal: the third listener below, on another path, gets 2 although 0 has been
    // removed.
    EXPECT_EQ(a, path + ":0");
    EXPECT_EQ(b, path + ":1");
    // Both first values must be in before a is removed, or the count of 1 expected for first at
    // the end could not hold.
    ASSERT_TRUE(RunUntil([&] { return !first.empty() && !second.empty(); }));
    EXPECT_EQ(first.back(), "null") << "the current value of an empty path";

    Db().ReadOnOff(a);
    Db().ReadOnOff(a);  // already removed
    Db().ReadOnOff("no-such-key:9");
    Db().WriteValue(path + "/post", "gift");
    // second hears "null" and then the gift, which makes two. Waiting on it also shows that the
    // change was delivered before first is checked for silence.
    ASSERT_TRUE(RunUntil([&] { return second.size() >= 2; }));
    EXPECT_EQ(nlohmann::json::parse(second.back()), nlohmann::json({{"post", "gift"}}));
    EXPECT_EQ(first.size(), 1u) << "the removed listener hears nothing more";

    // A refused path reaches its listener as "null"; the key stays until removed.
    std::vector<std::string> refused;
    const std::string c = Db().ReadOn("app/users/someone-else",
                                      [&](const std::string& json) { refused.push_back(json); });
    EXPECT_EQ(c, "app/users/someone-else:2");
    ASSERT_TRUE(RunUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused.back(), "null");
}

TEST_F(OnlineDatabaseTest, WritesAndUpdatesReplaceOrMergeByKind) {
    const std::string uid = StartSignedIn();
    const std::string base = "app/users/" + uid;
    Db().WriteValue(base + "/text", "abc");
    // 9000000000 is beyond the 32-bit limit of 2147483647, so narrowing it anywhere on the way
    // would change the stored number.
    Db().WriteValue(base + "/int", std::int64_t{9000000000});
    Db().WriteValue(base + "/small", 7);
    Db().WriteValue(base + "/real", 2.5);
    Db().WriteValue(base + "/flag", true);
    Db().WriteValue(base + "/map", std::map<std::string, nlohmann::json>{{"x", 1}, {"y", "z"}});
    Db().WriteValue(base + "/list", std::vector<nlohmann::json>{1, 2, 3});
    // An update merges: y turns from "z" into "w" while x stays 1. The text form on the next line
    // merges too and adds extra.
    Db().UpdateValue(base + "/map", std::map<std::string, nlohmann::json>{{"y", "w"}});
    Db().UpdateValue(base + "/map", std::string(R"({"extra":true})"));
    LogCapture log;
    Db().UpdateValue(base + "/map", std::string("[1,2]"));  // not an object: refused
    // Text that does not parse stores nothing, so the expected object below has no broken key.
    Db().Write(base + "/broken", "{not json");
    // flag was written as true above, so its absence from the expected object shows that the
    // removal took effect after the write.
    Db().Remove(base + "/flag");
    Flush();

    const nlohmann::json stored = OpenAdmin()->GetValue(base);
    EXPECT_EQ(stored, nlohmann::json({{"text", "abc"},
                                      {"int", 9000000000},
                                      {"small", 7},
                                      {"real", 2.5},
                                      {"map", {{"x", 1}, {"y", "w"}, {"extra", true}}},
                                      {"list", {1, 2, 3}}}));
    EXPECT_TRUE(log.Contains("[Database] Update refused"));
}

TEST_F(OnlineDatabaseTest, OfflineWritesSurviveARestartAndArriveAfterReconnecting) {
    const std::string uid = StartSignedIn();
    const std::string path = "app/users/" + uid;
    // Set while still online, so the device has its own copy of the path to read after the restart
    // without a network.
    Db().KeepSynced(path, true);
    // Reaches the hosted side before the connection goes, which gives the offline checks a 1 to
    // tell from the 2 written later.
    Db().Write(path, R"({"gold":1})");
    Flush();

    Db().GoOffline();
    Db().Write(path, R"({"gold":2})");
    // The write replaces the whole value and the update then adds level, giving
    // {"gold":2,"level":4}. The order has to survive the restart: replayed the other way round,
    // the write would drop level.
    Db().UpdateValue(path, std::map<std::string, nlohmann::json>{{"level", 4}});
    // Gives a write that slipped out time to arrive; otherwise gold could still be 1 merely
    // because nothing had run.
    Frames(5);
    EXPECT_EQ(OpenAdmin()->GetValue(path + "/gold"), 1)
        << "nothing reaches the hosted side offline";

    // The app is closed while offline and starts again without a network.
    SetRunSettings(true);
    Restart();
    const std::string again = StartSignedIn();
    ASSERT_EQ(again, uid) << "the session is kept on the device";
    ReadAnswer offline;
    Db().Read(path, [&](const std::optional<std::string>& json, Status s) {
        offline = {true, json, s};
    });
    ASSERT_TRUE(RunUntil([&] { return offline.done; }));
    ASSERT_EQ(offline.status, Status::SUCCESS) << "a kept path is read from the device's copy";
    EXPECT_EQ(nlohmann::json::parse(*offline.json), nlohmann::json({{"gold", 2}, {"level", 4}}));
    EXPECT_EQ(OpenAdmin()->GetValue(path + "/gold"), 1);

    // The restarted app was set up without a network, so reachability is restored before GoOnline
    // asks for the connection.
    Firebase().GetApp()->SetNetworkReachable(true);
    Db().GoOnline();
    Flush();
    EXPECT_EQ(OpenAdmin()->GetValue(path), nlohmann::json({{"gold", 2}, {"level", 4}}));
}

TEST_F(OnlineDatabaseTest, AWrapperThatOutlivesItsBackendDoesNothing) {
    const std::string uid = StartSignedIn();
    // A second owner keeps the wrapper object alive when Restart takes its backend away.
    std::shared_ptr<Platform::Database> kept = Firebase().GetDatabase();
    std::vector<std::string> heard;
    const std::string key = kept->ReadOn("app/inbox/users/" + uid,
                                         [&](const std::string& json) { heard.push_back(json); });
    // The listener is live before the restart, so the ReadOnOff below gets a key that was in use.
    RunUntil([&] { return !heard.empty(); });
    Restart();
    ReadAnswer answer;
    kept->Read("app/config", [&](const std::optional<std::string>& json, Status s) {
        answer = {true, json, s};
    });
    // Neither this call nor ReadOnOff has an answer to check; the test is that both return without
    // harm.
    kept->Write("app/users/" + uid, "{}");
    kept->ReadOnOff(key);
    // A read without a backend still answers, so a caller waiting for its callback is not left
    // hanging.
    ASSERT_TRUE(RunUntil([&] { return answer.done; }));
    EXPECT_EQ(answer.status, Status::FAULT);
}

}  // namespace
}  // namespace online_test
