// The event-driven HTTP server on loopback: routing, bodies and their limits, kept-alive and idle
// connections, the drain, and event streams. Clients are cpp-httplib's and raw sockets, so bytes
// on the wire can be shaped exactly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "server/HttpServer.h"

using namespace std::chrono_literals;
using httpserver::BodyKind;
using httpserver::Request;
using httpserver::Response;
using nlohmann::json;

namespace {

// A connection that sends and reads raw bytes; every wait is bounded.
class Raw {
public:
    explicit Raw(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Raw() { ::close(m_fd); }
    bool Connected() const { return m_connected; }
    void Send(const std::string& s) { (void)!::send(m_fd, s.data(), s.size(), MSG_NOSIGNAL); }
    // Reads until `marker` has arrived (returns what came up to and with it), or the end.
    std::string ReadUntil(const std::string& marker, std::chrono::milliseconds limit = 5s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto at = m_in.find(marker); at != std::string::npos) {
                std::string out = m_in.substr(0, at + marker.size());
                m_in.erase(0, at + marker.size());
                return out;
            }
            if (!ReadSome(deadline)) {
                std::string out = std::move(m_in);
                m_in.clear();
                return out;
            }
        }
    }
    // True when the server closed the connection within the limit.
    // Whether the server ended the connection with a reset (seen once ClosedWithin is true).
    bool WasReset() const { return m_reset; }

    bool ClosedWithin(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (ReadSome(deadline)) {
        }
        return m_eof;
    }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_eof = true;
            m_reset = n < 0 && errno == ECONNRESET;
            return false;
        }
        m_in.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    int m_fd = -1;
    bool m_reset = false;
    bool m_connected = false;
    bool m_eof = false;
    std::string m_in;
};

// A server on a free loopback port, run on a thread of its own until the fixture ends.
class Running {
public:
    explicit Running(httpserver::Options options = Small()) : server(std::move(options)) {}
    ~Running() { Finish(); }
    void Start() {
        port = server.Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        runner = std::thread([this] { ran = server.Run(); });
    }
    void Finish() {
        if (!runner.joinable()) return;
        server.Stop();
        runner.join();
    }
    static httpserver::Options Small() {
        httpserver::Options o;
        o.threads = 3;
        o.maxBodyBytes = 1000;
        o.log = [](const std::string&) {};
        return o;
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5);
        return c;
    }

    httpserver::Server server;
    int port = 0;
    std::thread runner;
    std::atomic<bool> ran{false};
};

Response Echo(const Request& r) {
    json j{{"method", r.method}, {"path", r.path}, {"query", r.query}, {"body", r.body}};
    for (auto& [k, v] : r.form) j["form"][k] = v;
    if (!r.json.is_null()) j["json"] = r.json;
    j["remote"] = r.remoteAddress;
    j["port"] = r.remotePort;
    return Response::Json(200, j);
}

TEST(HttpServer, RoutesByPathAndMethodAndRefusesTheRestInJson) {
    Running s;
    s.server.Route("GET", "/a", Echo);
    s.server.Route("POST", "/a", Echo);
    s.server.Route("GET", "/files/*", [](const Request&) { return Response::Text(200, "short"); });
    s.server.Route("GET", "/files/deep/*",
                   [](const Request&) { return Response::Text(200, "long"); });
    s.server.Route("GET", "/boom",
                   [](const Request&) -> Response { throw std::runtime_error("x"); });
    s.Start();
    auto c = s.Client();

    auto a = c.Get("/a?x=1&y=%20");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(json::parse(a->body)["query"], "x=1&y=%20");
    EXPECT_EQ(c.Get("/files/a/b")->body, "short");
    EXPECT_EQ(c.Get("/files/deep/b")->body, "long");

    struct Case {
        std::string method, path;
        int status;
    };
    for (const Case& k : std::vector<Case>{{"GET", "/nope", 404},
                                           {"GET", "/a/", 404},
                                           {"GET", "/files", 404},
                                           {"DELETE", "/a", 405},
                                           {"POST", "/files/x", 405},
                                           {"GET", "/boom", 500}}) {
        SCOPED_TRACE(k.method + " " + k.path);
        httplib::Request req;
        req.method = k.method;
        req.path = k.path;
        auto r = c.send(req);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        json j = json::parse(r->body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j["error"].is_string()) << r->body;
        if (k.status == 405) {
            EXPECT_FALSE(r->get_header_value("Allow").empty());
        }
    }
    EXPECT_EQ(c.Get("/a")->status, 200) << "still serving after a throwing handler";
}

