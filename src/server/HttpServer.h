#pragma once
// An event-driven HTTP/1.1 server (Boost.Beast over Asio) for programs that hold many kept-alive
// clients: a few runner threads serve every connection, so an idle client costs a socket and a
// little memory, never a thread. Knows nothing about what it serves.
//
// Use:
//   httpserver::Options opts;            // limits, time-outs, threads (defaults below)
//   httpserver::Server server(opts);
//   server.Route("GET", "/api/v1/thing", [](const Request& req) { return Response::Json(200, j);
//   }); server.Route("POST", "/api/v1/form", handler, {.body = BodyKind::Form});
//   server.Route("GET", "/events/*", streamHandler);     // "*" at the end: a prefix route
//   int port = server.Bind("127.0.0.1", 0);              // listening from here on; -1 on failure
//   server.StopOnSignals();                              // SIGINT/SIGTERM drain the server
//   server.Run();                                        // returns once drained
//
// Contracts:
// - Handlers run on one of the runner threads and may block briefly (a database round trip);
//   requests of one connection are answered in order, those of different connections in
//   parallel, up to `Options::threads` at a time. A handler that throws answers 500.
// - Bodies: every request body is limited to `Options::maxBodyBytes` (or the route's own
//   limit) and refused with 413 beyond it, before the handler runs. A route that declares
//   BodyKind::Form or BodyKind::Json gets the parsed body in Request::form / Request::json;
//   a body of another media type is refused with 415, a malformed one with 400. Refusals the
//   server makes itself (400, 404, 405, 413, 415, 431, 500) go through
//   `Options::errorBody`, by default JSON {"error": "..."}; a refused request never reaches
//   a handler, so it changes nothing.
// - Connections are kept alive unless the client asks otherwise; one idle longer than
//   `idleTimeout` is closed, a request that takes longer than `requestTimeout` to arrive is
//   dropped without reaching its handler.
// - Stop (or SIGINT/SIGTERM after StopOnSignals) drains: the listening socket closes at once
//   (connections already waiting in its queue are taken first), idle connections are closed
//   with a reset once idle for `drainIdleGrace` (a request that comes meanwhile is answered
//   with "Connection: close"), requests already being read or answered are finished (their
//   connections then close), event streams are ended; Run returns when nothing is left. After
//   `drainTimeout` the connections still open are closed; a handler still running is waited
//   for (so handlers must not block for long).
// - Answers that wait for something (a grouped database commit): a handler returns
//   Response::Later(start); the server calls start with a callback that takes the answer, to be
//   called once, from any thread. Meanwhile the connection waits without holding a runner
//   thread, and the request counts as in flight for the drain.
// - Event streams (text/event-stream): a handler returns Response::Stream(onOpen); the server
//   sends the headers and calls onOpen with an EventStream the program keeps and pushes to from
//   any thread until it or the client closes it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httpserver {

struct Request {
    std::string method;  // as sent, e.g. "GET"
    std::string target;  // the request target as sent: path and query
    std::string path;    // the target up to '?', not decoded
    std::string query;   // after '?', without it; empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;  // the peer's IP address (see Options::trustForwardedFor)
    int remotePort = 0;

    // BodyKind::Form routes: the decoded fields. BodyKind::Json routes: the parsed document.
    std::map<std::string, std::string> form;
    nlohmann::json json;

    // The value of the first header of this name (case-insensitive); empty when absent.
    std::string Header(std::string_view name) const;
    // The query's decoded fields; nullopt when it is malformed.
    std::optional<std::map<std::string, std::string>> QueryFields() const;
};

class EventStream;

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is set here
    std::string body;
    // Set: the answer is an event stream (status 200); see the header comment.
    std::function<void(std::shared_ptr<EventStream>)> onStreamOpen;
    // Set: the answer comes later, through the callback start is given; see the header comment.
    using Answer = std::function<void(Response)>;
    std::function<void(Answer)> onLater;

    // The body is dumped with invalid UTF-8 replaced, so stored bytes never abort an answer.
    static Response Json(int status, const nlohmann::json& body);
    static Response Json(int status, const nlohmann::ordered_json& body);
    static Response Text(int status, std::string body, std::string contentType = "text/plain");
    static Response Stream(std::function<void(std::shared_ptr<EventStream>)> onOpen);
    static Response Later(std::function<void(Answer)> start);
    Response& Header(std::string name, std::string value);
};

