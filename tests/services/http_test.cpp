// The services' HTTP client: the active-client holder, what goes on the wire, and the ways a
// request ends without an answer.
#include "services/Http.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "ServicesFixture.h"
#include "StubServer.h"
#include "services/HttpManager.h"

using namespace servicestest;
using Platform::HttpManager;
using Platform::HttpResponseMessage;

namespace {

// Sends real requests through the HTTP client to a local stub server and checks both what the stub
// received and what the callback was given. GetHttp returns the active client with its default
// Accept list emptied, or throws if none is set. While the engine runs, answers arrive on a later
// frame, so the tests run frames with RunUntil until the callback has fired and use Settle to show
// that nothing more follows. Refused, dropped, cancelled and offline requests end through the same
// callback, with Received() or the failure fields telling them apart from an answer.
class HttpTest : public ServicesTest {};

TEST_F(HttpTest, GetHttpWithoutAClientIsAWiringError) {
    HttpManager::SetHttpClient(nullptr);
    try {
        HttpManager::GetHttp();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Must be called SetHttpClient() before use.");
    }
}

TEST_F(HttpTest, FormPostGoesOutEscapedWithoutAcceptHeader) {
    StubServer stub;
    stub.Set("/form", 200, R"({"result":"success"})");
    // Set on the client itself before GetHttp, so the empty list below shows that GetHttp cleared
    // it.
    Platform::Http::Instance().DefaultRequestHeaders().Accept = {"text/html"};

    Platform::IHttp& http = HttpManager::GetHttp();
    EXPECT_TRUE(http.DefaultRequestHeaders().Accept.empty());
    std::optional<HttpResponseMessage> answer;
    http.PostAsync(stub.Url("/form"), {{"uid", "a b&c=d"}, {"postId", "7"}},
                   [&](const HttpResponseMessage& r) { answer = r; });
    EXPECT_FALSE(answer) << "answered inside the call";
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }));

    EXPECT_TRUE(answer->IsSuccessStatusCode);
    EXPECT_EQ(answer->Content, R"({"result":"success"})");
    const auto seen = stub.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // A space becomes %20, & becomes %26 and = becomes %3D. Left as they are, the last two would
    // split the uid into extra fields.
    EXPECT_EQ(seen[0].body, "uid=a%20b%26c%3Dd&postId=7");
    EXPECT_NE(seen[0].head.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_FALSE(seen[0].HasHeader("Accept"));
}

