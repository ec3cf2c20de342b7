#include "sdk/ads/FullScreenAd.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace sdk::ads {

FullScreenAd::FullScreenAd(std::shared_ptr<AdsCore> core, std::string kind, Callbacks callbacks)
    : m_core(std::move(core)), m_kind(std::move(kind)), m_callbacks(std::move(callbacks)) {}

FullScreenAd::~FullScreenAd() {
    if (!m_showing) return;
    m_core->fullScreenUp = false;
    if (FullScreenAdScreen* screen = m_screen.Get()) {
        // Its close would reach an owner that is going away.
        m_screen.Reset();
        screen->gameObject()->GetScene().Destroy(screen->gameObject());
    }
    if (m_pausedApp && m_core->GetEngine()) m_core->GetEngine()->SetApplicationPaused(false);
}

void FullScreenAd::Load(const std::string& adUnitId, const AdRequest& request) {
    if (m_loading) {
        engine::Log::Warning("[Ads] " + m_kind + " is already loading; the request is ignored.");
        return;
    }
    m_core->NoteRequest(adUnitId, request);
    m_adUnitId = adUnitId;
    m_loading = true;
    m_loaded = false;
    const int generation = ++m_generation;
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    m_core->Answer(
        AdsCore::NextRequest(), m_core->settings.loadSeconds,
        // Decided when the answer comes, so a change of network or fill meanwhile counts.
        m_core->DecideLoad(), [weak, generation](const nlohmann::json& answer) {
            auto self = weak.lock();
            if (!self || self->m_generation != generation) return;
            self->m_loading = false;
            if (std::optional<AdError> error = AdsCore::LoadError(answer)) {
                if (self->m_callbacks.failed) self->m_callbacks.failed(*error);
                return;
            }
            self->m_loaded = true;
            if (self->m_callbacks.loaded) self->m_callbacks.loaded();
        });
}

bool FullScreenAd::Show(FullScreenAdScreen::Options options) {
    if (!m_loaded) {
        engine::Log::Warning("[Ads] " + m_kind + " shown with no ad loaded: nothing shows.");
        return false;
    }
    if (m_core->fullScreenUp) {
        engine::Log::Warning("[Ads] another full-screen ad is up: the " + m_kind +
                             " does not show.");
        return false;
    }
    m_loaded = false;
    m_showing = true;
    m_core->fullScreenUp = true;
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    m_showRequest = AdsCore::NextRequest();
    m_core->Answer(
        m_showRequest, 0,
        [] {
            return nlohmann::json{{"e", "opened"}};
        },
        [weak, options = std::move(options)](const nlohmann::json&) {
            if (auto self = weak.lock()) self->Open(options);
        });
    return true;
}

void FullScreenAd::Open(FullScreenAdScreen::Options options) {
    engine::Engine* running = m_core->GetEngine();
    if (!running) return;
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    m_screen = FullScreenAdScreen::Open(
        running->GetScene(), options,
        [weak] {
            auto self = weak.lock();
            if (self && self->m_core->Attached() && self->m_callbacks.playedOut &&
                AdsCore::ScreenEvent(self->m_showRequest, "playedOut"))
                self->m_callbacks.playedOut();
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->OnScreenClosed();
        });
    // As a phone's app is while the vendor's ad activity covers it.
    if (m_core->pauseAppWhileFullScreen && !running->ApplicationPaused()) {
        m_pausedApp = true;
        running->SetApplicationPaused(true);
    }
    if (m_callbacks.opened) m_callbacks.opened();
}

void FullScreenAd::OnScreenClosed() {
    m_screen.Reset();
    m_showing = false;
    m_core->fullScreenUp = false;
    const bool resume = std::exchange(m_pausedApp, false);
    // Torn down with the scene: nothing goes back into the game.
    if (!m_core->Attached()) return;
    // The owner may drop this ad from its close handler: keep what is needed after it.
    std::shared_ptr<AdsCore> core = m_core;
    std::function<void()> closed = m_callbacks.closed;
    if (AdsCore::ScreenEvent(m_showRequest, "closed") && closed) closed();
    // The close is reported before the app resumes, so a handler can mark that the return
    // comes from an ad.
    if (resume && core->GetEngine()) core->GetEngine()->SetApplicationPaused(false);
}

}  // namespace sdk::ads
