/*
 * Carries calls to the hosted side either straight into a service in this process or as HTTP
 * POSTs. The remote link queues each call; a worker thread sends them one by one and posts each
 * reply to the main thread, while a second thread keeps an event stream open and stores the change
 * counter it announces. One mutex guards the queue and the busy and stopping flags, with separate
 * condition variables for new work, idleness and counter changes. A process-wide set of remote
 * links lets a caller wait for them together.
 */
#include "sdk/backend/HostedLink.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Log.h"
#include "sdk/backend/Task.h"

namespace sdk::backend::detail {

// An error object in the body decides the code, even with status 200. Without one, 200 gives an
// empty code and another non-zero status gives "unknown"; status 0 is settled before the body is
// looked at.
std::string HostedReply::Code() const {
    if (status == 0) return "unreachable";
    const auto e = body.find("error");
    if (e == body.end() || !e->is_object()) return ok() ? "" : "unknown";
    return e->value("code", std::string("unknown"));
}

std::string HostedReply::Message() const {
    if (status == 0) return "The backend could not be reached";
    const auto e = body.find("error");
    if (e == body.end() || !e->is_object()) return {};
    return e->value("message", std::string());
}

namespace {

class RemoteLink;

// Every remote link of the process, for WaitAllLinksIdle.
std::mutex g_linksMutex;
std::set<RemoteLink*> g_links;

class EmbeddedLink final : public HostedLink {
public:
    explicit EmbeddedLink(std::unique_ptr<hosted::Service> service)
        : m_service(std::move(service)) {}

    void Call(const std::string& op, const std::string& bearer, nlohmann::json body,
              Done done) override {
        const hosted::Reply r = m_service->Handle(op, bearer, body);
        if (done) done(HostedReply{r.status, r.body});
    }
    std::int64_t ChangeVersion() override { return m_service->ChangeVersion(); }
    hosted::Service* Embedded() override { return m_service.get(); }

private:
    std::unique_ptr<hosted::Service> m_service;
};

// libcurl treats a return value other than the number of bytes offered as a write error and aborts
// the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Requests run one at a time on a worker thread, which keeps them in order and lets a kept-alive
// connection serve them all; a second thread follows the server's change events.
class RemoteLink final : public HostedLink {
public:
    explicit RemoteLink(std::string baseUrl) : m_base(std::move(baseUrl)) {
        while (!m_base.empty() && m_base.back() == '/') m_base.pop_back();
        // The threads start in the constructor body, when the members they use, among them the
        // trimmed base address, are ready.
        m_worker = std::thread([this] { RunRequests(); });
        m_events = std::thread([this] { RunEvents(); });
        std::lock_guard lock(g_linksMutex);
        g_links.insert(this);
    }

    // The order matters: leave the global set, raise the stop flags, wake both threads, join them,
    // and free the multi handle last because the event thread uses it. A request already being
    // sent is not interrupted, so the join can last until its 10 s timeout; requests still queued
    // are dropped without a callback.
    ~RemoteLink() override {
        {
            std::lock_guard lock(g_linksMutex);
            // WaitAllLinksIdle holds the same mutex while it waits, so this line is reached only
            // when it is no longer using the link.
            g_links.erase(this);
        }
        {
            std::lock_guard lock(m_mutex);
            // Set under m_mutex so that a thread which has just tested the flag and is about to
            // sleep can't miss the notification.
            m_stopping = true;
        }
        // Replies already posted to the main thread hold a share of this flag and skip their
        // callback once it is false.
        m_alive->store(false);
        m_wake.notify_all();
        if (m_multi) curl_multi_wakeup(m_multi);
        m_worker.join();
        m_events.join();
        if (m_multi) curl_multi_cleanup(m_multi);
    }

    void Call(const std::string& op, const std::string& bearer, nlohmann::json body,
              Done done) override {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(Request{op, bearer, body.dump(), std::move(done)});
        }
        // The event thread sleeps on the same condition between streams, so notify_one could wake
        // it instead of the worker and leave the request lying.
        m_wake.notify_all();
    }

    std::int64_t ChangeVersion() override { return m_version.load(); }

    bool WaitIdle(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(m_mutex);
        // The worker pops a request and sets m_busy under one lock, so there is no moment when a
        // request is in hand but both tests pass.
        return m_idle.wait_for(lock, timeout, [&] { return m_queue.empty() && !m_busy; });
    }

    bool WaitForChange(std::int64_t known, std::chrono::milliseconds timeout) override {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_version.load() != known; });
    }

