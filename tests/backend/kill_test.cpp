// game-backend killed at any moment under a load of writes: every write it acknowledged is in
// its store afterwards.
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "BackendFixture.h"
#include "backend/core/Service.h"
#include "support/BackendProcess.h"

namespace backend_test {
namespace {

using json = nlohmann::json;
using test_support::BackendProcess;

constexpr int kKills = 200;
constexpr int kWriters = 3;

class BackendKill : public ::testing::TestWithParam<StoreKind> {};

TEST_P(BackendKill, NoAcknowledgedWriteIsLostAcrossKillsUnderLoad) {
    std::string database;
    DATABASE_FOR(GetParam(), database);
    std::vector<std::string> extra;
    // An empty database name means the server is started without a --database argument and keeps
    // its data under dir.
    if (!database.empty()) extra = {"--database", database};
    TempDir dir;
    auto server = std::make_unique<BackendProcess>(dir.path(), "127.0.0.1:0", extra);
    ASSERT_TRUE(server->Started());
    const std::string url = server->Url();
    // Port 0 let the system choose; the chosen port is kept because each restart must listen where
    // the writers' clients already point.
    const std::string port = url.substr(url.rfind(':') + 1);

    std::atomic<bool> stop{false};
    std::atomic<int> acked{0};
    std::mutex mutex;
    std::set<std::string> acknowledged;  // "uid/key" of every write answered 200
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            httplib::Client client("127.0.0.1", std::stoi(port));
            client.set_connection_timeout(1);
            client.set_read_timeout(5);
            auto post = [&](const std::string& op, const std::string& token, const json& body) {
                httplib::Headers headers;
                if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
                auto r =
                    client.Post(("/v1/" + op).c_str(), headers, body.dump(), "application/json");
                // No answer, or a status other than 200, becomes a null value, and an unparsable
                // body a discarded one. Neither is an object, so callers test is_object().
                return r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
            };
            json session;
            while (!stop && !session.is_object())
                session = post("auth/anonymous", "", json::object());
            if (!session.is_object()) return;
            const std::string uid = session["uid"];
            for (int i = 0; !stop; ++i) {
                // No key is used for two values, so a lost write can't be hidden by a later one.
                // Resending after a kill repeats the same key and value, which is harmless if the
                // first attempt was stored.
                const std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
                const json body = {{"path", "app/users/" + uid + "/" + key}, {"value", i}};
                // Sent until answered: the server may be down for a while.
                while (!stop && !post("db/write", session["idToken"], body).is_object()) {
                }
                // The loop above may have ended without an answer, so this write is not recorded.
                if (stop) break;
                std::lock_guard lock(mutex);
                acknowledged.insert(uid + "/" + key);
                ++acked;
            }
        });
    }
    // Round 0 waits for one new acknowledgement, round 1 for two, round 2 for three, then one
    // again.
    for (int kill = 0; kill < kKills; ++kill) {
        // Lets some writes through between kills, so kills land mid-request.
        const int before = acked.load();
        while (acked.load() < before + 1 + kill % 3) std::this_thread::yield();
        // The old process must die first: the new one is started before the assignment destroys
        // the old object, and it needs the same port.
        server->Kill(SIGKILL);
        server = std::make_unique<BackendProcess>(dir.path(), "127.0.0.1:" + port, extra);
        ASSERT_TRUE(server->Started()) << "restart " << kill;
    }
    stop = true;
    for (auto& t : writers) t.join();
    server.reset();

    const json users =
        StoredAnswer(dir.path(), database, "admin/get", {{"path", "app/users"}})["value"];
    // Each round waited for at least one new key, so a smaller set would mean the load never
    // really ran.
    ASSERT_GE(acknowledged.size(), static_cast<std::size_t>(kKills));
    std::size_t missing = 0;
    for (const std::string& entry : acknowledged) {
        // "u1/w0_5" splits into user "u1" and key "w0_5"; a user absent from the store counts as a
        // missing write too.
        const auto slash = entry.find('/');
        const json* user =
            users.contains(entry.substr(0, slash)) ? &users[entry.substr(0, slash)] : nullptr;
        if (!user || !user->contains(entry.substr(slash + 1))) ++missing;
    }
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged writes";
}

INSTANTIATE_FOR_BOTH_STORES(BackendKill);

}  // namespace
}  // namespace backend_test
