/*
 * Serves HTTP/1 over Asio and Beast, with routing, deferred answers and server-sent event streams.
 * The accept loop hands each socket to a Session, which reads a header, finds the route, reads the
 * body, runs the handler and writes the answer, then reads again or closes. Each session works on
 * its own strand, while the acceptor, signals and drain timers share the server's strand; threads
 * meet at the session registry's mutex and a few atomics. Routes are looked up without a lock, so
 * they must be registered before Run. Run returns once a drain has left the io_context without
 * work.
 */
#include "server/HttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace httpserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "application/json; charset=utf-8" → "application/json".
std::string MediaType(std::string_view contentType) {
    // Without a semicolon find gives npos, and substr then takes the whole text.
    std::string type = Lower(contentType.substr(0, contentType.find(';')));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    type.erase(type.begin(), std::find_if(type.begin(), type.end(), notSpace));
    // The reverse search stops at the last non-space character, and base() turns it into the
    // position just after it, where the erase begins. A blank value has been emptied by the line
    // before.
    type.erase(std::find_if(type.rbegin(), type.rend(), notSpace).base(), type.end());
    return type;
}

// Keeps a value within one line of a header or event, so that it cannot begin another field:
// "a\r\nb" becomes "ab".
std::string StripLineBreaks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// Stands in when the options carry no errorBody, giving {"error": "..."} as JSON.
Response DefaultErrorBody(int status, const std::string& message) {
    return Response::Json(status, nlohmann::json{{"error", message}});
}

struct RouteEntry {
    Handler handler;
    RouteOptions options;
};

// The methods registered for one path.
using MethodTable = std::map<std::string, RouteEntry>;

}  // namespace

Response Response::Json(int status, const nlohmann::json& body) {
    // The replace handler puts U+FFFD where a string holds invalid UTF-8; the default handler
    // would throw from dump.
    return Text(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                "application/json");
}

// Same as above for ordered_json, whose objects keep the order in which their keys were inserted.
Response Response::Json(int status, const nlohmann::ordered_json& body) {
    return Text(status, body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                "application/json");
}

Response Response::Text(int status, std::string body, std::string contentType) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

// Only stores the starter. Dispatch sees onLater set and calls it through AnswerLater, so the
// status and body of this object are not sent.
Response Response::Later(std::function<void(Answer)> start) {
    Response r;
    r.onLater = std::move(start);
    return r;
}

// OpenStream sends a fixed 200 status line and the headers added here; this object's status and
// body play no part.
Response Response::Stream(std::function<void(std::shared_ptr<EventStream>)> onOpen) {
    Response r;
    r.onStreamOpen = std::move(onOpen);
    return r;
}

// Appends rather than replaces, so a name given twice is sent twice. The returned reference allows
// chaining.
Response& Response::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Declared ahead because Impl refers to sessions by pointer, while Session's inline methods need
// Impl's full definition.
class Session;

// State shared by the Server object, the sessions and the pending handlers, each holding it by
// shared_ptr. Members are initialised in the order declared, so options must stay before io, and
// io before the strand, acceptor and timers built on it.
struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
    explicit Impl(Options o)
        : options(std::move(o)),
          io(std::max(1, options.threads)),
          strand(asio::make_strand(io)),
          acceptor(strand),
          signals(strand),
          drainTimer(strand),
          retryTimer(strand) {
        // Both callbacks are filled in here so that the rest of the code can call them without
        // testing for an empty function.
        if (!options.errorBody) options.errorBody = DefaultErrorBody;
        if (!options.log)
            options.log = [](const std::string& line) {
                std::fprintf(stderr, "%s\n", line.c_str());
            };
    }

    Response Error(int status, const std::string& message) const {
        Response r = options.errorBody(status, message);
        // Set after the callback ran, so a custom errorBody shapes the body and headers but cannot
        // change the status the caller chose.
        r.status = status;
        return r;
    }

    // The route for a path and method; nullptr with the status and Allow list otherwise.
    const RouteEntry* Find(const std::string& path, const std::string& method, int* status,
                           std::string* allow) const {
        const MethodTable* table = nullptr;
        if (auto it = exact.find(path); it != exact.end()) {
            table = &it->second;
        } else {
            for (const auto& [prefix, methods] : prefixes)
                if (path.compare(0, prefix.size(), prefix) == 0) {
                    table = &methods;
                    break;
                }
        }
        if (!table) {
            *status = 404;
            return nullptr;
        }
        if (auto it = table->find(method); it != table->end()) return &it->second;
        *status = 405;
        // The table is a std::map, so the list comes out sorted: with POST and GET registered,
        // allow grows from "GET" to "GET, POST". The caller must pass it in empty.
        for (const auto& [m, entry] : *table) *allow += (allow->empty() ? "" : ", ") + m;
        return nullptr;
    }

    void Accept();
    void BeginDrain();
    void Register(const std::shared_ptr<Session>& s);
    void Unregister(Session* s);

    Options options;
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> strand;  // the acceptor, signals and timers
    tcp::acceptor acceptor;
    asio::signal_set signals;
    asio::steady_timer drainTimer;
    asio::steady_timer retryTimer;
    std::map<std::string, MethodTable> exact;
    std::vector<std::pair<std::string, MethodTable>> prefixes;  // longest first
    // Set once by BeginDrain or the destructor and never cleared. It is atomic because sessions
    // read it from their own strands.
    std::atomic<bool> draining{false};
    // Set by a successful Bind; Run refuses to start without it.
    bool bound = false;

    // Guards the map below, which is touched from the server's strand and from session destructors
    // on whichever thread drops the last reference.
    std::mutex sessionsMutex;
    // Weak pointers, so the registry does not keep a connection alive; its pending handlers do.
    // The raw pointer is the key because the destructor can no longer obtain a shared_ptr to
    // itself.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
};