private:
    struct Request {
        std::string op;
        std::string bearer;
        std::string body;
        Done done;
    };

    void RunRequests() {
        // One handle serves all requests, since libcurl keeps its open connections with the
        // handle.
        CURL* curl = curl_easy_init();
        while (true) {
            Request request;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_stopping) break;
                request = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
            }
            // Runs without the lock, so callers can go on queueing while the network is slow.
            HostedReply reply = Send(curl, request);
            // Posted before m_busy is cleared: when WaitIdle returns true, the reply is already in
            // the main thread's queue. The lambda holds its own share of the flag because it may
            // run after the link is gone.
            PostToMainThread([alive = m_alive, done = std::move(request.done), reply] {
                if (alive->load() && done) done(reply);
            });
            {
                std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            m_idle.notify_all();
        }
        curl_easy_cleanup(curl);
    }

    // The default reply has status 0, which callers read as unreachable. It is returned when there
    // is no handle, when the transfer fails and when the answer is not a JSON object.
    HostedReply Send(CURL* curl, const Request& request) {
        HostedReply reply;
        if (!curl) return reply;
        const std::string url = m_base + "/v1/" + request.op;
        std::string answer;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        const std::string auth = "Authorization: Bearer " + request.bearer;
        if (!request.bearer.empty()) headers = curl_slist_append(headers, auth.c_str());
        // Clears the options of the previous request but keeps the connections, so keep-alive
        // still works.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps just the pointer here, so request.body must stay unchanged until the
        // transfer ends. The header list likewise is freed only after it.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        // Keeps libcurl from using signals for timeouts, which is not sound in a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK) return reply;
        // libcurl writes a long through this pointer; a plain int could be overrun.
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        auto body = nlohmann::json::parse(answer, nullptr, false);
        // An answer that is not ours (a proxy's error page) counts as not reaching the backend.
        if (!body.is_object()) return reply;
        reply.status = static_cast<int>(status);
        reply.body = std::move(body);
        return reply;
    }

    struct EventStream {
        RemoteLink* self;
        std::string pending;
    };

    // Network chunks need not end at line ends, so the unfinished tail waits in pending. The
    // chunks "data: 4" and "2\n" together make the line "data: 42"; stoll gets " 42", skips the
    // space and yields 42.
    static std::size_t OnEvents(char* data, std::size_t size, std::size_t count, void* user) {
        auto* stream = static_cast<EventStream*>(user);
        stream->pending.append(data, size * count);
        std::size_t eol;
        while ((eol = stream->pending.find('\n')) != std::string::npos) {
            const std::string line = stream->pending.substr(0, eol);
            stream->pending.erase(0, eol + 1);
            if (line.rfind("data:", 0) == 0) {
                try {
                    const std::int64_t version = std::stoll(line.substr(5));
                    // m_version is atomic, yet it is stored under the mutex: otherwise the store
                    // and notify could fall between a waiter's test and its sleep, and the change
                    // would go unnoticed until the timeout.
                    std::lock_guard lock(stream->self->m_mutex);
                    stream->self->m_version.store(version);
                } catch (const std::exception&) {
                    // Not a counter: ignored.
                }
                stream->self->m_changed.notify_all();
            }
        }
        return size * count;
    }

    void RunEvents() {
        CURL* curl = curl_easy_init();
        const std::string url = m_base + "/v1/events";
        while (m_alive->load() && curl && m_multi) {
            // Fresh for each connection, so half a line from a dropped stream is not joined to the
            // next one.
            EventStream stream{this, {}};
            curl_easy_reset(curl);
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnEvents);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stream);
            // Only connecting is limited; a total timeout would cut off a stream that is meant to
            // stay open.
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            // The multi interface lets the destructor wake the wait at once.
            curl_multi_add_handle(m_multi, curl);
            int running = 1;
            while (running && m_alive->load()) {
                curl_multi_perform(m_multi, &running);
                // Sleeps until there is traffic, a wakeup from the destructor or 1000 ms, after
                // which m_alive is tested again.
                if (running) curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
            }
            curl_multi_remove_handle(m_multi, curl);
            // A dropped stream is opened again after a pause; any change missed meanwhile shows
            // in the counter the new stream starts with.
            std::unique_lock lock(m_mutex);
            // New requests also notify m_wake, but the predicate looks at m_stopping alone, so
            // they don't shorten the pause.
            m_wake.wait_for(lock, std::chrono::seconds(1), [&] { return m_stopping; });
        }
        if (curl) curl_easy_cleanup(curl);
    }

    std::string m_base;
    CURLM* m_multi = curl_multi_init();
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<std::int64_t> m_version{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::condition_variable m_changed;
    std::deque<Request> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
    std::thread m_events;
};

}  // namespace

bool WaitAllLinksIdle(std::chrono::milliseconds timeout) {
    std::lock_guard lock(g_linksMutex);
    bool idle = true;
    // WaitIdle stands before "&& idle" so that the remaining links are still waited for after one
    // has timed out.
    for (RemoteLink* link : g_links) idle = link->WaitIdle(timeout) && idle;
    return idle;
}

std::unique_ptr<HostedLink> MakeEmbeddedLink(const hosted::ServiceOptions& options,
                                             std::string* error) {
    std::string notice;
    auto service = hosted::Service::Open(options, &notice);
    if (!service) {
        if (error) *error = notice;
        return nullptr;
    }
    // A service can open and still leave a notice; that is logged and the link is made all the
    // same.
    if (!notice.empty()) engine::Log::Error(notice);
    return std::make_unique<EmbeddedLink>(std::move(service));
}

std::unique_ptr<HostedLink> MakeRemoteLink(const std::string& baseUrl) {
    return std::make_unique<RemoteLink>(baseUrl);
}

}  // namespace sdk::backend::detail