TEST(HttpServer, FormAndJsonBodiesAreCheckedBeforeTheHandler) {
    Running s;
    std::atomic<int> handled{0};
    auto counted = [&](const Request& r) {
        ++handled;
        return Echo(r);
    };
    s.server.Route("POST", "/form", counted, {.body = BodyKind::Form});
    s.server.Route("POST", "/json", counted, {.body = BodyKind::Json});
    s.server.Route("POST", "/big", counted, {.body = BodyKind::Form, .maxBodyBytes = 5000});
    s.Start();
    auto c = s.Client();

    const char* form = "application/x-www-form-urlencoded";
    auto fill = [](std::size_t n) { return "a=" + std::string(n - 2, 'x'); };
    struct Case {
        const char* name;
        std::string path, body, type;
        int status;
    };
    std::vector<Case> cases = {
        {"form at the limit", "/form", fill(1000), form, 200},
        {"form one past the limit", "/form", fill(1001), form, 413},
        {"route's own larger limit", "/big", fill(4000), form, 200},
        {"form with charset", "/form", "a=1", "application/x-www-form-urlencoded; charset=UTF-8",
         200},
        {"empty body, no form type", "/form", "", "text/plain", 200},
        {"multipart", "/form", "--b\r\n\r\na\r\n--b--", "multipart/form-data; boundary=b", 415},
        {"broken escape", "/form", "a=%zz", form, 400},
        {"a field twice", "/form", "a=1&a=2", form, 400},
        {"json", "/json", R"({"k":[1,2]})", "application/json", 200},
        {"json of a +json type", "/json", "[]", "application/merge-patch+json", 200},
        {"json not json", "/json", "{", "application/json", 400},
        {"json as text", "/json", "{}", "text/plain", 415},
        {"json past the limit", "/json", "\"" + std::string(2000, 'x') + "\"", "application/json",
         413},
    };
    int want = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto r = c.Post(k.path, k.body, k.type.c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << r->body;
        json j = json::parse(r->body, nullptr, false);
        ASSERT_TRUE(j.is_object()) << r->body;
        if (k.status != 200) {
            EXPECT_TRUE(j["error"].is_string()) << r->body;
        } else {
            ++want;
        }
    }
    EXPECT_EQ(handled, want) << "a refused body reached its handler";

    auto parsed = json::parse(c.Post("/form", "a=b+c&d=%41", form)->body);
    EXPECT_EQ(parsed["form"], json({{"a", "b c"}, {"d", "A"}}));
    EXPECT_EQ(json::parse(c.Post("/json", R"({"k":1})", "application/json")->body)["json"],
              json({{"k", 1}}));
}

