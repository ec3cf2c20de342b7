// The engine's HTTP client against a cpp-httplib server of the test's own on a loopback port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/net/HttpClient.h"

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpFailure;
using engine::HttpResponse;

namespace {

// A handler that holds its request until the test lets it go, so time-outs and shutdowns can be
// driven without the test sleeping.
struct Gate {
    // Guards both flags. A server thread sets `entered` and waits for `released`, the test's
    // thread does the reverse, and neither touches a flag without this lock.
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;

    // Runs on a server thread. It reports the request as arrived before it blocks, and the wait
    // gives up the mutex, so WaitEntered and Release can get in. `released` is not set back, so
    // once the gate is open later requests pass straight through.
    void Hold() {
        std::unique_lock lock(mutex);
        entered = true;
        cv.notify_all();
        // The bound only keeps a broken test from hanging the server at teardown.
        cv.wait_for(lock, 30s, [this] { return released; });
    }
    // Returns false if no handler arrives within 10 s. `entered` stays set, so a call made after
    // the request came in returns at once instead of missing the notification.
    bool WaitEntered() {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 10s, [this] { return entered; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before a test can change anything, as the offline test does; TearDown puts it back
        // for whatever runs next in this process.
        savedSettings = engine::RunSettings::Current();
        engine = std::make_unique<engine::Engine>();
        // The tap captures `this`, so it must be cleared before the fixture goes away. Other kinds
        // of trace line are dropped here, which lets the tests compare the size of `trace` with
        // the number of requests made.
        engine::Trace::SetTap([this](const nlohmann::ordered_json& line) {
            if (line["kind"] == "request") trace.push_back(line);
        });

        // Leaves `hits` alone: the start-up probe below comes through here, and the offline test
        // needs the count to still be zero.
        server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        server.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hello, game", "text/plain");
        });
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            // `seen` is copied on a server thread and read on the test's thread, so both sides
            // take seenMutex.
            std::lock_guard lock(seenMutex);
            seen = req;
            res.set_content("{\"result\":\"success\"}", "application/json");
        });
        server.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = 404;
            res.set_content("{\"error\":\"no such thing\"}", "application/json");
        });
        // One byte over the limit, the smallest body that has to be refused as TooLarge.
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpClient::kMaxBodyBytes + 1, 'x'), "text/plain");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            gate.Hold();
            res.set_content("late", "text/plain");
        });
        // The system picks the port, so parallel test runs don't collide. Binding comes before the
        // thread starts because Url() needs the number, and a failed bind gives a value that isn't
        // positive.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // listen_after_bind blocks until stop() is called, hence a thread of its own.
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // Answered only once the server loop runs, so stop() at teardown can't miss it.
        ASSERT_TRUE(httplib::Client("127.0.0.1", port).Get("/ping"));
    }

    // The order matters. A handler still parked in Hold would keep the join waiting for up to 30
    // s, so the gate opens first; the engine then goes while the server can still answer, and the
    // tap is cleared only when no engine is left to trace through it.
    void TearDown() override {
        gate.Release();
        engine.reset();
        server.stop();
        serverThread.join();
        engine::Trace::SetTap(nullptr);
        engine::RunSettings::Set(savedSettings);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // A callback that keeps its answer and the thread it ran on.
    struct Answer {
        std::optional<HttpResponse> response;
        std::thread::id thread;
    };
    // The callback keeps a reference, so the Answer has to outlive every frame that might still
    // deliver to it.
    HttpClient::Callback Into(Answer& a) {
        return [&a](const HttpResponse& r) {
            a.response = r;
            a.thread = std::this_thread::get_id();
        };
    }

    // Runs frames until `done`, waiting on the client between them; false if it never comes.
    bool RunUntil(const std::function<bool()>& done) {
        // Bounded at 1000 rounds, so at most about 50 s of waiting. The wait is kept short because
        // a frame must run even while another request is open: with /slow pending the client isn't
        // idle, yet a finished /hello still has to be delivered.
        for (int i = 0; i < 1000 && !done(); ++i) {
            client.WaitIdle(50ms);
            engine->RunSimulatedFrame();
        }
        return done();
    }
    bool RunUntil(const Answer& a) {
        return RunUntil([&a] { return a.response.has_value(); });
    }

    engine::RunSettings savedSettings;
    // Held by pointer so a test can destroy the engine midway and start another while the client
    // lives on.
    std::unique_ptr<engine::Engine> engine;
    HttpClient client;
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    // Raised on server threads and read by the test, hence atomic.
    std::atomic<int> hits{0};
    Gate gate;
    std::mutex seenMutex;
    httplib::Request seen;
    std::vector<nlohmann::ordered_json> trace;
};