namespace {

// A text/event-stream answer; the session's strand does all the writing.
class SseStream;

}  // namespace

// One client connection: reads requests one after another, answers each, and may turn into an
// event stream. Everything it does runs on its own strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<Server::Impl> server, tcp::socket socket)
        : m_server(std::move(server)),
          m_stream(std::move(socket)),
          m_heartbeat(m_stream.get_executor()) {
        // If the peer has already gone, the error leaves the address empty, the port 0 and the
        // loopback flag false; the first read then finds out.
        beast::error_code ec;
        auto peer = m_stream.socket().remote_endpoint(ec);
        if (!ec) {
            auto address = peer.address();
            // On a dual-stack socket an IPv4 client appears as a mapped IPv6 address. Unwrapping
            // it gives handlers the plain IPv4 text and lets is_loopback recognise a local IPv4
            // peer.
            if (address.is_v6() && address.to_v6().is_v4_mapped())
                address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
            m_peer = address.to_string();
            m_peerPort = peer.port();
            m_peerLoopback = address.is_loopback();
        }
        // Turns off Nagle's algorithm, so small answers and events are not held back waiting for
        // an acknowledgement.
        m_stream.socket().set_option(tcp::no_delay(true), ec);
    }
    ~Session() { m_server->Unregister(this); }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object. The caller runs on the server's strand, so the first read is dispatched to the
    // session's own.
    void Start() {
        m_server->Register(shared_from_this());
        asio::dispatch(m_stream.get_executor(),
                       [self = shared_from_this()] { self->ReadHeader(); });
    }

    // Posted by the drain: idle connections close after a short grace, busy ones after their
    // answer.
    void Drain() {
        asio::post(m_stream.get_executor(), [self = shared_from_this()] {
            // Buffered bytes mean that a request has begun to arrive, so no grace timer is started
            // for it here. A Busy session needs nothing: Dispatch and AnswerLater look at the
            // draining flag when they write.
            if (self->m_state == State::Idle && self->m_buffer.size() == 0) self->ResetWhenIdle();
            if (self->m_state == State::Streaming) self->EndStream(false);
        });
    }
    // The drain's last resort once drainTimeout has run out; it closes the connection even in the
    // middle of a request or answer.
    void Abort() {
        asio::post(m_stream.get_executor(), [self = shared_from_this()] { self->Close(); });
    }

    // Stream side, called on the strand.
    void QueueEvent(std::string text);
    void EndStream(bool flushFirst);
    void AddCloseCallback(std::function<void()> cb);
    // Reads an atomic, because SseStream asks from any thread.
    bool StreamOpen() const { return m_streamOpen.load(); }
    auto Executor() { return m_stream.get_executor(); }

