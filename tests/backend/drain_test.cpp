// game-backend stopped with SIGTERM under a load of writes: a write whose commit is under way
// when the signal comes is still answered and stored, idle connections are closed, no request
// gets an error answer, and the server exits 0.
#include <arpa/inet.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "BackendFixture.h"
#include "support/BackendProcess.h"

namespace backend_test {
namespace {

using json = nlohmann::json;
using test_support::BackendProcess;

constexpr int kLoadWriters = 4;

// An answer to a POST: its status, or 0 when the connection ended without one.
struct Posted {
    int status = 0;
    json body;
};

Posted Post(httplib::Client& client, const std::string& op, const std::string& token,
            const json& body) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto r = client.Post(("/v1/" + op).c_str(), headers, body.dump(), "application/json");
    if (!r) return {};
    return {r->status, json::parse(r->body, nullptr, false)};
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

// Whether the peer closed fd within the limit.
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    return ::poll(&p, 1, static_cast<int>(limit.count())) == 1 && ::recv(fd, &byte, 1, 0) <= 0;
}

// The test holds the writers' lock on the shared PostgreSQL database, as another server's
// commit would, so the server's commit is surely under way when SIGTERM comes.
TEST(BackendDrain, SigtermAnswersTheWriteWhoseCommitIsUnderWayAndClosesIdleConnections) {
    std::string database;
    DATABASE_FOR(StoreKind::Postgres, database);
    TempDir dir;
    BackendProcess server(dir.path(), "127.0.0.1:0", {"--database", database});
    ASSERT_TRUE(server.Started());
    const std::string url = server.Url();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30);
    const Posted session = Post(client, "auth/anonymous", "", json::object());
    ASSERT_EQ(session.status, 200);
    const std::string uid = session.body["uid"];
    const std::string token = session.body["idToken"];

    // Writers that keep going until the server is gone; none may get an error answer.
    // They pause between two requests while `hold` is set.
    std::atomic<bool> stop{false};
    std::atomic<bool> hold{false};
    std::atomic<int> holding{0};
    std::atomic<int> errors{0};
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> load;
    for (int w = 0; w < kLoadWriters; ++w)
        load.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(30);
            for (int i = 0; !stop; ++i) {
                if (hold) {
                    ++holding;
                    while (hold) std::this_thread::yield();
                    --holding;
                }
                const Posted r = Post(
                    c, "db/write", token,
                    {{"path", "app/users/" + uid + "/load" + std::to_string(w)}, {"value", i}});
                if (r.status == 0) return;  // the server closed the connection: it is draining
                if (r.status != 200) ++errors;
                ++acknowledged;
            }
        });
    while (acknowledged < 20) std::this_thread::yield();
    hold = true;
    while (holding < kLoadWriters) std::this_thread::yield();

    // With the writers paused, the commit that waits for the lock is the one of this write.
    PGconn* lock = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(lock), CONNECTION_OK);
    PQclear(PQexec(lock, "BEGIN"));
    PQclear(PQexec(lock, "SELECT pg_advisory_xact_lock(7219001)"));
    auto inFlight = std::async(std::launch::async, [&] {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30);
        return Post(c, "db/write", token,
                    {{"path", "app/users/" + uid + "/saved"}, {"value", "in flight"}});
    });
    // Until the server's commit waits for the lock (bounded).
    bool waiting = false;
    for (int i = 0; i < 1000 && !waiting; ++i) {
        PGresult* r = PQexec(lock,
                             "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT "
                             "granted");
        waiting = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
        PQclear(r);
        if (!waiting) std::this_thread::yield();
    }
    ASSERT_TRUE(waiting) << "the server's commit never waited for the lock";
    hold = false;  // their next writes queue behind it

    const int idle = Connect(port);
    ASSERT_GE(idle, 0);
    ::kill(server.Pid(), SIGTERM);
    // The drain has begun once the server takes no new connection.
    int refused = -1;
    for (int i = 0; i < 1000; ++i) {
        const int fd = Connect(port);
        if (fd < 0) {
            refused = i;
            break;
        }
        ::close(fd);
        std::this_thread::yield();
    }
    ASSERT_GE(refused, 0) << "the server kept taking connections after SIGTERM";
    EXPECT_TRUE(ClosedWithin(idle, std::chrono::seconds(10))) << "an idle connection stayed open";
    ::close(idle);

    PQclear(PQexec(lock, "COMMIT"));
    PQfinish(lock);
    const Posted answered = inFlight.get();
    EXPECT_EQ(answered.status, 200) << answered.body.dump();
    stop = true;
    for (auto& t : load) t.join();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(server.Kill(0), 0) << "the server did not drain and exit 0";

    EXPECT_EQ(StoredAnswer(dir.path(), database, "admin/get",
                           {{"path", "app/users/" + uid + "/saved"}})["value"],
              "in flight");
}

}  // namespace
}  // namespace backend_test
