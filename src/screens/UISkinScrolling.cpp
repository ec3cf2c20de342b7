/*
 * Moves a row of cards in fixed steps over one number, the content's x. Build lays the cards out
 * and records for each the content x that centres it; each step compares the content with those
 * positions, eases the card scales, tells the screen about the centred card and, once the row is
 * slow, eases the content onto the nearest one. The card vectors share one index, with card i
 * standing for background i + 1. Steps run only between Build and Stop, and only while
 * isStartScroll is set, which no method here does.
 */
#include "screens/UISkinScrolling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/PropertyReader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "screens/UISkin.h"

void UISkinScrolling::Kel_OnAwake() {
    scrollRect = GetComponent<engine::ScrollRect>();
    // Without a ScrollRect contentRect stays null as well: the fixed step then returns at its
    // guard and SetContentX does nothing.
    if (!scrollRect) return;
    contentRect = scrollRect->content();
    scrollRect->onBeginDrag.push_back([this] { Scrollings(true); });
    scrollRect->onEndDrag.push_back([this] { Scrollings(false); });
}

void UISkinScrolling::Scrollings(bool scroll) {
    isScrolling = scroll;
}

// With the default offset 0.2 and pan 520 the product is 104, so a card is full size up to 104
// units from the middle, about 0.945 at 110, and down to 0.8 from 130 on.
float UISkinScrolling::TargetScale(float distance, float offset, float pan) {
    // At the middle itself the division gives infinity, which the clamp turns into full size.
    const float scale = offset * (1.0f / (distance / pan));
    return std::clamp(scale, kMinScale, kMaxScale);
}

// Callers pass the current value as `from` at each step, so the value closes a share of the
// remaining gap rather than running a fixed course. With t 0.2 the eased share is 3 × 0.04 − 2 ×
// 0.008 = 0.104, about a tenth of the gap.
float UISkinScrolling::SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float UISkinScrolling::ContentX() const {
    return contentRect ? contentRect->anchoredPosition().x : 0.0f;
}

void UISkinScrolling::SetContentX(float x) {
    if (!contentRect) return;
    contentRect->SetAnchoredPosition({x, contentRect->anchoredPosition().y});
}

namespace {

// A card that was never laid out would take its template's place back at its first layout;
// its anchored position is what the layout keeps.
void Place(engine::GameObject& card, float x) {
    if (auto* rect = card.GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({x, UISkinScrolling::kCardY});
    else
        card.transform().SetLocalPosition({x, UISkinScrolling::kCardY, 0.0f});
}

}  // namespace

void UISkinScrolling::Build(const std::vector<engine::GameObject*>& cards) {
    instPans.clear();
    pansPos.clear();
    pansScale.clear();
    newMark.clear();
    engine::Transform* content = contentRect ? &contentRect->transform() : nullptr;
    float firstX = 0.0f;
    float firstWidth = 0.0f;
    float x = 0.0f;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        engine::GameObject* card = cards[i];
        if (card) {
            card->transform().SetParent(content, false);
            card->SetActive(true);
        }
        if (i == 0) {
            // Only the first card is measured, and its width spaces the whole row. If it is null,
            // x and width are 0 and the cards stand kCardGap apart.
            auto* rect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
            firstX = rect ? rect->anchoredPosition().x
                          : (card ? card->transform().localPosition().x : 0.0f);
            firstWidth = rect ? rect->sizeDelta().x : 0.0f;
            x = firstX;
        } else {
            x += firstWidth + kCardGap;
        }
        if (card) Place(*card, x);
        // A null card still gets an entry in every vector and a place in the row; skipping it
        // would shift the background index of the cards after it.
        instPans.emplace_back(card);
        // The content moves left to centre a card further right, hence the minus. With the first
        // card at x 0 and 400 wide, the cards sit at 0, 600 and 1200, and the recorded positions
        // are 0, -600 and -1200.
        pansPos.push_back(i == 0 ? 0.0f : -x);
        pansScale.push_back({kMinScale, kMinScale});
        newMark.emplace_back(card ? card->Find("Normal/NewMark") : nullptr);
    }
    skinCount = static_cast<int>(cards.size());
    currentFocusingBackground = -1;
    isInitialized = true;
}

void UISkinScrolling::CenterAt(int cardIndex) {
    // The clamp below needs at least one card: with none its upper bound would be -1, under the
    // lower one, which std::clamp does not allow.
    if (pansPos.empty()) return;
    cardIndex = std::clamp(cardIndex, 0, static_cast<int>(pansPos.size()) - 1);
    if (scrollRect) scrollRect->StopMovement();
    SetContentX(pansPos[static_cast<std::size_t>(cardIndex)]);
    selectedPanId = cardIndex;
    // Told again at the next step, so the screen hears which card is centred now.
    currentFocusingBackground = -1;
    for (std::size_t i = 0; i < instPans.size(); ++i) {
        const float scale = static_cast<int>(i) == cardIndex ? kMaxScale : kMinScale;
        // The stored scale has to change together with the transform, because the next step eases
        // from the stored one and would bring the old size back.
        pansScale[i] = {scale, scale};
        if (engine::GameObject* card = instPans[i].Get())
            card->transform().SetLocalScale({scale, scale, 1.0f});
    }
}