private:
    // Idle waits for a header, Busy covers a request or refusal being answered, and Closing is
    // final. The drain timer acts only on Idle, and Close hands Streaming over to EndStream.
    enum class State { Idle, Busy, Streaming, Closing };

    void ReadHeader() {
        // A Beast parser handles one message, so each request gets a new one. The buffer is kept,
        // since it may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_server->options.maxHeaderBytes));
        // Beast checks Content-Length against this limit while parsing the header, when the route
        // and its own limit are still unknown. OnHeader sets the real one.
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        m_state = State::Idle;
        // Covers a connection whose last answer promised keep-alive just before the drain began,
        // and one accepted during the drain.
        if (m_server->draining && m_buffer.size() == 0) ResetWhenIdle();
        // One deadline spans both the wait for a request and the arrival of its whole header.
        m_stream.expires_after(m_server->options.idleTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
    }

    // True when nobody is left to answer: the client closed before or within a message, or the
    // error is not from Beast's HTTP category, as with socket errors and timeouts. What remains
    // are parse errors, which get a 400.
    static bool ClientGone(const beast::error_code& ec) {
        return ec == http::error::end_of_stream || ec == http::error::partial_message ||
               ec.category() != beast::error_code(http::error::end_of_stream).category();
    }

    void OnHeader(beast::error_code ec, std::size_t) {
        if (ec == http::error::header_limit)
            return Refuse(431, "the request's headers are too large");
        if (ec && ClientGone(ec)) return Close();
        if (ec) return Refuse(400, "malformed request: " + ec.message());
        // From here the grace timer of a drain finds the session not Idle and leaves it alone.
        m_state = State::Busy;
        const auto& header = m_parser->get();
        m_method = std::string(header.method_string());
        std::string_view target(header.target().data(), header.target().size());
        m_path = std::string(target.substr(0, target.find('?')));
        int status = 0;
        m_allow.clear();
        // Looked up before the body is read, so that the route's size limit can apply. On a miss
        // the body is still read, under the server's limit, and Answer refuses afterwards; the
        // connection can then be kept.
        m_route = m_server->Find(m_path, m_method, &status, &m_allow);
        m_missStatus = status;
        std::size_t limit = m_server->options.maxBodyBytes;
        // A route's nonzero limit replaces the server's, whether larger or smaller. With 1000 for
        // the server and 5000 for the route, a Content-Length of 3000 passes.
        if (m_route && m_route->options.maxBodyBytes) limit = m_route->options.maxBodyBytes;
        // Refuses before any of the body is awaited. A chunked body announces no length, so it is
        // caught by body_limit during the read and ends up in OnBody.
        if (auto length = m_parser->content_length(); length && *length > limit)
            return Refuse(413,
                          "the request body is larger than " + std::to_string(limit) + " bytes");
        m_parser->body_limit(limit);
        if (m_parser->is_done()) return Dispatch();
        // Such a client holds its body back until told to go on. This comes after the size check,
        // so an oversized request gets its 413 instead of an invitation. The lambda holds cont
        // because async_write only refers to the message.
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                           header.version());
            m_stream.expires_after(m_server->options.writeTimeout);
            http::async_write(m_stream, *cont,
                              [self = shared_from_this(), cont](beast::error_code ec, std::size_t) {
                                  if (ec) return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        // Bounds the whole body, not each read. When it expires the error counts as ClientGone, so
        // the connection closes without an answer.
        m_stream.expires_after(m_server->options.requestTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code ec, std::size_t) {
        if (ec == http::error::body_limit)
            return Refuse(413, "the request body is larger than the limit");
        if (ec && ClientGone(ec)) return Close();
        if (ec) return Refuse(400, "malformed request body: " + ec.message());
        Dispatch();
    }

    Request MakeRequest() {
        auto& msg = m_parser->get();
        Request r;
        r.method = m_method;
        r.target = std::string(msg.target());
        r.path = m_path;
        // For "/a?x=1&y=2" the path is "/a" and the query "x=1&y=2"; neither is percent-decoded
        // here.
        if (auto q = r.target.find('?'); q != std::string::npos) r.query = r.target.substr(q + 1);
        for (const auto& field : msg)
            r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        // Moved rather than copied, so the parser's message has no usable body after this;
        // Dispatch reads only its version and keep-alive flag.
        r.body = std::move(msg.body());
        r.remoteAddress = m_peer;
        r.remotePort = m_peerPort;
        // Forwarding headers count only if the option is on and the direct peer is on this
        // machine, as a local reverse proxy is. Other clients could write whatever they like in
        // them.
        if (m_server->options.trustForwardedFor && m_peerLoopback) {
            std::string real = r.Header("X-Real-IP");
            if (real.empty()) {
                std::string chain = r.Header("X-Forwarded-For");
                // Proxies append to this header, so the last entry comes from the nearest one: "a,
                // b, c" yields " c", and the erase below removes the space. Without a comma the
                // whole value is taken.
                real =
                    chain.substr(chain.rfind(',') == std::string::npos ? 0 : chain.rfind(',') + 1);
            }
            real.erase(std::remove_if(real.begin(), real.end(),
                                      [](unsigned char c) { return std::isspace(c); }),
                       real.end());
            beast::error_code ec;
            if (!real.empty()) {
                // Text that is not an IP address leaves the peer's own address in place. The port
                // stays the direct peer's in either case.
                auto address = asio::ip::make_address(real, ec);
                if (!ec) r.remoteAddress = address.to_string();
            }
        }
        return r;
    }

    // The route's answer, or the refusal of a request that can't reach it.
    Response Answer(Request& req) {
        // Checks run from cheap to costly, and the handler sees only a request whose body matches
        // what the route declared. The results of parsing go into req.form or req.json.
        if (!m_route) {
            if (m_missStatus == 405) {
                Response r =
                    m_server->Error(405, req.method + " is not allowed here; use " + m_allow);
                r.Header("Allow", m_allow);
                return r;
            }
            return m_server->Error(404, "unknown path " + req.path);
        }
        const RouteOptions& ro = m_route->options;
        if (ro.body == BodyKind::Form) {
            std::string type = MediaType(req.Header("Content-Type"));
            // An empty form needs no Content-Type. The JSON branch below makes no such exception:
            // an empty body fails there with 415 or 400.
            if (!req.body.empty() && type != "application/x-www-form-urlencoded")
                return m_server->Error(415, "the body must be application/x-www-form-urlencoded");
            std::string problem;
            auto fields = ParseForm(req.body, &problem);
            if (!fields) return m_server->Error(400, problem);
            req.form = std::move(*fields);
        } else if (ro.body == BodyKind::Json) {
            std::string type = MediaType(req.Header("Content-Type"));
            // Accepts suffixed types such as "application/problem+json". The size test keeps the
            // subtraction from wrapping on short types and rejects a bare "+json".
            bool json = type == "application/json" ||
                        (type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0);
            if (!json) return m_server->Error(415, "the body must be application/json");
            // The false argument makes parse return a discarded value on bad input instead of
            // throwing.
            req.json = nlohmann::json::parse(req.body, nullptr, false);
            if (req.json.is_discarded()) return m_server->Error(400, "the body is not valid JSON");
        }
        // An exception must not escape into io.run, where it would end the runner thread. Its text
        // goes to the log, and the client gets only a general message.
        try {
            return m_route->handler(req);
        } catch (const std::exception& e) {
            m_server->options.log(req.method + " " + req.path + ": " + e.what());
        } catch (...) {
            m_server->options.log(req.method + " " + req.path + ": unknown exception");
        }
        return m_server->Error(500, "internal failure");
    }

    // Runs the handler on the session's strand, so a handler that blocks occupies one of the
    // runner threads meanwhile.
    void Dispatch() {
        Request req = MakeRequest();
        bool keepAlive = m_parser->get().keep_alive();
        unsigned version = m_parser->get().version();
        Response res = Answer(req);
        // A response with both callbacks set is treated as a stream, since this is tested first.
        if (res.onStreamOpen) return OpenStream(std::move(res));
        if (res.onLater) return AnswerLater(res.onLater, req, version, keepAlive);
        // The flag is read after the handler, so a drain that began while it ran still turns the
        // answer into a closing one.
        Write(std::move(res), version, keepAlive && !m_server->draining);
    }

    void AnswerLater(const std::function<void(Response::Answer)>& start, const Request& req,
                     unsigned version, bool keepAlive) {
        // Until the answer comes, the session is kept and Run keeps serving (the guard) even
        // with nothing else to do; the first answer lets both go, so copies of the callback that
        // the program keeps pin nothing.
        using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
        struct Waiting {
            std::mutex mutex;
            std::shared_ptr<Session> session;
            std::shared_ptr<Guard> guard;
        };
        auto waiting = std::make_shared<Waiting>();
        waiting->session = shared_from_this();
        waiting->guard = std::make_shared<Guard>(m_server->io.get_executor());
        // May be called from any thread and more than once. The first call moves the session out
        // under the lock; later ones find a null pointer and return.
        auto answer = [waiting, version, keepAlive](Response res) {
            std::shared_ptr<Session> self;
            std::shared_ptr<Guard> guard;
            {
                std::lock_guard lock(waiting->mutex);
                self = std::move(waiting->session);
                guard = std::move(waiting->guard);
            }
            if (!self) return;  // answered already
            // Posted because only the session's strand may touch its stream. The guard is released
            // after Write has started, as the pending write then keeps the io_context busy.
            asio::post(self->m_stream.get_executor(), [self, guard, res = std::move(res), version,
                                                       keepAlive]() mutable {
                self->Write(std::move(res), version, keepAlive && !self->m_server->draining);
                guard->reset();
            });
        };
        // start may answer before it returns, or answer and then throw. In that second case the
        // 500 below is dropped, because the session has already been taken.
        try {
            start(answer);
            return;
        } catch (const std::exception& e) {
            m_server->options.log(req.method + " " + req.path + ": " + e.what());
        } catch (...) {
            m_server->options.log(req.method + " " + req.path + ": unknown exception");
        }
        answer(m_server->Error(500, "internal failure"));
    }

    void Refuse(int status, const std::string& message) {
        // If the header never parsed completely its version is unknown, and 11 (HTTP/1.1) is used.
        unsigned version = m_parser && m_parser->is_header_done() ? m_parser->get().version() : 11;
        // A failed header arrives here still Idle; without this a drain timer could reset the
        // connection while the refusal is being written.
        m_state = State::Busy;
        // Never kept alive: unread bytes of the refused request may follow, and would be parsed as
        // the next one.
        Write(m_server->Error(status, message), version, false);
    }

    void Write(Response res, unsigned version, bool keepAlive) {
        // Shared with the completion handler, since the serializer only refers to the message and
        // it must outlive the write.
        auto msg = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(res.status), version);
        // insert keeps earlier fields of the same name, so repeated headers such as Set-Cookie all
        // go out.
        for (auto& [name, value] : res.headers) msg->insert(name, value);
        msg->body() = std::move(res.body);
        msg->keep_alive(keepAlive);
        // Derives Content-Length from the body, so it must follow the body's assignment.
        msg->prepare_payload();
        m_stream.expires_after(m_server->options.writeTimeout);
        http::async_write(
            m_stream, *msg,
            [self = shared_from_this(), msg, keepAlive](beast::error_code ec, std::size_t) {
                if (ec) return self->Close();
                // An answer that promised to keep the connection stays a kept
                // one even when the drain began meanwhile: the client (a proxy's
                // pool) may already be sending on it, so it gets the idle grace.
                if (keepAlive) return self->ReadHeader();
                self->Linger();
            });
    }

    // Ends a connection gently: stop sending, then read and drop what the client still sends
    // for a moment, so it sees the answer rather than a reset for its unread bytes.
    void Linger() {
        m_state = State::Closing;
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Set once and not renewed by DiscardSome, so two seconds bound the whole lingering
        // however steadily the client sends.
        m_stream.expires_after(std::chrono::seconds(2));
        DiscardSome();
    }
    void DiscardSome() {
        m_discard.resize(16384);
        m_stream.async_read_some(asio::buffer(m_discard),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     self->m_discarded += n;
                                     // The cap is 1 MiB, or 1048576 bytes: 64 full reads of 16384
                                     // reach it exactly, and the next byte closes the connection.
                                     if (ec || self->m_discarded > (1u << 20)) return self->Close();
                                     self->DiscardSome();
                                 });
    }

    void Close() {
        // A stream has close callbacks to run, and EndStream sees to them.
        if (m_state == State::Streaming) return EndStream(false);
        m_state = State::Closing;
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        // Reads and writes still pending complete with an error and may call Close again, which
        // changes nothing more.
        m_stream.close();
    }

    // Draining: a connection idle now may still be about to carry a request (a reverse proxy
    // keeps a pool of them and cannot know we stop), so it is given `drainIdleGrace` for one;
    // a request that comes is answered with "Connection: close", which the proxy heeds.
    void ResetWhenIdle() {
        // Borrows the heartbeat timer, which an idle connection does not need. Setting a new
        // expiry cancels an earlier wait, so Beat can take the timer over if a stream opens.
        m_heartbeat.expires_after(m_server->options.drainIdleGrace);
        m_heartbeat.async_wait([self = shared_from_this()](beast::error_code ec) {
            // The state is tested again because a request may have arrived during the grace.
            if (!ec && self->m_state == State::Idle) self->Reset();
        });
    }

    // An idle connection closed with a reset rather than an orderly end: a reverse proxy that
    // picks it from its pool the same moment sees the socket's error before it sends (nginx
    // looks, and then tries another server), where after an orderly end it would send the
    // request into the closing connection and answer 502. Nothing of ours is unsent.
    void Reset() {
        beast::error_code ec;
        // Lingering for zero seconds makes the close send a reset instead of a normal end.
        m_stream.socket().set_option(asio::socket_base::linger(true, 0), ec);
        m_state = State::Closing;
        m_stream.close();
    }

    void OpenStream(Response res);
    void WriteNext();
    void WatchClient();
    void Beat();

    std::shared_ptr<Server::Impl> m_server;
    beast::tcp_stream m_stream;
    // Outlives the single request: bytes read beyond one message belong to the next.
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    State m_state = State::Idle;
    std::string m_peer;
    int m_peerPort = 0;
    bool m_peerLoopback = false;
    std::string m_method, m_path, m_allow;
    // Points into the server's route tables, and is null on a miss; m_missStatus and m_allow then
    // say how to refuse.
    const RouteEntry* m_route = nullptr;
    int m_missStatus = 0;
    // Receives bytes nobody looks at, for DiscardSome after an answer and for WatchClient during a
    // stream.
    std::vector<char> m_discard;
    std::size_t m_discarded = 0;

    // Event stream.
    asio::steady_timer m_heartbeat;
    // The front is the text being written. A deque fits because push_back leaves references to
    // existing elements valid, and the write in progress depends on that.
    std::deque<std::string> m_queue;
    // Includes the text being written, not only those waiting behind it.
    std::size_t m_queuedBytes = 0;
    // Ensures a single write at a time, as overlapping async_write calls on one socket could mix
    // their bytes.
    bool m_writing = false;
    bool m_closeWhenFlushed = false;
    // Atomic for reads from other threads; the other stream fields belong to the strand.
    std::atomic<bool> m_streamOpen{false};
    std::vector<std::function<void()>> m_onClose;
    bool m_streamEnded = false;
};