TEST_F(HttpClientTest, GetAnswersWithTheBodyOnTheMainThreadDuringALaterFrame) {
    Answer a;
    client.Get(Url("/hello"), Into(a));
    EXPECT_FALSE(a.response) << "answered inside the call";
    // Idle means the transfer is over, not that the callback has run: the request still counts as
    // pending until a frame hands its answer out.
    ASSERT_TRUE(client.WaitIdle(10s));
    EXPECT_FALSE(a.response) << "answered outside a frame";
    EXPECT_EQ(client.Pending(), 1u);

    engine->RunSimulatedFrame();
    ASSERT_TRUE(a.response);
    EXPECT_TRUE(a.response->ok);
    EXPECT_EQ(a.response->failure, HttpFailure::None);
    EXPECT_EQ(a.response->status, 200);
    EXPECT_EQ(a.response->body, "hello, game");
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(client.Pending(), 0u);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0]["url"], Url("/hello"));
    EXPECT_EQ(trace[0]["ok"], true);
    EXPECT_EQ(trace[0]["status"], 200);
}

TEST_F(HttpClientTest, PostSendsEachFieldEscapedAsAFormWithoutAnAcceptHeader) {
    // The values cover the separators of the form encoding itself, bytes outside ASCII, an empty
    // value that must keep its key, and characters that must pass through unescaped.
    engine::HttpFields form = {
        {"uid", "a b&c=d"}, {"postId", "\xC3\xBC+%/?#"}, {"empty", ""}, {"plain", "Az09-._~"}};
    Answer a;
    client.PostForm(Url("/echo"), form, Into(a));
    ASSERT_TRUE(RunUntil(a));
    EXPECT_TRUE(a.response->ok);
    EXPECT_EQ(a.response->body, "{\"result\":\"success\"}");

    std::lock_guard lock(seenMutex);
    // A space becomes %20 and a literal plus %2B, so the two can't be confused, and non-ASCII
    // bytes are escaped one at a time.
    EXPECT_EQ(seen.body, "uid=a%20b%26c%3Dd&postId=%C3%BC%2B%25%2F%3F%23&empty=&plain=Az09-._~");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(seen.has_header("Accept"));
    for (const auto& [name, value] : form) EXPECT_EQ(seen.get_param_value(name.c_str()), value);
}

TEST_F(HttpClientTest, FailuresCarryAReasonAndTheStatusAndAreAnsweredLater) {
    // A socket bound but never listening refuses connections for as long as it is held.
    int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // sin_port is still zero, so the system chooses a free port; getsockname then writes it into
    // `addr` in network byte order, which is why ntohs follows.
    ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::getsockname(refusing, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";

    struct Case {
        std::string url;
        HttpFailure failure;
        long status;
        std::string body;
    };
    // Status 0 stands for no answer at all. /huge still reports 200, since the status line arrives
    // before the body outgrows the limit, and /nowhere has no handler, so the server makes up its
    // own 404 with an empty body.
    std::vector<Case> cases = {
        {Url("/missing"), HttpFailure::Status, 404, "{\"error\":\"no such thing\"}"},
        {Url("/nowhere"), HttpFailure::Status, 404, ""},
        {refusedUrl, HttpFailure::Connect, 0, ""},
        {Url("/huge"), HttpFailure::TooLarge, 200, ""},
        {"", HttpFailure::InvalidRequest, 0, ""},
        {"ftp://127.0.0.1/file", HttpFailure::InvalidRequest, 0, ""},
        {"file:///etc/passwd", HttpFailure::InvalidRequest, 0, ""},
        {"not a url", HttpFailure::InvalidRequest, 0, ""},
        {"http://", HttpFailure::InvalidRequest, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for each case so the count below covers this request alone.
        trace.clear();
        Answer a;
        client.Get(c.url, Into(a));
        EXPECT_FALSE(a.response) << "answered inside the call";
        ASSERT_TRUE(RunUntil(a));
        const HttpResponse& r = *a.response;
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.failure) << HttpFailureName(r.failure) << ": " << r.reason;
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.reason.empty());
        if (c.failure == HttpFailure::Status) {
            EXPECT_EQ(r.body, c.body);
        }
        ASSERT_EQ(trace.size(), 1u);
        EXPECT_EQ(trace[0]["ok"], false);
        EXPECT_EQ(trace[0]["status"], c.status);
    }
    ::close(refusing);
}

