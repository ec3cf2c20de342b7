#pragma once
// The HTTP client the game's services talk through, shaped like the usual managed HTTP client:
// default request headers, GET, GET of the body text, form POST and a general send. Every call
// returns at once; its callback runs exactly once, on the main thread, during a later frame.
// A request that could not be sent, got no answer or was cancelled still calls back, with
// Received() false. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace Platform {

// Headers sent with every request of a client.
struct HttpRequestHeaders {
    // Media types of the Accept header, joined with ", "; empty: no Accept header is sent.
    std::vector<std::string> Accept;
    engine::HttpFields Others;
};

// A form body, sent as application/x-www-form-urlencoded; names and values are raw text.
using FormUrlEncodedContent = engine::HttpFields;

enum class HttpMethod { Get, Post };

struct HttpRequestMessage {
    HttpMethod Method = HttpMethod::Get;
    std::string RequestUri;
    FormUrlEncodedContent Content;  // Post only
    engine::HttpFields Headers;     // added after the client's default headers
};

// When a send counts as finished. Bodies are small and always read whole, so both options
// deliver the same answer; the choice exists for callers written against the usual client.
enum class HttpCompletionOption { ResponseContentRead, ResponseHeadersRead };

struct HttpResponseMessage {
    bool IsSuccessStatusCode = false;  // a 2xx answer
    long StatusCode = 0;               // 0 when no answer came
    std::string Content;               // the body, for error statuses too
    bool Canceled = false;             // the caller's token was cancelled before the answer
    engine::HttpFailure Failure = engine::HttpFailure::None;
    std::string Reason;  // why it failed, for diagnostics
    std::string RequestUri;

    // The server's whole answer came (with any status); false for network failures, bodies cut
    // off for size and cancellations.
    bool Received() const {
        return !Canceled &&
               (Failure == engine::HttpFailure::None || Failure == engine::HttpFailure::Status);
    }
};

// Cancels requests from the outside. A default token never cancels. Main thread only.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }
    bool CanBeCanceled() const { return m_state != nullptr; }
    bool IsCancellationRequested() const { return m_state && m_state->canceled; }
    // Runs fn when cancellation is asked (at once when it already was). No-op for None.
    void Register(std::function<void()> fn) const;

private:
    friend class CancellationTokenSource;
    struct State {
        bool canceled = false;
        std::vector<std::function<void()>> onCancel;
    };
    explicit CancellationToken(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : m_state(std::make_shared<CancellationToken::State>()) {}
    CancellationToken Token() const { return CancellationToken(m_state); }
    // Requests that were given the token and have not called back yet call back as cancelled
    // during the next frame; their late answers are dropped.
    void Cancel();
    bool IsCancellationRequested() const { return m_state->canceled; }

private:
    std::shared_ptr<CancellationToken::State> m_state;
};

class IHttp {
public:
    using ResponseCallback = std::function<void(const HttpResponseMessage&)>;
    // The body of a 2xx answer; nullopt when the request failed in any way, with the response
    // telling why (an error status keeps its body there).
    using StringCallback =
        std::function<void(const std::optional<std::string>& body, const HttpResponseMessage&)>;

    virtual ~IHttp() = default;

    virtual HttpRequestHeaders& DefaultRequestHeaders() = 0;
    virtual void GetAsync(const std::string& uri, ResponseCallback done) = 0;
    virtual void GetStringAsync(const std::string& uri, StringCallback done) = 0;
    virtual void PostAsync(const std::string& uri, FormUrlEncodedContent content,
                           ResponseCallback done) = 0;
    virtual void PostAsync(const std::string& uri, FormUrlEncodedContent content,
                           CancellationToken cancellationToken, ResponseCallback done) = 0;
    virtual void SendAsync(
        HttpRequestMessage request, ResponseCallback done,
        HttpCompletionOption completionOption = HttpCompletionOption::ResponseContentRead,
        CancellationToken cancellationToken = CancellationToken::None()) = 0;
};

}  // namespace Platform