namespace {

// The program's handle on a stream, usable from any thread: it formats text itself and posts the
// rest to the session's strand. The weak pointer means that keeping the handle does not keep the
// connection.
class SseStream : public EventStream {
public:
    explicit SseStream(std::shared_ptr<Session> session) : m_session(session) {}

    bool Send(std::string_view event, std::string_view data, std::string_view id) override {
        auto s = m_session.lock();
        // False tells the program that the stream is gone. True means only that the event was
        // handed on for queueing, not that the client received it.
        if (!s || !s->StreamOpen()) return false;
        std::string text;
        if (!event.empty()) text += "event: " + StripLineBreaks(event) + "\n";
        if (!id.empty()) text += "id: " + StripLineBreaks(id) + "\n";
        std::size_t pos = 0;
        // Each line of data needs its own "data: " prefix: "a\nb" gives "data: a\ndata: b\n". The
        // loop runs at least once, so empty data still yields one data line, and a trailing
        // newline adds an empty one. Without a further newline pos becomes size + 1, which ends
        // the loop.
        do {
            std::size_t nl = data.find('\n', pos);
            std::string_view line = data.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
            // Lets "\r\n" endings count as plain line ends.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            text += "data: ";
            text += line;
            text += "\n";
            pos = nl == std::string_view::npos ? data.size() + 1 : nl + 1;
        } while (pos <= data.size());
        // The blank line tells the client that the event is complete.
        text += "\n";
        asio::post(s->Executor(),
                   [s, text = std::move(text)]() mutable { s->QueueEvent(std::move(text)); });
        return true;
    }
    void Close() override {
        // Asks for a flush, so events already queued on the strand go out before the connection
        // closes.
        if (auto s = m_session.lock()) asio::post(s->Executor(), [s] { s->EndStream(true); });
    }
    bool IsOpen() const override {
        auto s = m_session.lock();
        return s && s->StreamOpen();
    }
    void OnClose(std::function<void()> callback) override {
        auto s = m_session.lock();
        // With the session gone the callback runs at once on the caller's thread; otherwise it
        // runs on the session's strand.
        if (!s) return callback();
        asio::post(s->Executor(),
                   [s, cb = std::move(callback)]() mutable { s->AddCloseCallback(std::move(cb)); });
    }

private:
    std::weak_ptr<Session> m_session;
};

}  // namespace