TEST(HttpServer, OversizedChunkedBodiesAndHeadersAreRefused) {
    Running s;
    std::atomic<int> handled{0};
    s.server.Route("POST", "/form", [&](const Request& r) { return ++handled, Echo(r); },
                   {.body = BodyKind::Form});
    s.Start();

    Raw chunked(s.port);
    std::string chunk(800, 'x');
    char size[16];
    std::snprintf(size, sizeof size, "%zx", chunk.size());
    chunked.Send(
        "POST /form HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n\r\n" +
        std::string(size) + "\r\n" + chunk + "\r\n" + size + "\r\n" + chunk + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.ReadUntil("\r\n").rfind("HTTP/1.1 413", 0), 0u);

    Raw headers(s.port);
    headers.Send("GET /form HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'y') + "\r\n\r\n");
    EXPECT_EQ(headers.ReadUntil("\r\n").rfind("HTTP/1.1 431", 0), 0u);

    Raw garbage(s.port);
    garbage.Send("NOT HTTP AT ALL\r\n\r\n");
    std::string reply = garbage.ReadUntil("}");
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
    EXPECT_NE(reply.find("{\"error\":"), std::string::npos) << reply;
    EXPECT_EQ(handled, 0);
}

TEST(HttpServer, AnExpectedBodyIsAskedForOnlyWhenItWillBeTaken) {
    Running s;
    s.server.Route("POST", "/form", Echo, {.body = BodyKind::Form});
    s.Start();
    Raw raw(s.port);
    raw.Send(
        "POST /form HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(raw.ReadUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    raw.Send("a=1");
    EXPECT_NE(raw.ReadUntil("}").find("\"form\":{\"a\":\"1\"}"), std::string::npos);

    Raw big(s.port);
    big.Send(
        "POST /form HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 5000\r\n\r\n");
    EXPECT_EQ(big.ReadUntil("\r\n").rfind("HTTP/1.1 413", 0), 0u);
}

TEST(HttpServer, KeepsConnectionsAliveAndAnswersPipelinedRequestsInOrder) {
    Running s;
    s.server.Route("GET", "/n/*", Echo);
    s.Start();

    Raw raw(s.port);
    std::string batch;
    for (int i = 0; i < 5; ++i)
        batch += "GET /n/" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    raw.Send(batch);
    std::set<int> ports;
    for (int i = 0; i < 5; ++i) {
        std::string head = raw.ReadUntil("\r\n\r\n");
        ASSERT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
        std::string body = raw.ReadUntil("}");
        json j = json::parse(body);
        EXPECT_EQ(j["path"], "/n/" + std::to_string(i));
        ports.insert(j["port"].get<int>());
    }
    EXPECT_EQ(ports.size(), 1u) << "all on one connection";

    // HTTP/1.0 without keep-alive, and "Connection: close", end the connection after the answer.
    for (const char* req :
         {"GET /n/x HTTP/1.0\r\n\r\n", "GET /n/x HTTP/1.1\r\nConnection: close\r\n\r\n"}) {
        Raw once(s.port);
        once.Send(req);
        EXPECT_NE(once.ReadUntil("}").find("200 OK"), std::string::npos);
        EXPECT_TRUE(once.ClosedWithin(5s));
    }
}

TEST(HttpServer, IdleAndStalledConnectionsAreClosedWithoutReachingAHandler) {
    auto o = Running::Small();
    o.idleTimeout = 100ms;
    o.requestTimeout = 100ms;
    Running s(o);
    std::atomic<int> handled{0};
    s.server.Route("POST", "/p", [&](const Request& r) { return ++handled, Echo(r); });
    s.Start();

    Raw idle(s.port);
    EXPECT_TRUE(idle.ClosedWithin(5s));

    Raw stalled(s.port);  // the body never arrives in full
    stalled.Send("POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_TRUE(stalled.ClosedWithin(5s));

    Raw gone(s.port);  // the client goes away halfway
    gone.Send("POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_EQ(handled, 0);

    auto c = s.Client();
    EXPECT_EQ(c.Post("/p", "x", "text/plain")->status, 200);
    EXPECT_EQ(handled, 1);
}

TEST(HttpServer, DrainFinishesTheRequestInFlightThenStops) {
    Running s;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    s.server.Route("POST", "/slow", [&](const Request&) {
        entered.set_value();
        released.wait_for(10s);
        return Response::Text(200, "done");
    });
    s.server.Route("GET", "/fast", Echo);
    s.Start();

    Raw idle(s.port);
    Raw kept(s.port);
    kept.Send("GET /fast HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_NE(kept.ReadUntil("}").find("200 OK"), std::string::npos);

    std::future<httplib::Result> slow = std::async(std::launch::async, [&] {
        auto c = s.Client();
        return c.Post("/slow", "x", "text/plain");
    });
    ASSERT_EQ(entered.get_future().wait_for(5s), std::future_status::ready);
    s.server.Stop();
    EXPECT_TRUE(idle.ClosedWithin(5s)) << "an idle connection stays open during the drain";
    EXPECT_TRUE(kept.ClosedWithin(5s)) << "a kept-alive connection stays open during the drain";
    // A proxy about to reuse one must see an error before it sends, not an orderly end.
    EXPECT_TRUE(idle.WasReset());
    EXPECT_TRUE(kept.WasReset());
    Raw late(s.port);
    EXPECT_FALSE(late.Connected() && !late.ClosedWithin(5s)) << "a new connection was served";

    release.set_value();
    ASSERT_EQ(slow.wait_for(10s), std::future_status::ready);
    httplib::Result r = slow.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "done");
    s.runner.join();
    EXPECT_TRUE(s.ran);
}

// Answers that come later hold no runner thread: with one runner, three of them wait while
// another request is answered; the drain waits for them, and each client gets its own answer
// (a second answer to the same request is dropped).
TEST(HttpServer, LaterAnswersHoldNoThreadAndTheDrainWaitsForThem) {
    auto o = Running::Small();
    o.threads = 1;
    Running s(o);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::string, Response::Answer>> waiting;
    s.server.Route("POST", "/later", [&](const Request& r) {
        return Response::Later([&, body = r.body](const Response::Answer& answer) {
            std::lock_guard lock(mutex);
            waiting.emplace_back(body, answer);
            arrived.notify_all();
        });
    });
    s.server.Route("GET", "/fast", Echo);
    s.Start();

    std::vector<std::future<httplib::Result>> clients;
    for (const char* body : {"a", "b", "c"})
        clients.push_back(std::async(std::launch::async, [&s, body] {
            auto c = s.Client();
            return c.Post("/later", body, "text/plain");
        }));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return waiting.size() == 3; }));
    }
    auto fast = s.Client();
    EXPECT_EQ(fast.Get("/fast")->status, 200) << "a later answer holds the only runner";

    s.server.Stop();
    for (auto& [body, answer] : waiting) {
        answer(Response::Text(200, "done " + body));
        answer(Response::Text(500, "twice"));
    }
    const char* sent[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < clients.size(); ++i) {
        ASSERT_EQ(clients[i].wait_for(10s), std::future_status::ready);
        httplib::Result r = clients[i].get();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, std::string("done ") + sent[i]);
    }
    s.runner.join();
    EXPECT_TRUE(s.ran);
}

