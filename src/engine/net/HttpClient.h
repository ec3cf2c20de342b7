#pragma once
// HTTP requests over libcurl's multi interface on one worker thread. Every answer is delivered on
// the main thread through the engine's main-thread queue, so it arrives during a later frame,
// never inside the call that asked; the game itself stays single-threaded.
//
// Main thread only. The worker starts with the first request of a running engine and is joined
// when that engine shuts down; answers still owed to it are dropped (their callbacks never run).
// With RunSettings::offline set, no request leaves the process: each one fails with
// HttpFailure::Offline on a later frame.
//
// Each delivered answer writes the trace line {"kind":"request","url":…,"ok":…,"status":…}.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpFailure {
    None,            // ok
    Offline,         // the run reports the network as unreachable; nothing was sent
    InvalidRequest,  // the URL is empty, not http(s) or malformed, or a header has a line break
    Connect,         // host not resolved, connection refused or unreachable
    Timeout,         // the whole transfer took longer than the request's time-out
    Status,          // an answer came with a status outside 200..299 (body kept)
    TooLarge,        // the body exceeded HttpClient::kMaxBodyBytes
    Network,         // any other transfer failure
};

// "none", "offline", "invalid request", "connect", "timeout", "status", "too large", "network".
std::string_view HttpFailureName(HttpFailure failure);

// Name-value pairs in order; values are raw text (escaped when sent).
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    // Post: sent as application/x-www-form-urlencoded, each name and value escaped.
    HttpFields form;
    // Extra headers. No Accept header is sent unless one is given here.
    HttpFields headers;
    // Whole transfer, connecting included. Zero or less means the default.
    std::chrono::milliseconds timeout{10000};
};

struct HttpResponse {
    bool ok = false;  // finished with a 2xx status
    HttpFailure failure = HttpFailure::None;
    long status = 0;     // the HTTP status; 0 when no answer came
    std::string reason;  // why it failed, for diagnostics; empty when ok
    std::string body;    // the answer's body, for error statuses too
    std::string url;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr std::size_t kMaxBodyBytes = std::size_t{16} << 20;

    // The client of the process.
    static HttpClient& Instance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET; `done` gets the body as text.
    void Get(std::string url, Callback done, std::chrono::milliseconds timeout = kDefaultTimeout);
    // POST with a form-encoded body.
    void PostForm(std::string url, HttpFields form, Callback done,
                  std::chrono::milliseconds timeout = kDefaultTimeout);
    // Any request. Needs a running engine; without one the request is reported and dropped.
    void Send(HttpRequest request, Callback done);

    // Requests whose callback has not run yet.
    std::size_t Pending() const;
    // Blocks until every request sent so far has its answer queued for the main thread (they run
    // at the start of the next frame), or until `timeout`; true when nothing is left in flight.
    // For tests and tools.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