void Session::OpenStream(Response res) {
    m_state = State::Streaming;
    m_streamOpen = true;
    // A stream has no natural end, so the request's deadline is lifted. Later reads and writes use
    // the socket directly, outside tcp_stream's timeouts.
    m_stream.expires_never();
    // The body runs until the connection closes, so no length and no keep-alive; nginx and
    // other proxies are told not to buffer it.
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
        "Cache-Control: no-cache\r\nX-Accel-Buffering: no\r\nConnection: close\r\n";
    // This head is assembled by hand, so line breaks are removed to keep each header on its own
    // line.
    for (auto& [name, value] : res.headers)
        head += StripLineBreaks(name) + ": " + StripLineBreaks(value) + "\r\n";
    head += "\r\n";
    // The head takes the same queue as the events and enters it first, ahead of what onStreamOpen
    // sends below.
    QueueEvent(std::move(head));
    WatchClient();
    Beat();
    auto stream = std::make_shared<SseStream>(shared_from_this());
    try {
        res.onStreamOpen(stream);
    } catch (const std::exception& e) {
        m_server->options.log(m_method + " " + m_path + ": " + e.what());
        EndStream(false);
    }
    // A Drain that ran while the session was still Busy passed it by, so the stream is ended here,
    // after the pending write.
    if (m_server->draining) EndStream(true);
}