TEST(HttpServer, StopBeforeRunReturnsAtOnce) {
    httpserver::Server server(Running::Small());
    ASSERT_GT(server.Bind("127.0.0.1", 0), 0);
    server.Stop();
    EXPECT_TRUE(server.Run());
    httpserver::Server unbound;
    EXPECT_FALSE(unbound.Run());
    EXPECT_EQ(unbound.Bind("not an address", 0), -1);
}

TEST(HttpServer, TakesTheClientAddressFromALocalProxyOnlyWhenTold) {
    for (bool trust : {false, true}) {
        auto o = Running::Small();
        o.trustForwardedFor = trust;
        Running s(o);
        s.server.Route("GET", "/who", Echo);
        s.Start();
        auto c = s.Client();
        auto r = c.Get("/who", {{"X-Forwarded-For", "198.51.100.7, 203.0.113.9"}});
        EXPECT_EQ(json::parse(r->body)["remote"], trust ? "203.0.113.9" : "127.0.0.1");
        r = c.Get("/who", {{"X-Real-IP", "2001:db8::1"}});
        EXPECT_EQ(json::parse(r->body)["remote"], trust ? "2001:db8::1" : "127.0.0.1");
        r = c.Get("/who", {{"X-Real-IP", "not an address"}});
        EXPECT_EQ(json::parse(r->body)["remote"], "127.0.0.1");
    }
}

