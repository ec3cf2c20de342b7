#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/Trace.h"
#include "engine/replay/Tape.h"

namespace engine {

namespace {

constexpr const char* kTag = "[HttpClient] ";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// What the worker needs of a request, checked on the main thread.
struct Job {
    std::uint64_t id = 0;
    HttpRequest request;
    bool loopback = false;
};

// The URL's problem, if any; sets *loopback for hosts on this machine.
std::optional<std::string> CheckUrl(const std::string& url, bool* loopback) {
    if (url.empty()) return "empty url";
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::optional<std::string> problem;
    CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
    char* scheme = nullptr;
    char* host = nullptr;
    if (rc != CURLUE_OK) {
        problem = std::string("malformed url: ") + curl_url_strerror(rc);
    } else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
               (Lower(scheme) != "http" && Lower(scheme) != "https")) {
        problem = "not an http or https url";
    } else if (curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK || !*host) {
        problem = "url without a host";
    } else {
        std::string h = Lower(host);
        *loopback = h == "localhost" || h.rfind("127.", 0) == 0 || h == "[::1]";
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return problem;
}

HttpResponse Failed(std::string url, HttpFailure failure, std::string reason) {
    HttpResponse r;
    r.url = std::move(url);
    r.failure = failure;
    r.reason = std::move(reason);
    return r;
}

// One transfer on the worker: its easy handle and the buffers libcurl reads and writes.
struct Transfer {
    std::uint64_t id = 0;
    std::string url;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody;  // CURLOPT_POSTFIELDS is not copied: it must live as long as the handle
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->body.size() + n > HttpClient::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;  // anything short of n aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

std::string Escape(CURL* easy, const std::string& s) {
    char* e = curl_easy_escape(easy, s.data(), static_cast<int>(s.size()));
    if (!e) return {};
    std::string out(e);
    curl_free(e);
    return out;
}

HttpResponse Outcome(Transfer& t, CURLcode rc) {
    HttpResponse r;
    r.url = t.url;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(t.body);
    if (rc == CURLE_OK) {
        if (r.status >= 200 && r.status < 300) {
            r.ok = true;
        } else {
            r.failure = HttpFailure::Status;
            r.reason = "HTTP status " + std::to_string(r.status);
        }
        return r;
    }
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            r.failure = HttpFailure::Timeout;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            r.failure = HttpFailure::Connect;
            break;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            r.failure = HttpFailure::InvalidRequest;
            break;
        default:
            r.failure = t.tooLarge ? HttpFailure::TooLarge : HttpFailure::Network;
            break;
    }
    if (t.tooLarge)
        r.reason = "body larger than " + std::to_string(HttpClient::kMaxBodyBytes) + " bytes";
    else
        r.reason = t.error[0] ? t.error : curl_easy_strerror(rc);
    return r;
}

}  // namespace

std::string_view HttpFailureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None:
            return "none";
        case HttpFailure::Offline:
            return "offline";
        case HttpFailure::InvalidRequest:
            return "invalid request";
        case HttpFailure::Connect:
            return "connect";
        case HttpFailure::Timeout:
            return "timeout";
        case HttpFailure::Status:
            return "status";
        case HttpFailure::TooLarge:
            return "too large";
        case HttpFailure::Network:
            return "network";
    }
    return "network";
}

namespace {

// An answer as a replay keeps it, and back.
nlohmann::ordered_json ToTape(const HttpResponse& r) {
    return {{"ok", r.ok},         {"failure", static_cast<int>(r.failure)},
            {"status", r.status}, {"reason", r.reason},
            {"body", r.body},     {"url", r.url}};
}

HttpResponse FromTape(const nlohmann::json& v) {
    HttpResponse r;
    r.ok = v.value("ok", false);
    r.failure =
        static_cast<HttpFailure>(v.value("failure", static_cast<int>(HttpFailure::Network)));
    r.status = v.value("status", 0L);
    r.reason = v.value("reason", std::string());
    r.body = v.value("body", std::string());
    r.url = v.value("url", std::string());
    return r;
}

// The client's work for one engine: the worker thread, which owns the CURLM and every easy
// handle, and the queues between it and the main thread.
struct Session {
    Engine* engine = nullptr;
    // Posts a finished request to the main thread; set once before the worker starts.
    std::function<void(MainThreadQueue&, std::uint64_t, HttpResponse)> post;

    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::size_t active = 0;  // taken by the worker, answer not posted yet
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread worker;

    ~Session() { Stop(); }