void Session::QueueEvent(std::string text) {
    if (!m_streamOpen) return;
    m_queuedBytes += text.size();
    // A client that reads too slowly loses its stream instead of filling memory. With a limit of
    // 100 and 80 bytes queued, 20 more are accepted, but 21 end the stream.
    if (m_queuedBytes > m_server->options.maxStreamQueueBytes) return EndStream(false);
    m_queue.push_back(std::move(text));
    if (!m_writing) WriteNext();
}

void Session::WriteNext() {
    // The queue has run dry: the next QueueEvent restarts writing, or a close that waited for the
    // flush takes place now.
    if (m_queue.empty()) {
        m_writing = false;
        if (m_closeWhenFlushed) EndStream(false);
        return;
    }
    m_writing = true;
    // The buffer only refers to the front string, so it is popped on completion and not before.
    asio::async_write(m_stream.socket(), asio::buffer(m_queue.front()),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          self->m_queuedBytes -= self->m_queue.front().size();
                          self->m_queue.pop_front();
                          if (ec) return self->EndStream(false);
                          self->WriteNext();
                      });
}

// Whatever the client sends now is dropped; its end (or an error) ends the stream.
void Session::WatchClient() {
    // With no read pending, a client's departure would go unnoticed until a later write failed.
    m_discard.resize(4096);
    m_stream.socket().async_read_some(
        asio::buffer(m_discard), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->EndStream(false);
            self->WatchClient();
        });
}