// Event streams: the handler's stream is pushed to from another thread and ends either way.
class EventStreams : public ::testing::Test {
protected:
    void SetUp() override {
        s.server.Route("GET", "/events", [this](const Request& r) {
            if (r.query == "refuse") return Response::Json(403, json{{"error", "no"}});
            return Response::Stream([this](std::shared_ptr<httpserver::EventStream> es) {
                es->OnClose([this] { closed.set_value(); });
                opened.set_value(std::move(es));
            });
        });
        s.Start();
    }
    std::shared_ptr<httpserver::EventStream> Open(Raw& raw) {
        raw.Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string head = raw.ReadUntil("\r\n\r\n");
        EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
        EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
        auto f = opened.get_future();
        if (f.wait_for(5s) != std::future_status::ready) return nullptr;
        return f.get();
    }
    bool ClosedSoon() { return closed.get_future().wait_for(5s) == std::future_status::ready; }

    // Declared before the server: a stream still open when the test ends closes while the
    // server stops, and its callback must find them alive.
    std::promise<std::shared_ptr<httpserver::EventStream>> opened;
    std::promise<void> closed;
    Running s;
};

TEST_F(EventStreams, EventsArriveInOrderLineByLine) {
    Raw raw(s.port);
    auto es = Open(raw);
    ASSERT_TRUE(es);
    std::thread pusher([&] {
        EXPECT_TRUE(es->Send("put", "{\"a\":1}\nsecond line", "7"));
        EXPECT_TRUE(es->Send("", "plain"));
        EXPECT_TRUE(es->Send("evil\nevent: x", "d"));
    });
    pusher.join();
    EXPECT_EQ(raw.ReadUntil("\n\n"), "event: put\nid: 7\ndata: {\"a\":1}\ndata: second line\n\n");
    EXPECT_EQ(raw.ReadUntil("\n\n"), "data: plain\n\n");
    EXPECT_EQ(raw.ReadUntil("\n\n"), "event: evilevent: x\ndata: d\n\n");
    EXPECT_TRUE(es->IsOpen());
}

TEST_F(EventStreams, AClientClosingEndsTheStream) {
    auto raw = std::make_unique<Raw>(s.port);
    auto es = Open(*raw);
    ASSERT_TRUE(es);
    raw.reset();
    EXPECT_TRUE(ClosedSoon());
    EXPECT_FALSE(es->IsOpen());
    EXPECT_FALSE(es->Send("x", "y"));
}

TEST_F(EventStreams, CloseFlushesAndEndsTheResponseAndDrainEndsOpenStreams) {
    Raw raw(s.port);
    auto es = Open(raw);
    ASSERT_TRUE(es);
    es->Send("last", "1");
    es->Close();
    EXPECT_EQ(raw.ReadUntil("\n\n"), "event: last\ndata: 1\n\n");
    EXPECT_TRUE(raw.ClosedWithin(5s));
    EXPECT_TRUE(ClosedSoon());

    Raw refused(s.port);
    refused.Send("GET /events?refuse HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(refused.ReadUntil("\r\n").rfind("HTTP/1.1 403", 0), 0u);

    opened = {};
    closed = {};
    Raw second(s.port);
    auto es2 = Open(second);
    ASSERT_TRUE(es2);
    s.Finish();
    EXPECT_TRUE(second.ClosedWithin(5s));
    EXPECT_TRUE(ClosedSoon());
}

TEST(HttpServerText, Forms) {
    EXPECT_EQ(httpserver::ParseForm("a=1&b=%41+c&&d"),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "A c"}, {"d", ""}}));
    EXPECT_FALSE(httpserver::ParseForm("a=%4"));
    EXPECT_FALSE(httpserver::ParseForm("a=1&a=1"));
}

}  // namespace
