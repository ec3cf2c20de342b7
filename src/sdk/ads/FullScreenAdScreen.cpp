/*
 * Builds the full-screen ad out of UI objects and runs its clock. Open assembles the widgets,
 * attaches the component that drives them and wires the close button to Close. After that each
 * Update adds frame time to m_elapsed, reports the play-out once, redraws through Refresh and may
 * close by itself. Close and OnDestroy are the two ways out, and m_done lets just the first of
 * them report.
 */
#include "sdk/ads/FullScreenAdScreen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/identity/ScreenKit.h"

namespace sdk::ads {

namespace sk = screenkit;
using engine::TextAnchor;

namespace {

constexpr engine::Color kBackdrop{0.02f, 0.02f, 0.04f, 0.94f};
constexpr engine::Color kScreen{0.10f, 0.12f, 0.19f, 1.0f};
constexpr engine::Color kTrack{0.30f, 0.32f, 0.38f, 1.0f};
constexpr engine::Color kAccent{0.98f, 0.76f, 0.18f, 1.0f};
constexpr engine::Color kAccent2{0.25f, 0.70f, 0.95f, 1.0f};
constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kCloseFace{0.22f, 0.23f, 0.27f, 1.0f};

// The video's frame, 16:9.
constexpr float kVideoWidth = 960;
constexpr float kVideoHeight = 540;
constexpr float kShape = 110;

}  // namespace

FullScreenAdScreen* FullScreenAdScreen::Open(engine::Scene& scene, const Options& options,
                                             std::function<void()> playedOut,
                                             std::function<void(bool)> closed) {
    // The dark layer is looked up by name, and without a "Dim" image the screen still opens, only
    // with the kit's own backdrop.
    engine::GameObject* root = sk::MakeScreen(scene, options.name);
    if (engine::GameObject* dim = root->Find("Dim"))
        if (auto* image = dim->GetComponent<engine::Image>()) image->color = kBackdrop;

    engine::GameObject* video =
        sk::AddPanel(root, "Video", {0, 140}, {kVideoWidth, kVideoHeight}, kScreen)->gameObject();
    sk::AddLabel(video, "Sponsored", options.texts.sponsored, {-kVideoWidth / 2 + 150, 225},
                 {260, 60}, 34, sk::kFaint, TextAnchor::MiddleLeft);
    engine::Image* a = sk::AddPanel(video, "ShapeA", {0, 0}, {kShape, kShape}, kAccent);
    engine::Image* b =
        sk::AddPanel(video, "ShapeB", {0, 0}, {kShape * 0.7f, kShape * 0.7f}, kAccent2);

    engine::GameObject* track =
        sk::AddPanel(root, "Progress", {0, -160}, {kVideoWidth, 16}, kTrack)->gameObject();
    // The fill covers the whole track and keeps that size; progress shows only through fillAmount,
    // which Refresh sets.
    engine::RectTransform* fillRect = sk::AddElement(track, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* fill = fillRect->gameObject()->AddComponent<engine::Image>();
    fill->color = kAccent;
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    fill->fillAmount = 0;
    fill->raycastTarget = false;

    engine::Text* countdown = sk::AddLabel(root, "Countdown", "", {0, -260}, {kVideoWidth, 100}, 54,
                                           kWhite, TextAnchor::MiddleCenter);

    // The close button sits in the top right corner whatever the screen's height.
    engine::RectTransform* corner =
        sk::AddElement(root, "Corner", {1, 1}, {1, 1}, {-150, -120}, {220, 120});
    engine::Button* close = sk::AddButton(corner->gameObject(), "Close", options.texts.close,
                                          {0, 0}, {220, 120}, kCloseFace, kWhite);

    // The component comes last because it keeps references to the widgets made above.
    auto* screen = root->AddComponent<FullScreenAdScreen>();
    screen->m_options = options;
    screen->m_playedOutFn = std::move(playedOut);
    screen->m_closedFn = std::move(closed);
    screen->m_close = close;
    screen->m_countdown = countdown;
    screen->m_fill = fill;
    screen->m_shapeA = a->GetComponent<engine::RectTransform>();
    screen->m_shapeB = b->GetComponent<engine::RectTransform>();
    // The handler holds a Ref and tests it, so a click after the screen is gone does nothing.
    engine::Ref<FullScreenAdScreen> self(screen);
    close->onClick.push_back([self] {
        if (self) self->Close();
    });
    // Without this first pass the count-down would stay blank and both shapes would sit in the
    // centre until the first Update.
    screen->Refresh();
    return screen;
}

// The result is a reference, so a static empty string stands in once the label is gone.
const std::string& FullScreenAdScreen::CountdownText() const {
    static const std::string none;
    return m_countdown ? m_countdown->text : none;
}

void FullScreenAdScreen::Close() {
    if (m_done) return;
    // Set before Destroy, so the OnDestroy that follows finds the close already handled and does
    // not report it again.
    m_done = true;
    gameObject()->GetScene().Destroy(gameObject());
    // The callback is moved out of the member before it runs, so a handler that comes back in here
    // cannot trigger it twice.
    if (m_closedFn) std::exchange(m_closedFn, nullptr)(m_playedOut);
}

void FullScreenAdScreen::Update(float) {
    if (m_done) return;
    m_elapsed += engine::Time::unscaledDeltaTime();
    if (!m_playedOut && m_elapsed >= m_options.playSeconds) {
        m_playedOut = true;
        // Drawn before the callback, so a listener that reads the count-down already sees the
        // played-out text.
        Refresh();
        if (m_playedOutFn) std::exchange(m_playedOutFn, nullptr)();
        // The play-out listener may have closed the screen.
        if (m_done) return;
    }
    Refresh();
    // With 5 s of play and 1 s after it, the screen closes in the first frame where m_elapsed
    // reaches 6. A delay of 0 closes in the play-out frame itself, still after playedOut has run.
    if (m_playedOut && m_options.closeAfterSeconds >= 0 &&
        m_elapsed >= m_options.playSeconds + m_options.closeAfterSeconds)
        Close();
}

void FullScreenAdScreen::Refresh() {
    // The tiny floor avoids dividing by zero when playSeconds is 0.
    const double play = std::max(m_options.playSeconds, 1e-6);
    if (m_fill) m_fill->fillAmount = static_cast<float>(std::clamp(m_elapsed / play, 0.0, 1.0));
    if (m_countdown) {
        // Rounded up, so 0 appears only when the time is over: at 3.2 s of 5 the remaining 1.8
        // shows as 2.
        const int left =
            static_cast<int>(std::ceil(std::max(0.0, m_options.playSeconds - m_elapsed)));
        std::string text;
        if (m_options.rewarded)
            text = m_playedOut ? m_options.texts.rewarded
                               : m_options.texts.rewardIn + " " + std::to_string(left);
        else if (!m_playedOut)
            text = std::to_string(left);
        m_countdown->text = text;
    }
    // Two shapes drifting on Lissajous paths stand for the picture.
    const float t = static_cast<float>(m_elapsed);
    // Half the free width less a margin of 20: (960 - 110) / 2 - 20 = 405, and 195 for the height.
    // The larger shape's edge then reaches 405 + 55 = 460 of the 480 to the frame's side.
    const float rangeX = (kVideoWidth - kShape) / 2 - 20;
    const float rangeY = (kVideoHeight - kShape) / 2 - 20;
    if (m_shapeA)
        m_shapeA->SetAnchoredPosition({rangeX * std::sin(t * 1.7f), rangeY * std::sin(t * 2.3f)});
    if (m_shapeB)
        m_shapeB->SetAnchoredPosition(
            {rangeX * std::cos(t * 1.1f + 1.0f), rangeY * std::sin(t * 1.9f + 2.0f)});
}

// Covers a removal that did not go through Close, such as the scene's teardown, so the owner still
// gets its one close report.
void FullScreenAdScreen::OnDestroy() {
    if (m_done) return;
    m_done = true;
    if (m_closedFn) std::exchange(m_closedFn, nullptr)(m_playedOut);
}

}  // namespace sdk::ads
