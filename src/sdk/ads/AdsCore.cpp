/*
 * Runs delayed callbacks in the engine's input phase and decides how an ad load ends. Create hooks
 * Tick into the running engine, After queues a callback with its due time, and Tick runs those
 * that have come due. m_engine is the switch for all of this: it is null when no engine ran at
 * creation or once shutdown has begun, and After and Tick then do nothing.
 */
#include "sdk/ads/AdsCore.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunSettings.h"

namespace sdk::ads {

AdsSettings AdsSettings::FromEnvironment() {
    AdsSettings settings;
    if (const char* fill = std::getenv("ADS_FILL")) settings.fill = std::string_view(fill) != "0";
    return settings;
}

std::shared_ptr<AdsCore> AdsCore::Create(AdsSettings settings) {
    std::shared_ptr<AdsCore> core(new AdsCore(std::move(settings)));
    if (engine::Engine* running = engine::Engine::TryCurrent()) {
        core->m_engine = running;
        // The engine's hooks hold only a weak pointer, so they do not keep the core alive after
        // its owners let go.
        std::weak_ptr<AdsCore> weak = core;
        core->m_hook = running->AddHook(engine::Engine::Phase::Input, [weak](float) {
            if (auto self = weak.lock()) self->Tick();
        });
        // Before the scene is torn down: nothing pending may reach the game after this.
        running->AddShutdownHook([weak] {
            if (auto self = weak.lock()) {
                self->m_engine = nullptr;
                self->m_timers.clear();
            }
        });
    } else {
        engine::Log::Error("[Ads] No engine is running: ad requests will not be answered.");
    }
    return core;
}

AdsCore::AdsCore(AdsSettings s) : settings(std::move(s)) {}

AdsCore::~AdsCore() {
    if (m_engine && engine::Engine::TryCurrent() == m_engine) m_engine->RemoveHook(m_hook);
}

void AdsCore::After(double seconds, std::function<void()> fn) {
    if (!m_engine) return;
    m_timers.push_back({m_engine->GetTime().unscaledTime + seconds, std::move(fn)});
}

void AdsCore::Tick() {
    if (!m_engine || m_timers.empty()) return;
    const double now = m_engine->GetTime().unscaledTime;
    // Answers may schedule more; those wait for a later frame.
    std::vector<Timer> due;
    // Due timers are moved out before one runs, because a callback may call After and so change
    // m_timers during the walk. They run in the order they were queued, not by due time.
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
        // A callback may bring the engine down; the answers left in this batch are then dropped.
        if (!m_engine) return;
        timer.fn();
    }
}

std::optional<AdError> AdsCore::LoadOutcome() const {
    // Tested before the fill setting, so an offline run reports NetworkError even when fill is
    // off.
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
