/*
 * Queues answers to ad requests and hands them over from the engine's input hook. A live answer
 * goes through Answer into m_timers, and Tick runs it once it is due; during a replay the handler
 * waits in m_awaiting until the tape yields the answer recorded under its request number. Callers
 * therefore take that number from NextRequest before calling Answer. Both queues depend on
 * m_engine: with no engine running at Create nothing is queued, and the shutdown hook clears the
 * pointer and both queues.
 */
#include "sdk/ads/AdsCore.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"
#include "engine/replay/Tape.h"

namespace sdk::ads {

AdsSettings AdsSettings::FromEnvironment() {
    AdsSettings settings;
    // Only the exact value "0" turns fill off; an unset variable or any other text leaves it on.
    if (const char* fill = std::getenv("ADS_FILL")) settings.fill = std::string_view(fill) != "0";
    return settings;
}

std::shared_ptr<AdsCore> AdsCore::Create(AdsSettings settings) {
    std::shared_ptr<AdsCore> core(new AdsCore(std::move(settings)));
    if (engine::Engine* running = engine::Engine::TryCurrent()) {
        core->m_engine = running;
        // Both hooks hold the core weakly, so the engine does not keep it alive.
        std::weak_ptr<AdsCore> weak = core;
        core->m_hook = running->AddHook(engine::Engine::Phase::Input, [weak](float) {
            if (auto self = weak.lock()) self->Tick();
        });
        // Before the scene is torn down: nothing pending may reach the game after this.
        running->AddShutdownHook([weak] {
            if (auto self = weak.lock()) {
                self->m_engine = nullptr;
                self->m_timers.clear();
                self->m_awaiting.clear();
            }
        });
    } else {
        engine::Log::Error("[Ads] No engine is running: ad requests will not be answered.");
    }
    return core;
}

AdsCore::AdsCore(AdsSettings s) : settings(std::move(s)) {}

AdsCore::~AdsCore() {
    // The hook id belongs to the engine that issued it, so nothing is removed once another engine,
    // or none, is current.
    if (m_engine && engine::Engine::TryCurrent() == m_engine) m_engine->RemoveHook(m_hook);
}

void AdsCore::After(double seconds, std::function<void()> fn) {
    if (!m_engine) return;
    m_timers.push_back({m_engine->GetTime().unscaledTime + seconds, std::move(fn)});
}

namespace {
using engine::replay::Tape;
constexpr const char* kChannel = "ad";
constexpr const char* kScreenChannel = "ad-screen";
}  // namespace

void AdsCore::Answer(std::uint64_t seq, double seconds, std::function<nlohmann::json()> decide,
                     std::function<void(const nlohmann::json&)> deliver) {
    if (!m_engine) return;
    if (Tape::Playing()) {
        m_awaiting[seq] = std::move(deliver);
        return;
    }
    After(seconds, [seq, decide = std::move(decide), deliver = std::move(deliver)] {
        const nlohmann::json answer = decide();
        // Noted before delivery, so the answer is on the tape ahead of whatever the handler sets
        // off.
        Tape::Note(kChannel, seq, nlohmann::ordered_json(answer));
        deliver(answer);
    });
}

std::uint64_t AdsCore::NextRequest() {
    return Tape::NextSeq(kChannel);
}

bool AdsCore::ScreenEvent(std::uint64_t seq, const char* event) {
    if (Tape::Recording()) Tape::Note(kScreenChannel, seq, nlohmann::ordered_json{{"e", event}});
    if (!Tape::Playing()) return true;
    const std::optional<nlohmann::json> recorded = Tape::TakeNoted(kScreenChannel, seq);
    if (recorded && recorded->value("e", std::string()) == event) return true;
    Tape::Depart(std::string("the ad screen of request ") + std::to_string(seq) + " reported " +
                 event + ", which the recorded run did not have here");
    return false;
}

std::function<nlohmann::json()> AdsCore::DecideLoad() {
    // Weak because the closure is stored in the core's own m_timers; a shared pointer there would
    // be a cycle keeping the core alive.
    return [weak = weak_from_this()] {
        auto self = weak.lock();
        return LoadAnswer(self ? self->LoadOutcome() : std::nullopt);
    };
}

nlohmann::json AdsCore::LoadAnswer(const std::optional<AdError>& error) {
    if (!error) return {{"e", "loaded"}};
    return {{"e", "failed"}, {"code", error->code}, {"message", error->message}};
}

std::optional<AdError> AdsCore::LoadError(const nlohmann::json& answer) {
    // Anything but "loaded" counts as a failure; a missing code becomes InternalError and a
    // missing message stays empty.
    if (answer.value("e", std::string()) == "loaded") return std::nullopt;
    return AdError{answer.value("code", static_cast<int>(AdError::InternalError)),
                   answer.value("message", std::string())};
}

void AdsCore::Tick() {
    if (!m_engine) return;
    if (Tape::Playing()) {
        std::shared_ptr<AdsCore> keep = shared_from_this();
        for (auto& [seq, answer] : Tape::TakeNotedOfFrame(kChannel)) {
            auto it = m_awaiting.find(seq);
            if (it == m_awaiting.end()) {
                Tape::Depart("ad answer " + std::to_string(seq) + " was never asked for");
                continue;
            }
            // Moved out and erased first, so the running handler is not an entry of a map that a
            // shutdown during the call would clear.
            auto deliver = std::move(it->second);
            m_awaiting.erase(it);
            deliver(answer);
            if (!m_engine) return;
        }
    }
    if (m_timers.empty()) return;
    const double now = m_engine->GetTime().unscaledTime;
    // Answers may schedule more; those wait for a later frame.
    std::vector<Timer> due;
    // Due timers are moved out before any runs, because a callback may call After and grow
    // m_timers, which would invalidate the iterator. With now at 10.0, a callback that queues
    // another with 0 seconds gets due 10.0, yet it waits for the next Tick. Those due together run
    // in the order they were queued, not by due time.
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    std::shared_ptr<AdsCore> keep = shared_from_this();
    for (Timer& timer : due) {
        if (!m_engine) return;
        timer.fn();
    }
}

std::optional<AdError> AdsCore::LoadOutcome() const {
    // Tested before the fill setting, so an offline run with fill off reports NetworkError, not
    // NoFill.
    if (engine::RunSettings::Current().offline)
        return AdError{AdError::NetworkError, "Network Error"};
    if (!settings.fill) return AdError{AdError::NoFill, "No fill"};
    return std::nullopt;
}

void AdsCore::NoteRequest(const std::string& adUnitId, const AdRequest& request) {
    ++requestCount;
    lastAdUnitId = adUnitId;
    lastRequest = request;
}

}  // namespace sdk::ads