    // Main thread.
    void Enqueue(Job job) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            if (!multi) {
                multi = curl_multi_init();
                if (!multi) {
                    PostLocked(job.id, Failed(job.request.url, HttpFailure::Network,
                                              "curl_multi_init failed"));
                    return;
                }
                worker = std::thread([this] { Run(); });
            }
            jobs.push_back(std::move(job));
        }
        curl_multi_wakeup(multi);
    }

    // Any thread. Once Stop has begun nothing reaches the engine's queue.
    void Post(std::uint64_t id, HttpResponse r) {
        std::lock_guard lock(mutex);
        PostLocked(id, std::move(r));
    }

    bool WaitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        return idle.wait_for(lock, timeout,
                             [this] { return stopping || (jobs.empty() && active == 0); });
    }

    // Main thread. Transfers in flight are abandoned; their answers are never posted.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            stopping = true;
            jobs.clear();
        }
        idle.notify_all();
        if (multi) curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
    }

private:
    void PostLocked(std::uint64_t id, HttpResponse r) {
        if (!stopping) post(engine->GetMainThreadQueue(), id, std::move(r));
    }

    // Worker side: posts the answer, then counts the request as done.
    void Complete(std::uint64_t id, HttpResponse r) {
        std::lock_guard lock(mutex);
        PostLocked(id, std::move(r));
        --active;
        if (jobs.empty() && active == 0) idle.notify_all();
    }

    void Start(Job& job, std::unordered_map<CURL*, std::unique_ptr<Transfer>>& live) {
        const HttpRequest& q = job.request;
        auto t = std::make_unique<Transfer>();
        t->id = job.id;
        t->url = q.url;
        t->easy = curl_easy_init();
        if (!t->easy) {
            Complete(job.id, Failed(q.url, HttpFailure::Network, "curl_easy_init failed"));
            return;
        }
        CURL* e = t->easy;
        long timeoutMs = static_cast<long>(q.timeout.count());
        curl_easy_setopt(e, CURLOPT_URL, q.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        // A proxy from the environment must not catch traffic meant for this machine.
        if (job.loopback) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");

        bool hasAccept = false;
        for (const auto& [name, value] : q.headers) {
            hasAccept = hasAccept || Lower(name) == "accept";
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        }
        // "Name:" with nothing after it removes a header libcurl would add by itself.
        if (!hasAccept) t->headers = curl_slist_append(t->headers, "Accept:");
        if (q.method == HttpRequest::Method::Post) {
            for (const auto& [name, value] : q.form) {
                if (!t->postBody.empty()) t->postBody.push_back('&');
                t->postBody += Escape(e, name);
                t->postBody.push_back('=');
                t->postBody += Escape(e, value);
            }
            // No 100-continue round trip for large bodies: servers answer in one go.
            t->headers = curl_slist_append(t->headers, "Expect:");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t->postBody.size()));
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            Complete(job.id, Failed(q.url, HttpFailure::Network, "curl_multi_add_handle failed"));
            return;
        }
        live.emplace(e, std::move(t));
    }

    void Run() {
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> live;
        for (;;) {
            std::deque<Job> fresh;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                fresh.swap(jobs);
                active += fresh.size();
            }
            for (Job& job : fresh) Start(job, live);

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* e = msg->easy_handle;
                CURLcode rc = msg->data.result;  // msg is invalid once the handle is removed
                auto it = live.find(e);
                if (it == live.end()) continue;
                HttpResponse r = Outcome(*it->second, rc);
                std::uint64_t id = it->second->id;
                curl_multi_remove_handle(multi, e);
                live.erase(it);
                Complete(id, std::move(r));
            }
            // Sleeps until a socket is ready, a time-out is due or the main thread wakes it.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [e, t] : live) curl_multi_remove_handle(multi, e);
    }
};

}  // namespace

struct HttpClient::Impl : std::enable_shared_from_this<HttpClient::Impl> {
    std::shared_ptr<Session> session;
    int hookId = 0;
    std::uint64_t nextId = 1;
    std::uint64_t firstId = 1;  // of the engine's session: a replay numbers requests per run
    std::unordered_map<std::uint64_t, Callback> callbacks;

    // The session of the running engine, made on first use; nullptr without an engine.
    Session* Bind() {
        Engine* e = Engine::TryCurrent();
        if (!e) return nullptr;
        if (session && session->engine == e) return session.get();
        static std::once_flag curlInit;
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        session = std::make_shared<Session>();
        session->engine = e;
        firstId = nextId;
        std::weak_ptr<Impl> owner = weak_from_this();
        session->post = [owner](MainThreadQueue& queue, std::uint64_t id, HttpResponse r) {
            queue.Post([owner, id, r = std::move(r)] {
                if (auto impl = owner.lock()) impl->Deliver(id, r);
            });
        };
        // The engine has no shutdown signal of its own; its hooks are destroyed with it, so a
        // guard captured by a hook ends the session then, while the engine's queue still exists.
        struct Guard {
            Guard(std::weak_ptr<Impl> o, std::shared_ptr<Session> s)
                : owner(std::move(o)), session(std::move(s)) {}
            Guard(const Guard&) = delete;
            Guard& operator=(const Guard&) = delete;
            ~Guard() {
                session->Stop();
                if (auto impl = owner.lock()) impl->Ended(session);
            }
            std::weak_ptr<Impl> owner;
            std::shared_ptr<Session> session;
        };
        auto guard = std::make_shared<Guard>(owner, session);
        hookId = e->AddHook(Engine::Phase::Input, [guard](float) {});
        return session.get();
    }

