/*
 * A background thread accepts connections and answers each from a table of replies keyed by path,
 * while the test's thread fills the table, holds answers back and inspects the recorded requests.
 * Both sides share that state under one mutex, and one condition variable signals new requests as
 * well as a release. A request is recorded before its reply is looked up, so a test can hold, wait
 * for the request, set the reply and then release.
 */
#pragma once
// A tiny HTTP server on a loopback port of its own choosing, for answers the real service never
// gives (malformed bodies, odd statuses, hang-ups). One connection at a time, one request per
// connection; it records what it was sent.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servicestest {

class StubServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool hangUp = false;  // close the connection without answering
    };
    struct Request {
        std::string method;
        std::string path;
        std::string head;  // request line and headers as sent
        std::string body;
        // The line break before the name and the colon after it make this match whole header
        // names: "Type" doesn't match "Content-Type:".
        bool HasHeader(const std::string& name) const {
            return Lower(head).find("\r\n" + Lower(name) + ":") != std::string::npos;
        }
    };

    StubServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 16) != 0)
            return;
        // Binding to port 0 let the system choose; the choice is read back here. After a failed
        // bind or listen, m_port stays 0.
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The pipe must exist before the thread starts, because Serve polls its read end.
        if (::pipe2(m_wake, O_CLOEXEC) != 0) return;
        m_thread = std::thread([this] { Serve(); });
    }
    ~StubServer() {
        {
            // Ending the hold first frees a Handle that waits for Release; the byte in the pipe
            // then ends Serve's poll. The descriptors are closed only after the join, as the
            // thread uses them until then.
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_cv.notify_all();
        if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
        for (int fd : m_wake)
            if (fd >= 0) ::close(fd);
    }
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // The answer for a path (without the query); other paths get 404.
    void Set(const std::string& path, Reply reply) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    void Set(const std::string& path, int status, std::string body) {
        Set(path, Reply{status, std::move(body), false});
    }
    // While held, requests are read and recorded but their answers wait for Release.
    void Hold() {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_cv.notify_all();
    }
    // Waits (bounded) until `count` requests have been read.
    bool WaitForRequests(std::size_t count) {
        // Counts from construction, since recorded requests are never cleared; a later wait must
        // include the earlier ones.
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10),
                             [&] { return m_requests.size() >= count; });
    }

    std::vector<Request> Requests() const {
        // Returns a copy, because the server thread may append while the caller reads.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::size_t RequestCount() const {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }

private:
    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    void Serve() {
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // Checked before accepting, so shutdown wins over a connection still queued.
            if (fds[1].revents) return;
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Handle(fd);
            ::close(fd);
        }
    }

    // Reads with a bound, so a client that never finishes can't stall the server.
    bool ReadMore(int fd, std::string& into) {
        // The 5 s apply to each wait for bytes, not to the whole request.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    void Handle(int fd) {
        std::string data;
        std::size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos)
            if (!ReadMore(fd, data)) return;
        Request req;
        // Keeps the last header's line break, so every header line ends in one.
        req.head = data.substr(0, end + 2);
        std::size_t length = 0;
        const std::string lower = Lower(req.head);
        // The searched text is 17 characters long, so stoul starts right after the colon, skips
        // the space and stops at the line break. Without the header, length stays 0.
        if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 17));
        req.body = data.substr(end + 4);
        while (req.body.size() < length)
            if (!ReadMore(fd, req.body)) return;
        // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving "/a?x=1", then "/a"; the
        // query remains in head.
        const std::size_t sp1 = req.head.find(' ');
        const std::size_t sp2 = req.head.find(' ', sp1 + 1);
        req.method = req.head.substr(0, sp1);
        req.path = req.head.substr(sp1 + 1, sp2 - sp1 - 1);
        if (auto q = req.path.find('?'); q != std::string::npos) req.path.resize(q);

        Reply reply{404, "{\"error\":\"not found\"}", false};
        {
            std::unique_lock lock(m_mutex);
            m_requests.push_back(req);
            m_cv.notify_all();
            // Waiting gives up the mutex, so the test can still call Set and Release. After 30 s
            // the answer goes out even if still held.
            m_cv.wait_for(lock, std::chrono::seconds(30), [this] { return !m_held; });
            if (auto it = m_replies.find(req.path); it != m_replies.end()) reply = it->second;
        }
        if (reply.hangUp) return;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Stub\r\n" +
                          "Content-Type: application/json\r\nContent-Length: " +
                          std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                          reply.body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            // A send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a closed
            // peer into an error instead of a SIGPIPE that would end the test process.
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<std::string, Reply> m_replies;
    std::vector<Request> m_requests;
    bool m_held = false;
};

}  // namespace servicestest