void Session::Beat() {
    m_heartbeat.expires_after(m_server->options.streamHeartbeat);
    m_heartbeat.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || !self->m_streamOpen) return;
        // A line starting with a colon is a comment in the event-stream format, which clients
        // ignore. It keeps quiet connections from looking idle to proxies and makes a dead one
        // show up as a failed write.
        self->QueueEvent(": keep-alive\n\n");
        self->Beat();
    });
}

void Session::EndStream(bool flushFirst) {
    // Several paths lead here (a write error, the client's end, a full queue, the drain, the
    // program), and the close callbacks must run once.
    if (m_streamEnded) return;
    // Puts the close off until WriteNext finds the queue empty. The stream stays open meanwhile,
    // so events queued in between are sent too.
    if (flushFirst && m_writing) {
        m_closeWhenFlushed = true;
        return;
    }
    m_streamEnded = true;
    // Cleared before the callbacks run, so Send and IsOpen already report the end to them. The
    // queue is left untouched, because a write being aborted still refers to its front.
    m_streamOpen = false;
    m_state = State::Closing;
    m_heartbeat.cancel();
    beast::error_code ec;
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    m_stream.socket().close(ec);
    auto callbacks = std::move(m_onClose);
    m_onClose.clear();
    for (auto& cb : callbacks) {
        // Caught one by one, so that a throwing callback does not keep the others from running.
        try {
            cb();
        } catch (const std::exception& e) {
            m_server->options.log(std::string("event stream close callback: ") + e.what());
        }
    }
}

void Session::AddCloseCallback(std::function<void()> cb) {
    // The callbacks have already been run, so a late one is called now; stored, it would never be.
    if (m_streamEnded) return cb();
    m_onClose.push_back(std::move(cb));
}

void Server::Impl::Register(const std::shared_ptr<Session>& s) {
    std::lock_guard lock(sessionsMutex);
    sessions.emplace(s.get(), s);
}

void Server::Impl::Unregister(Session* s) {
    bool last = false;
    {
        std::lock_guard lock(sessionsMutex);
        sessions.erase(s);
        last = sessions.empty();
    }
    // The last session out cancels the drain timer, which otherwise would keep Run waiting for the
    // full drainTimeout. The cancel is posted because the timer belongs to the server's strand,
    // and the lock has been released by then.
    if (last && draining)
        asio::post(strand, [self = shared_from_this()] { self->drainTimer.cancel(); });
}

void Server::Impl::Accept() {
    // The new socket gets a strand of its own, so one connection's handlers never overlap while
    // different connections run in parallel.
    acceptor.async_accept(asio::make_strand(io),
                          [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
                              // Closing or cancelling the acceptor also completes this wait, and
                              // must not start another accept.
                              if (self->draining || !self->acceptor.is_open()) return;
                              if (ec) {
                                  // Out of descriptors or a similar passing failure: try again
                                  // shortly rather than spin.
                                  self->options.log("accept: " + ec.message());
                                  self->retryTimer.expires_after(std::chrono::milliseconds(50));
                                  self->retryTimer.async_wait([self](beast::error_code e) {
                                      if (!e) self->Accept();
                                  });
                                  return;
                              }
                              std::make_shared<Session>(self, std::move(socket))->Start();
                              self->Accept();
                          });
}

void Server::Impl::BeginDrain() {
    // A signal and Stop may both arrive; exchange lets only the first go on.
    if (draining.exchange(true)) return;
    beast::error_code ec;
    // Connections the kernel completed but nobody took yet are taken and served: closing the
    // listener would reset them after their client (a proxy) sent its request on them. Only
    // those queued now (Linux tells a listener's queue length in tcpi_unacked), so clients
    // that keep connecting cannot hold the listener open.
    acceptor.cancel(ec);
    tcp_info info{};
    socklen_t size = sizeof info;
    std::uint32_t queued = 0;
    if (acceptor.is_open() &&
        ::getsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
        queued = info.tcpi_unacked;
    // A queued connection may have vanished since the count, and a blocking accept would then hang
    // the strand. Now it fails with an error, which ends the loop.
    acceptor.non_blocking(true, ec);
    for (std::uint32_t i = 0; i < queued && !ec; ++i) {
        tcp::socket socket = acceptor.accept(asio::make_strand(io), ec);
        if (!ec) std::make_shared<Session>(shared_from_this(), std::move(socket))->Start();
    }
    acceptor.close(ec);
    // Pending waits count as work, so the signal and retry waits are cancelled to let io.run
    // return.
    signals.cancel(ec);
    retryTimer.cancel();
    // Strong references are gathered under the lock and dropped after it: releasing the last one
    // runs ~Session, whose Unregister takes the same mutex.
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& [ptr, weak] : sessions)
            if (auto s = weak.lock()) live.push_back(std::move(s));
    }
    // No session is left to wait for, and a timer would only delay Run's return.
    if (live.empty()) return;
    for (auto& s : live) s->Drain();
    drainTimer.expires_after(options.drainTimeout);
    drainTimer.async_wait([self = shared_from_this()](beast::error_code e) {
        // Cancelled by the last Unregister: everything finished in time.
        if (e) return;
        std::vector<std::shared_ptr<Session>> left;
        {
            std::lock_guard lock(self->sessionsMutex);
            for (auto& [ptr, weak] : self->sessions)
                if (auto s = weak.lock()) left.push_back(std::move(s));
        }
        for (auto& s : left) s->Abort();
    });
}

