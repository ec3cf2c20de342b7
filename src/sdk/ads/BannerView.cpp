/*
 * Loads a banner through AdsCore and draws it as a panel on its own canvas. A successful load,
 * Show and Hide each set a flag and then call Refresh, which builds the object the first time the
 * banner is both loaded and visible and afterwards only switches it on or off. Loading and showing
 * may therefore come in either order. Destroy ends this for good: it releases m_alive, which makes
 * a pending answer drop out, and removes the object.
 */
#include "sdk/ads/BannerView.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/ads/AdsCore.h"
#include "sdk/identity/ScreenKit.h"

namespace sdk::ads {

namespace sk = screenkit;

namespace {

// Phones are about 360 dp wide; the canvas is 1080 units wide on every screen.
constexpr float kPhoneWidthDp = 360;
// 1080 / 360 gives 3 units per dp, so a 320x50 banner is 960x150 canvas units.
constexpr float kCanvasUnitsPerDp = 1080 / kPhoneWidthDp;

// Serves as both anchor and pivot, with y = 1 at the top; Center falls through to the middle.
engine::Vector2 Anchor(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return {0.5f, 1};
        case AdPosition::Bottom:
            return {0.5f, 0};
        case AdPosition::TopLeft:
            return {0, 1};
        case AdPosition::TopRight:
            return {1, 1};
        case AdPosition::BottomLeft:
            return {0, 0};
        case AdPosition::BottomRight:
            return {1, 0};
        case AdPosition::Center:
            break;
    }
    return {0.5f, 0.5f};
}

}  // namespace

BannerView::BannerView(std::shared_ptr<AdsCore> core, std::string adUnitId, AdSize size,
                       AdPosition position)
    : m_core(std::move(core)),
      m_adUnitId(std::move(adUnitId)),
      m_size(size),
      m_position(position) {}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::LoadAd(const AdRequest& request) {
    if (m_destroyed) return;
    if (m_loading) {
        engine::Log::Warning("[Ads] banner is already loading; the request is ignored.");
        return;
    }
    // m_loaded is left alone, so a banner already on screen stays there during a reload, and also
    // if that reload fails.
    m_core->NoteRequest(m_adUnitId, request);
    m_loading = true;
    std::weak_ptr<bool> alive = m_alive;
    m_core->Answer(AdsCore::NextRequest(), m_core->settings.loadSeconds, m_core->DecideLoad(),
                   [this, alive](const nlohmann::json& answer) {
                       // `alive` is tested first because m_destroyed may be read only while the
                       // view still exists.
                       if (alive.expired() || m_destroyed) return;
                       // Cleared before either signal, so a handler can call LoadAd again at once.
                       m_loading = false;
                       if (std::optional<AdError> error = AdsCore::LoadError(answer)) {
                           OnAdFailedToLoad.Emit(*error);
                           return;
                       }
                       m_loaded = true;
                       Refresh();
                       OnAdLoaded.Emit();
                   });
}

void BannerView::Show() {
    m_visible = true;
    Refresh();
}

void BannerView::Hide() {
    m_visible = false;
    Refresh();
}

void BannerView::Destroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    m_alive.reset();
    // The pointer is taken before the reference is reset, and the scene is touched only while the
    // engine is attached.
    engine::GameObject* view = m_view.Get();
    m_view.Reset();
    if (view && m_core->Attached()) view->GetScene().Destroy(view);
}

bool BannerView::IsOnScreen() const {
    return !m_destroyed && m_loaded && m_visible && m_view;
}

float BannerView::GetHeightInPixels() const {
    engine::Engine* running = engine::Engine::TryCurrent();
    // A screen 720 pixels wide gives 2 pixels per dp, so a height of 50 dp is 100 pixels; with no
    // engine the factor is 3, giving 150.
    const float density = running ? running->ScreenWidth() / kPhoneWidthDp : kCanvasUnitsPerDp;
    return static_cast<float>(m_size.height) * density;
}

float BannerView::GetWidthInPixels() const {
    engine::Engine* running = engine::Engine::TryCurrent();
    const float density = running ? running->ScreenWidth() / kPhoneWidthDp : kCanvasUnitsPerDp;
    return static_cast<float>(m_size.width) * density;
}

void BannerView::Refresh() {
    if (m_destroyed || !m_core->Attached()) return;
    const bool shown = m_loaded && m_visible;
    if (!shown) {
        if (engine::GameObject* view = m_view.Get()) view->SetActive(false);
        return;
    }
    if (engine::GameObject* view = m_view.Get()) {
        view->SetActive(true);
        return;
    }
    engine::Scene& scene = m_core->GetEngine()->GetScene();
    engine::GameObject* root = scene.CreateGameObject("BannerAd " + m_adUnitId);
    root->AddComponent<engine::Canvas>()->sortingOrder = sk::kSortingOrder - 1;
    // With anchor and pivot equal, a zero offset sets the panel flush with its edge or corner: for
    // Bottom, {0.5, 0} puts its bottom middle on that of the canvas.
    const engine::Vector2 anchor = Anchor(m_position);
    const engine::Vector2 size{m_size.width * kCanvasUnitsPerDp, m_size.height * kCanvasUnitsPerDp};
    engine::RectTransform* panel = sk::AddElement(root, "Banner", anchor, anchor, {0, 0}, size);
    panel->SetPivot(anchor);
    panel->SetAnchoredPosition({0, 0});
    panel->gameObject()->AddComponent<engine::Image>()->color = sk::kPanel;
    sk::AddFillLabel(panel->gameObject(), "Text",
                     "Ad " + std::to_string(m_size.width) + "x" + std::to_string(m_size.height), 40,
                     sk::kFaint, engine::TextAnchor::MiddleCenter);
    // The root is kept, not the panel, so switching or destroying it takes the canvas along.
    m_view = root;
}

}  // namespace sdk::ads