TEST_F(HttpTest, DefaultAcceptTypesAreSentWhenSetAfterGetHttp) {
    StubServer stub;
    stub.Set("/a", 200, "{}");
    Platform::IHttp& http = HttpManager::GetHttp();
    // Has to follow GetHttp, which would wipe types set earlier.
    http.DefaultRequestHeaders().Accept = {"application/json", "text/plain"};
    bool done = false;
    http.GetAsync(stub.Url("/a"), [&](const HttpResponseMessage&) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // The list belongs to the client, not to the request, so it is emptied before it can reach
    // later requests.
    http.DefaultRequestHeaders().Accept.clear();
    EXPECT_NE(stub.Requests().at(0).head.find("Accept: application/json, text/plain"),
              std::string::npos);
}

TEST_F(HttpTest, GetStringGivesTheBodyOnlyForSuccess) {
    StubServer stub;
    stub.Set("/ok", 200, "hello");
    stub.Set("/bad", 404, R"({"error":"no"})");
    // The outer optional says that the callback ran, the inner one whether it was given a body.
    std::optional<std::optional<std::string>> ok, bad;
    long badStatus = 0;
    std::string badContent;
    Platform::IHttp& http = HttpManager::GetHttp();
    http.GetStringAsync(stub.Url("/ok"), [&](const auto& body, const auto&) { ok = body; });
    // A 404 gives no body in the first argument, but the status and the error text can still be
    // read from the response in the second.
    http.GetStringAsync(stub.Url("/bad"), [&](const auto& body, const HttpResponseMessage& r) {
        bad = body;
        badStatus = r.StatusCode;
        badContent = r.Content;
    });
    // Tests only the outer optionals, so a callback with no body still ends the wait.
    ASSERT_TRUE(RunUntil([&] { return ok && bad; }));
    EXPECT_EQ(*ok, std::optional<std::string>("hello"));
    EXPECT_EQ(*bad, std::nullopt);
    EXPECT_EQ(badStatus, 404);
    EXPECT_EQ(badContent, R"({"error":"no"})");
}

TEST_F(HttpTest, UnansweredRequestsStillCallBackOnce) {
    StubServer stub;
    // The last field makes the stub hang up instead of replying, so the connection succeeds but no
    // response comes.
    stub.Set("/hangup", StubServer::Reply{200, "", true});
    int closedPortCalls = 0, hangUpCalls = 0;
    HttpResponseMessage closedPort, hangUp;
    Platform::IHttp& http = HttpManager::GetHttp();
    // A port nobody listens on: the stub's own, once it is gone.
    std::string deadUrl;
    {
        StubServer gone;
        deadUrl = gone.Url("/x");
    }
    http.GetAsync(deadUrl, [&](const HttpResponseMessage& r) {
        ++closedPortCalls;
        closedPort = r;
    });
    http.GetAsync(stub.Url("/hangup"), [&](const HttpResponseMessage& r) {
        ++hangUpCalls;
        hangUp = r;
    });
    ASSERT_TRUE(RunUntil([&] { return closedPortCalls && hangUpCalls; }));
    // Runs on after both callbacks, so that a second call for either request would show in the
    // counts.
    Settle();
    EXPECT_EQ(closedPortCalls, 1);
    EXPECT_EQ(hangUpCalls, 1);
    EXPECT_FALSE(closedPort.Received());
    EXPECT_FALSE(hangUp.Received());
    EXPECT_EQ(closedPort.StatusCode, 0);
}

TEST_F(HttpTest, CancellationEndsTheRequestOnceAndDropsTheLateAnswer) {
    StubServer stub;
    stub.Set("/slow", 200, "late");
    // Keeps the reply back, so the cancellation meets a request still under way.
    stub.Hold();
    Platform::CancellationTokenSource source;
    int calls = 0;
    HttpResponseMessage seen;
    HttpManager::GetHttp().PostAsync(stub.Url("/slow"), {{"uid", "u"}}, source.Token(),
                                     [&](const HttpResponseMessage& r) {
                                         ++calls;
                                         seen = r;
                                     });
    // Without this wait the cancel could come before the request leaves, which is the separate
    // case tested at the end.
    ASSERT_TRUE(stub.WaitForRequests(1));
    source.Cancel();
    EXPECT_EQ(calls, 0) << "cancellation answered inside Cancel";
    // Cancel only arranges the callback; one frame is enough to deliver it.
    engine->RunSimulatedFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.Canceled);
    EXPECT_FALSE(seen.Received());
    // Lets the held reply go out now. The client has already reported the cancellation and must
    // not call back again.
    stub.Release();
    Settle();
    EXPECT_EQ(calls, 1);

    // A token already cancelled sends nothing.
    HttpManager::GetHttp().PostAsync(stub.Url("/slow"), {}, source.Token(),
                                     [&](const HttpResponseMessage& r) {
                                         ++calls;
                                         seen = r;
                                     });
    Settle();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(seen.Canceled);
    // Still the first request alone, although the callback has now run twice.
    EXPECT_EQ(stub.RequestCount(), 1u);
}

TEST_F(HttpTest, OfflineRunSendsNothing) {
    StubServer stub;
    stub.Set("/a", 200, "{}");
    SetOffline(true);
    std::optional<HttpResponseMessage> answer;
    HttpManager::GetHttp().GetAsync(stub.Url("/a"),
                                    [&](const HttpResponseMessage& r) { answer = r; });
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }));
    // Being offline has its own failure value, and the callback still comes, so a caller waiting
    // for it is not left hanging.
    EXPECT_EQ(answer->Failure, engine::HttpFailure::Offline);
    EXPECT_EQ(stub.RequestCount(), 0u);
}

TEST_F(HttpTest, WithoutARunningEngineTheFailureIsReportedAtOnce) {
    // With no engine there are no frames to deliver an answer later, so the callback has to run
    // inside GetAsync. That is why the result is checked without RunUntil.
    engine.reset();
    std::optional<HttpResponseMessage> answer;
    HttpManager::GetHttp().GetAsync("http://127.0.0.1:9/x",
                                    [&](const HttpResponseMessage& r) { answer = r; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->Received());
}

}  // namespace
