/*
 * Turns each kind of request into one SendAsync call, which translates the message for the engine
 * client and the engine's answer back again. The GET and POST helpers only fill in an
 * HttpRequestMessage or wrap the callback. Each send shares one Pending between the engine's
 * answer and the token's cancellation, so the caller hears a single result. The default headers
 * belong to the client and are read at send time, so changing them affects later requests only.
 */
#include "services/Http.h"

#include <memory>
#include <utility>

#include "engine/Engine.h"
#include "framework/MnDebug.h"
#include "services/ServiceHelpers.h"

namespace Platform {

namespace {

HttpResponseMessage FromEngine(const engine::HttpResponse& r) {
    HttpResponseMessage m;
    m.IsSuccessStatusCode = r.ok;
    m.StatusCode = r.status;
    m.Content = r.body;
    m.Failure = r.failure;
    m.Reason = r.reason;
    m.RequestUri = r.url;
    return m;
}

// Result for a request without a server answer: StatusCode stays 0 and Content empty. Received()
// is false for it because the callers here pass a Network failure.
HttpResponseMessage Unanswered(const std::string& uri, engine::HttpFailure failure,
                               std::string reason, bool canceled) {
    HttpResponseMessage m;
    m.Failure = failure;
    m.Reason = std::move(reason);
    m.Canceled = canceled;
    m.RequestUri = uri;
    return m;
}

// Whichever comes first, the answer or the cancellation, calls back; the other is dropped.
struct Pending {
    bool finished = false;
    IHttp::ResponseCallback done;

    void Finish(const HttpResponseMessage& r) {
        if (finished) return;
        finished = true;
        // Moved out before it runs, so the callback's captures are released after this call even
        // while a token still holds this Pending. A nested Finish returns early because finished
        // is already set.
        IHttp::ResponseCallback cb = std::move(done);
        done = nullptr;
        if (cb) cb(r);
    }
};

}  // namespace

Http& Http::Instance() {
    static Http http(engine::HttpClient::Instance());
    return http;
}

Http::Http(engine::HttpClient& client) : m_client(client) {}

void Http::GetAsync(const std::string& uri, ResponseCallback done) {
    HttpRequestMessage request;
    request.RequestUri = uri;
    SendAsync(std::move(request), std::move(done));
}

void Http::GetStringAsync(const std::string& uri, StringCallback done) {
    GetAsync(uri, [done = std::move(done)](const HttpResponseMessage& r) {
        if (!done) return;
        // A 2xx answer without a body gives an empty string, not nullopt.
        if (r.IsSuccessStatusCode)
            done(r.Content, r);
        else
            done(std::nullopt, r);
    });
}

void Http::PostAsync(const std::string& uri, FormUrlEncodedContent content, ResponseCallback done) {
    PostAsync(uri, std::move(content), CancellationToken::None(), std::move(done));
}

void Http::PostAsync(const std::string& uri, FormUrlEncodedContent content,
                     CancellationToken cancellationToken, ResponseCallback done) {
    HttpRequestMessage request;
    request.Method = HttpMethod::Post;
    request.RequestUri = uri;
    request.Content = std::move(content);
    SendAsync(std::move(request), std::move(done), HttpCompletionOption::ResponseContentRead,
              std::move(cancellationToken));
}

void Http::SendAsync(HttpRequestMessage request, ResponseCallback done,
                     HttpCompletionOption /*completionOption*/,
                     CancellationToken cancellationToken) {
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    // Copied because the cancellation closures can run after this call has returned.
    const std::string uri = request.RequestUri;

    // Returning here keeps the request off the network; Register alone would report the
    // cancellation but not stop the Send below.
    if (cancellationToken.IsCancellationRequested()) {
        detail::RunNextFrame([pending, uri] {
            pending->Finish(
                Unanswered(uri, engine::HttpFailure::Network, "cancelled before sending", true));
        });
        return;
    }
    // The engine client needs a frame loop to deliver on; without one nothing would ever
    // answer, so the failure is reported here.
    if (!engine::Engine::TryCurrent()) {
        MnDebug::LogError("[Http] " + uri + ": no running engine; request not sent");
        pending->Finish(Unanswered(uri, engine::HttpFailure::Network, "no running engine", false));
        return;
    }

    engine::HttpRequest q;
    q.method = request.Method == HttpMethod::Post ? engine::HttpRequest::Method::Post
                                                  : engine::HttpRequest::Method::Get;
    q.url = request.RequestUri;
    q.form = std::move(request.Content);
    // Joined in list order into one header: "text/html" and "application/json" become "text/html,
    // application/json".
    if (!m_defaultHeaders.Accept.empty()) {
        std::string accept;
        for (const std::string& type : m_defaultHeaders.Accept) {
            if (!accept.empty()) accept += ", ";
            accept += type;
        }
        q.headers.emplace_back("Accept", std::move(accept));
    }
    for (const auto& header : m_defaultHeaders.Others) q.headers.push_back(header);
    // Appended, not merged: a name that is also among the defaults ends up in the list twice, the
    // default first.
    for (auto& header : request.Headers) q.headers.push_back(std::move(header));
    q.timeout = engine::HttpClient::kDefaultTimeout;

    // Cancelling does not stop the engine's transfer; it queues a Finish for the next frame. An
    // answer delivered before that task runs still wins.
    cancellationToken.Register([pending, uri] {
        detail::RunNextFrame([pending, uri] {
            pending->Finish(Unanswered(uri, engine::HttpFailure::Network, "cancelled", true));
        });
    });
    m_client.Send(std::move(q),
                  [pending](const engine::HttpResponse& r) { pending->Finish(FromEngine(r)); });
}

}  // namespace Platform