    // Main thread, when the session's engine goes: the callbacks still owed belonged to it.
    void Ended(const std::shared_ptr<Session>& s) {
        if (session != s) return;
        session.reset();
        hookId = 0;
        callbacks.clear();
    }

    void Deliver(std::uint64_t id, const HttpResponse& r) {
        auto it = callbacks.find(id);
        if (it == callbacks.end()) return;
        replay::Tape::Answer("http", id - firstId + 1, ToTape(r));
        Callback done = std::move(it->second);
        callbacks.erase(it);
        Trace::Emit("request", {{"url", r.url}, {"ok", r.ok}, {"status", r.status}});
        if (!r.ok) {
            // Offline runs fail every request by design; that is no cause for a warning.
            std::string line = std::string(kTag) + r.url + " failed (" +
                               std::string(HttpFailureName(r.failure)) + "): " + r.reason;
            Log::Write(r.failure == HttpFailure::Offline ? LogLevel::Info : LogLevel::Warning,
                       line);
        }
        // A throwing callback must not unwind through the frame loop.
        try {
            if (done) done(r);
        } catch (const std::exception& ex) {
            Log::Error(std::string(kTag) + r.url + ": callback threw: " + ex.what());
        } catch (...) {
            Log::Error(std::string(kTag) + r.url + ": callback threw");
        }
    }
};

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : m_impl(std::make_shared<Impl>()) {}

HttpClient::~HttpClient() {
    std::shared_ptr<Session> s = m_impl->session;
    if (!s) return;
    Engine* e = Engine::TryCurrent();
    if (e == s->engine && m_impl->hookId)
        e->RemoveHook(m_impl->hookId);  // destroys the guard, which stops the session
    else
        s->Stop();
    m_impl->Ended(s);
}

void HttpClient::Get(std::string url, Callback done, std::chrono::milliseconds timeout) {
    HttpRequest q;
    q.url = std::move(url);
    q.timeout = timeout;
    Send(std::move(q), std::move(done));
}

void HttpClient::PostForm(std::string url, HttpFields form, Callback done,
                          std::chrono::milliseconds timeout) {
    HttpRequest q;
    q.method = HttpRequest::Method::Post;
    q.url = std::move(url);
    q.form = std::move(form);
    q.timeout = timeout;
    Send(std::move(q), std::move(done));
}

void HttpClient::Send(HttpRequest request, Callback done) {
    Impl& m = *m_impl;
    Session* s = m.Bind();
    if (!s) {
        Log::Error(std::string(kTag) + request.url + ": request with no running engine; dropped");
        return;
    }
    std::uint64_t id = m.nextId++;
    m.callbacks.emplace(id, std::move(done));

    // A replay answers from the tape, in the frame the recorded run had the answer.
    if (replay::Tape::Playing()) {
        replay::Tape::Await("http", id - m.firstId + 1,
                            [owner = std::weak_ptr<Impl>(m_impl), id](const nlohmann::json& v) {
                                if (auto impl = owner.lock()) impl->Deliver(id, FromTape(v));
                            });
        return;
    }

    // Failures found here are answered like any other: on a later frame, through the queue.
    if (RunSettings::Current().offline) {
        s->Post(id, Failed(request.url, HttpFailure::Offline,
                           "offline: the network is reported unreachable; nothing was sent"));
        return;
    }
    Job job;
    if (auto problem = CheckUrl(request.url, &job.loopback)) {
        s->Post(id, Failed(request.url, HttpFailure::InvalidRequest, *problem));
        return;
    }
    for (const auto& [name, value] : request.headers)
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value)) {
            s->Post(id, Failed(request.url, HttpFailure::InvalidRequest,
                               "header '" + name + "' is empty or has a line break"));
            return;
        }
    if (request.timeout.count() <= 0) request.timeout = kDefaultTimeout;
    job.id = id;
    job.request = std::move(request);
    s->Enqueue(std::move(job));
}

std::size_t HttpClient::Pending() const {
    return m_impl->callbacks.size();
}

bool HttpClient::WaitIdle(std::chrono::milliseconds timeout) {
    if (!m_impl->session) return true;
    return m_impl->session->WaitIdle(timeout);
}

}  // namespace engine