int RunnerThreads(int requested) {
    // hardware_concurrency may return 0, so the automatic choice is at least 2: one core gives 2,
    // eight give 8. A positive request is used as it stands.
    return requested > 0 ? requested
                         : std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
}

Server::Server(Options options) {
    // Resolved before Impl is built, as the io_context's concurrency hint and Run's thread count
    // both read it.
    options.threads = RunnerThreads(options.threads);
    m_impl = std::make_shared<Impl>(std::move(options));
}

// Normally Run has returned (drained) by now; what is still pending is cancelled and run once so
// its handlers, which hold the server's state, let it go.
Server::~Server() {
    beast::error_code ec;
    // Makes an accept handler that is still pending return instead of starting over.
    m_impl->draining = true;
    m_impl->acceptor.close(ec);
    m_impl->signals.cancel(ec);
    m_impl->drainTimer.cancel();
    m_impl->retryTimer.cancel();
    // After run has ended, poll would do nothing without a restart. poll runs the handlers that
    // are ready and does not wait for others.
    m_impl->io.restart();
    m_impl->io.poll();
}

const Options& Server::Settings() const {
    // The effective settings, with the thread count resolved and default callbacks filled in. The
    // reference is valid as long as the server lives.
    return m_impl->options;
}

void Server::Route(std::string method, std::string path, Handler handler, RouteOptions options) {
    RouteEntry entry{std::move(handler), options};
    if (!path.empty() && path.back() == '*') {
        path.pop_back();
        auto& list = m_impl->prefixes;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == path; });
        if (it == list.end()) {
            list.emplace_back(path, MethodTable{});
            // Keeps the longest prefix first, which Find relies on. Sorting moves the new entry,
            // hence the second search.
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                return a.first.size() > b.first.size();
            });
            it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == path; });
        }
        // Registering the same method and path again replaces the earlier handler and options.
        it->second[method] = std::move(entry);
        return;
    }
    m_impl->exact[path][method] = std::move(entry);
}

int Server::Bind(const std::string& host, int port) {
    if (port < 0 || port > 65535) return -1;
    beast::error_code ec;
    // make_address takes only numeric addresses and looks up no names, so "localhost" is
    // translated by hand and other host names give -1.
    auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) return -1;
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = m_impl->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR (not SO_REUSEPORT) allows a quick restart yet refuses a second server on
    // the same port.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    // Each step is skipped once one has failed, so ec keeps the first error.
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(m_impl->options.backlog, ec);
    if (ec) {
        // Leaves the acceptor closed, so that Bind can be called again with another port.
        acceptor.close(ec);
        return -1;
    }
    m_impl->bound = true;
    // Asked of the socket, because port 0 lets the system choose a free one.
    return acceptor.local_endpoint().port();
}

void Server::StopOnSignals() {
    auto impl = m_impl;
    impl->signals.add(SIGINT);
    impl->signals.add(SIGTERM);
    // One wait is enough, since BeginDrain acts only once. Errors, such as the cancel during a
    // drain, are ignored.
    impl->signals.async_wait([impl](beast::error_code ec, int) {
        if (!ec) impl->BeginDrain();
    });
}

bool Server::Run() {
    if (!m_impl->bound) return false;
    // A client that went away must not kill the process on a write.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    // If Stop came before Run, its BeginDrain is already first on the strand, and the flag then
    // prevents accepting on a closed listener.
    asio::post(m_impl->strand, [impl = m_impl] {
        if (!impl->draining) impl->Accept();
    });
    std::vector<std::thread> runners;
    // Starts at 1 because the calling thread serves too: with 4 threads, 3 are created here.
    for (int i = 1; i < m_impl->options.threads; ++i)
        runners.emplace_back([impl = m_impl] { impl->io.run(); });
    // Blocks until no work is left, which in normal service happens after a drain.
    m_impl->io.run();
    for (auto& t : runners) t.join();
    return true;
}

// Each connection takes a descriptor, so the soft limit is raised to the hard one, which needs no
// privilege. A failure is ignored and leaves the old limit.
void RaiseOpenFileLimit() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}

// Callable from any thread, and returns at once; Run's return marks the end of the drain.
void Server::Stop() {
    asio::post(m_impl->strand, [impl = m_impl] { impl->BeginDrain(); });
}

}  // namespace httpserver