// One open text/event-stream answer. Thread-safe: Send and Close may be called from any thread,
// also after the client went away (then they do nothing and return false).
class EventStream {
public:
    virtual ~EventStream() = default;
    // Queues one event; `data` may hold newlines (each becomes a "data:" line). False when the
    // stream is closed or the client reads too slowly (more than Options::maxStreamQueueBytes
    // waiting), which closes it.
    virtual bool Send(std::string_view event, std::string_view data, std::string_view id = {}) = 0;
    // Ends the stream after what is queued has been written.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Called once, on a runner thread, when the stream ends for any reason (client gone, Close,
    // drain). A callback set after the end is called at once.
    virtual void OnClose(std::function<void()> callback) = 0;
};

enum class BodyKind {
    Any,   // the raw body, any media type
    Form,  // application/x-www-form-urlencoded (an empty body of any type is an empty form)
    Json,  // application/json
};

struct RouteOptions {
    BodyKind body = BodyKind::Any;
    std::size_t maxBodyBytes = 0;  // 0: Options::maxBodyBytes
};

struct Options {
    int threads = 0;                     // runner threads; 0: the machine's cores, at least 2
    std::size_t maxBodyBytes = 1 << 20;  // larger bodies are refused with 413
    std::size_t maxHeaderBytes = 16384;  // request line and headers; beyond: 431
    std::chrono::milliseconds idleTimeout{60000};      // between requests of a connection
    std::chrono::milliseconds requestTimeout{30000};   // from its first byte to its last
    std::chrono::milliseconds writeTimeout{30000};     // an answer (or an event) to be taken
    std::chrono::milliseconds drainTimeout{10000};     // Stop's wait for requests in flight
    std::chrono::milliseconds drainIdleGrace{500};     // an idle connection's wait in the drain
    std::chrono::milliseconds streamHeartbeat{15000};  // a comment line keeps proxies open
    std::size_t maxStreamQueueBytes = 1 << 20;         // per event stream
    int backlog = 4096;                                // listen queue
    // Loopback peers only: take the client's address from X-Real-IP / X-Forwarded-For, as a
    // reverse proxy on the same machine passes it.
    bool trustForwardedFor = false;
    // The body of the server's own refusals.
    std::function<Response(int status, const std::string& message)> errorBody;
    // Diagnostics (handler exceptions, accept failures); default: stderr.
    std::function<void(const std::string&)> log;
};

// The runner threads a server given Options::threads = requested serves on.
int RunnerThreads(int requested);

using Handler = std::function<Response(const Request&)>;

class Server {
public:
    explicit Server(Options options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Before Bind. A path ending in "*" matches every path that starts with what precedes it;
    // exact paths win over prefixes, longer prefixes over shorter. A path matched with another
    // method answers 405 with Allow; no match answers 404.
    void Route(std::string method, std::string path, Handler handler, RouteOptions options = {});

    // Binds and listens (IPv4 or IPv6 literal, or "localhost"); port 0 takes a free one.
    // Connections made from here on wait in the listen queue until Run. The port, or -1.
    int Bind(const std::string& host, int port);
    // SIGINT and SIGTERM start the drain (the process's handlers for them are replaced).
    void StopOnSignals();
    // Serves on `threads` runners (this one among them) until drained. False when not bound.
    bool Run();
    // Any thread, also before Run or from a handler: starts the drain.
    void Stop();

    const Options& Settings() const;

    struct Impl;  // shared with the connections, which may outlive a Run

private:
    std::shared_ptr<Impl> m_impl;
};

// "name=value&name2=value2" with '+' for a space and "%XX" escapes: the fields, or nullopt with
// a reason when an escape is malformed or a name is given twice (it would be ambiguous which
// value counts).
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body,
                                                            std::string* error = nullptr);

// Every connection holds a descriptor: raises the process's soft open-file limit (often 1024)
// to its hard limit. Run does this itself.
void RaiseOpenFileLimit();

}  // namespace httpserver
