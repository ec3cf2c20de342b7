/*
 * Puts a link's replies and change counter on the replay tape, and answers from the tape in
 * playback. Both sides draw a sequence number for each call from the same channel, so calls are
 * matched by order alone: playback has to make them in the recorded order. A reply given inside
 * the call is stored as a note and one that comes later as an answer, which lets playback keep
 * that timing.
 */
#include "sdk/backend/TapeLink.h"

#include <utility>

#include "engine/replay/Tape.h"

namespace sdk::backend::detail {

namespace {

using engine::replay::Tape;

constexpr const char* kChannel = "backend";
constexpr const char* kVersionChannel = "backend-version";

// Sign-in answers carry the session's tokens; the replay never sends them anywhere, so they
// stay off it (a placeholder keeps "has a token" as it was).
nlohmann::json Redacted(nlohmann::json body) {
    // Works on its own copy and looks at top-level fields only; the caller's reply keeps its real
    // tokens.
    if (!body.is_object()) return body;
    for (const char* key : {"idToken", "refreshToken"})
        if (auto it = body.find(key);
            it != body.end() && it->is_string() && !it->get<std::string>().empty())
            *it = "(not kept on the replay)";
    return body;
}

nlohmann::ordered_json ToTape(const HostedReply& r) {
    return {{"status", r.status}, {"body", nlohmann::ordered_json(Redacted(r.body))}};
}

HostedReply FromTape(const nlohmann::json& v) {
    HostedReply r;
    // A taped entry without a status becomes 0, which reads as unreachable.
    r.status = v.value("status", 0);
    if (auto body = v.find("body"); body != v.end()) r.body = *body;
    return r;
}

class RecordingLink final : public HostedLink {
public:
    explicit RecordingLink(std::unique_ptr<HostedLink> inner) : m_inner(std::move(inner)) {}

    void Call(const std::string& op, const std::string& bearer, nlohmann::json body,
              Done done) override {
        // Drawn before the inner call, because a callback run inside it may make further calls
        // that take the next numbers.
        const std::uint64_t seq = Tape::NextSeq(kChannel);
        // An embedded service answers inside the call; a server, through the queue later.
        auto inside = std::make_shared<bool>(true);
        // Covers the inner call. The callback opens the opposite scope for the client's code,
        // which may run nested in this one.
        Tape::Outside service(true);
        m_inner->Call(op, bearer, std::move(body),
                      [seq, inside, done = std::move(done)](const HostedReply& r) {
                          Tape::Outside client(false);
                          // Still true while the inner call has not returned. The flag is shared
                          // because a late callback outlives this function's frame.
                          if (*inside)
                              Tape::Note(kChannel, seq, ToTape(r));
                          else
                              Tape::Answer(kChannel, seq, ToTape(r));
                          if (done) done(r);
                      });
        *inside = false;
    }
    std::int64_t ChangeVersion() override {
        return Tape::Changing(kVersionChannel, [this] { return m_inner->ChangeVersion(); });
    }
    hosted::Service* Embedded() override { return m_inner->Embedded(); }
    bool WaitIdle(std::chrono::milliseconds timeout) override { return m_inner->WaitIdle(timeout); }
    bool WaitForChange(std::int64_t known, std::chrono::milliseconds timeout) override {
        return m_inner->WaitForChange(known, timeout);
    }

private:
    std::unique_ptr<HostedLink> m_inner;
};

class PlayingLink final : public HostedLink {
public:
    PlayingLink() : m_alive(std::make_shared<bool>(true)) {}
    ~PlayingLink() override { *m_alive = false; }

    void Call(const std::string&, const std::string&, nlohmann::json, Done done) override {
        const std::uint64_t seq = Tape::NextSeq(kChannel);
        // A noted reply is handed over before Call returns, as it was when recorded; otherwise the
        // callback waits for the tape.
        if (auto now = Tape::TakeNoted(kChannel, seq)) {
            if (done) done(FromTape(*now));
            return;
        }
        // The callback holds the flag weakly: a shared copy would keep it from expiring, and a
        // late answer would then reach a client whose link is gone.
        Tape::Await(kChannel, seq,
                    [alive = std::weak_ptr<bool>(m_alive),
                     done = std::move(done)](const nlohmann::json& v) {
                        if (!alive.expired() && done) done(FromTape(v));
                    });
    }
    std::int64_t ChangeVersion() override {
        return Tape::Changing(kVersionChannel, [] { return std::int64_t{0}; });
    }
    bool WaitForChange(std::int64_t known, std::chrono::milliseconds) override {
        // Playback doesn't block here; it takes one reading of the counter and compares it.
        return ChangeVersion() != known;
    }

private:
    std::shared_ptr<bool> m_alive;
};

}  // namespace

std::unique_ptr<HostedLink> RecordedLink(std::unique_ptr<HostedLink> inner) {
    // When nothing is being recorded the link is returned unwrapped, and a null link is passed
    // through for the caller to handle.
    if (!inner || !Tape::Recording()) return inner;
    return std::make_unique<RecordingLink>(std::move(inner));
}

std::unique_ptr<HostedLink> ReplayedLink() {
    return std::make_unique<PlayingLink>();
}

}  // namespace sdk::backend::detail