void UISkinScrolling::Stop() {
    // Both flags are cleared before the guard, so the steps end even without a ScrollRect.
    // isInitialized stays set, and GetCard goes on answering.
    isStartScroll = false;
    isScrolling = false;
    if (!scrollRect) return;
    scrollRect->EndDrag();
    scrollRect->StopMovement();
}

engine::GameObject* UISkinScrolling::GetCard(int backgroundIndex) const {
    // Background indices start at 1, so 0 and anything above the number of cards have no card.
    if (!isInitialized || backgroundIndex < 1 ||
        backgroundIndex > static_cast<int>(instPans.size()))
        return nullptr;
    return instPans[static_cast<std::size_t>(backgroundIndex - 1)].Get();
}

void UISkinScrolling::SetButtons(bool active) {
    if (!uiSkin) return;
    uiSkin->ButtonActive(active);
    uiSkin->SetCenterInfoUsable(active);
}

void UISkinScrolling::Kel_OnFixedUpdate(float fixedDeltaTime) {
    if (!isInitialized || !isStartScroll || !scrollRect || !contentRect || pansPos.empty()) return;
    float x = ContentX();

    // Thrown past either end, the row stops there and snaps back onto the end card.
    if (!isScrolling && (x > pansPos.front() || x < pansPos.back())) scrollRect->StopMovement();
    const float speed = std::fabs(scrollRect->velocity().x);
    const bool gliding = isScrolling || speed > 0.0f;
    // Buttons go off in every step that moves and come back below only when a card is centred and
    // the row rests.
    if (gliding) SetButtons(false);

    float nearest = std::numeric_limits<float>::max();
    int centred = -1;
    const float step = scaleSpeed * fixedDeltaTime;
    for (std::size_t i = 0; i < pansPos.size(); ++i) {
        const float distance = std::fabs(x - pansPos[i]);
        // The strict comparison gives a tie to the lower index. As the list is not empty,
        // selectedPanId is valid by the time the snap uses it.
        if (distance < nearest) {
            nearest = distance;
            selectedPanId = static_cast<int>(i);
        }
        const float target = TargetScale(distance, scaleOffset, panOffset);
        engine::Vector2& scale = pansScale[i];
        scale.x = SmoothStep(scale.x, target, step);
        scale.y = SmoothStep(scale.y, target, step);
        engine::GameObject* card = instPans[i].Get();
        // A card lent to the goal card keeps the size it has there.
        if (card && card->parent() == contentRect->gameObject())
            card->transform().SetLocalScale({scale.x, scale.y, 1.0f});
        // The eased scale is tested, not the target, so a card counts as centred only once it has
        // visibly grown. If two cards are at kCentredScale or above, the higher index wins.
        if (scale.x >= kCentredScale) centred = static_cast<int>(i);
    }
    // The screen is told only on a change. Losing the centred card is remembered as -1 without a
    // call, so coming back to the same card tells the screen again.
    if (centred != currentFocusingBackground) {
        currentFocusingBackground = centred;
        if (centred >= 0 && uiSkin) uiSkin->SetSkinIndex(centred + 1);
    }
    if (centred >= 0 && !gliding) SetButtons(true);

    // `speed` still holds the value read before this stop: a released row at 300 is halted and
    // starts snapping in the same step, while one at 500 returns below and glides on.
    if (speed < kSnapSpeedLimit && !isScrolling) scrollRect->StopMovement();
    if (speed > kSnapSpeedLimit || isScrolling) return;
    x = SmoothStep(x, pansPos[static_cast<std::size_t>(selectedPanId)], snapSpeed * fixedDeltaTime);
    SetContentX(x);
}

bool UISkinScrolling::Configure(const nlohmann::json& properties, std::string* error) {
    engine::PropertyReader read(properties, "UISkinScrolling");
    read.Float("panOffset", panOffset);
    read.Float("snapSpeed", snapSpeed);
    read.Float("scaleOffset", scaleOffset);
    read.Float("scaleSpeed", scaleSpeed);
    // TargetScale divides by panOffset. Written as a negated comparison, the test refuses NaN
    // along with zero and negative values.
    if (read.ok() && !(panOffset > 0.0f)) read.Fail("\"panOffset\" must be above 0");
    return read.Finish(error);
}

void UISkinScrolling::RegisterTemplateType() {
    engine::ComponentRegistry::Register(
        "UISkinScrolling",
        [](engine::GameObject& owner, const nlohmann::json& properties,
           std::string* error) -> engine::Component* {
            auto* scrolling = owner.AddComponent<UISkinScrolling>();
            return scrolling->Configure(properties, error) ? scrolling : nullptr;
        });
}