TEST_F(HttpClientTest, ASlowAnswerTimesOutWithoutHoldingBackOthers) {
    Answer slow, fast;
    client.Get(Url("/slow"), Into(slow), 300ms);
    // Makes sure /slow is really being served before /hello is sent. The gate stays shut for the
    // whole test, so it is the 300 ms limit that ends the slow request.
    ASSERT_TRUE(gate.WaitEntered());
    client.Get(Url("/hello"), Into(fast));
    ASSERT_TRUE(RunUntil(fast));
    EXPECT_TRUE(fast.response->ok);
    EXPECT_FALSE(slow.response);

    ASSERT_TRUE(RunUntil(slow));
    EXPECT_FALSE(slow.response->ok);
    EXPECT_EQ(slow.response->failure, HttpFailure::Timeout) << slow.response->reason;
}

TEST_F(HttpClientTest, OfflineSendsNothingAndFailsOnALaterFrame) {
    engine::RunSettings s = engine::RunSettings::Current();
    s.offline = true;
    engine::RunSettings::Set(s);

    Answer get, post;
    client.Get(Url("/hello"), Into(get));
    client.PostForm(Url("/echo"), {{"uid", "u1"}}, Into(post));
    EXPECT_FALSE(get.response);
    EXPECT_FALSE(post.response);
    // One frame is enough without waiting on the client, because nothing went out to the network.
    engine->RunSimulatedFrame();
    ASSERT_TRUE(get.response);
    ASSERT_TRUE(post.response);
    EXPECT_EQ(get.response->failure, HttpFailure::Offline);
    EXPECT_EQ(post.response->failure, HttpFailure::Offline);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(HttpClientTest, ShuttingDownDropsAnswersOwedToTheDeadEngine) {
    Answer queued, inFlight;
    client.Get(Url("/hello"), Into(queued));
    ASSERT_TRUE(client.WaitIdle(10s));  // its answer now waits in the engine's queue
    client.Get(Url("/slow"), Into(inFlight));
    ASSERT_TRUE(gate.WaitEntered());
    engine.reset();  // joins the worker with /slow still open
    EXPECT_FALSE(queued.response);
    EXPECT_FALSE(inFlight.response);
    // Both requests were owed an answer, one queued and one still open; dropping them has to bring
    // the count back to zero, or the client would look busy to the next engine.
    EXPECT_EQ(client.Pending(), 0u);

    // The same client serves the next engine.
    engine = std::make_unique<engine::Engine>();
    Answer next;
    client.Get(Url("/hello"), Into(next));
    ASSERT_TRUE(RunUntil(next));
    EXPECT_TRUE(next.response->ok);
    EXPECT_FALSE(inFlight.response);
}

TEST_F(HttpClientTest, ACallbackThatThrowsDoesNotEscapeTheFrame) {
    bool later = false;
    client.Get(Url("/hello"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
    client.Get(Url("/hello"), [&](const HttpResponse&) { later = true; });
    // The second callback shows that delivery goes on after the first one threw. RunUntil's result
    // is lost inside the macro, so `later` is checked again below.
    EXPECT_NO_THROW(RunUntil([&] { return later; }));
    EXPECT_TRUE(later);
}

}  // namespace
