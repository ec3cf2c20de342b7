#pragma once
// The background screen's carousel: one card per background in a row, dragged sideways through
// the scroll view it sits on. Every physics step each card grows towards full size as it nears
// the middle and shrinks to 0.8 away from it; once the drag and the glide have slowed down, the
// row snaps onto the nearest card. The card that reaches 0.95 is the centred one: the screen is
// told its background and makes its buttons usable while the row rests.
//
// Template JSON (on the scroll view's object, next to its ScrollRect; every key optional):
//   {"type": "UISkinScrolling", "panOffset": 520, "snapSpeed": 10, "scaleOffset": 0.2,
//    "scaleSpeed": 10}
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/MnExtention.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
}  // namespace engine
class UISkin;

class UISkinScrolling : public MnExtention {
public:
    // The gap between two cards and the height of the row in the content, in layout units.
    static constexpr float kCardGap = 200.0f;
    static constexpr float kCardY = -200.0f;
    static constexpr float kMinScale = 0.8f;
    static constexpr float kMaxScale = 1.0f;
    // A card at least this big is the centred one.
    static constexpr float kCentredScale = 0.95f;
    // Below this speed (layout units per second) a released row stops gliding and snaps.
    static constexpr float kSnapSpeedLimit = 400.0f;

    // Tuning from the layout. A card's target scale is scaleOffset × panOffset ÷ its distance
    // from the middle, so it is full size within scaleOffset × panOffset of it; snapSpeed and
    // scaleSpeed are the smoothing steps per second.
    float panOffset = 520.0f;
    float snapSpeed = 10.0f;
    float scaleOffset = 0.2f;
    float scaleSpeed = 10.0f;

    // By card: the card (background i + 1), the content x that centres it, its scale, and its
    // "new" mark.
    std::vector<engine::Ref<engine::GameObject>> instPans;
    std::vector<float> pansPos;
    std::vector<engine::Vector2> pansScale;
    std::vector<engine::Ref<engine::GameObject>> newMark;
    engine::RectTransform* contentRect = nullptr;
    engine::ScrollRect* scrollRect = nullptr;
    // The card nearest the middle, which a snap goes to.
    int selectedPanId = 0;
    // The finger is dragging the row.
    bool isScrolling = false;
    // The screen is open: the steps run.
    bool isStartScroll = false;
    // The cards are in the row.
    bool isInitialized = false;
    // The centred card; -1 while none is.
    int currentFocusingBackground = -1;
    int skinCount = 0;
    // Told of the centred background and of the buttons' state.
    UISkin* uiSkin = nullptr;

    void Kel_OnAwake() override;
    void Kel_OnFixedUpdate(float fixedDeltaTime) override;

    // The scroll view's drag start (true) and end (false).
    void Scrollings(bool scroll);

    // Puts cards[i] (the card of background i + 1; null for one that has none) into the row in
    // order, switched on; the first keeps its x, each next one goes the first card's width and
    // kCardGap further right.
    void Build(const std::vector<engine::GameObject*>& cards);
    // The row at once on card `cardIndex`, that card full size and the others at kMinScale.
    void CenterAt(int cardIndex);
    // Lets go of a drag and ends the glide; the steps stop until the screen opens again.
    void Stop();
    // The card of a background index in the row; null when the row has none.
    engine::GameObject* GetCard(int backgroundIndex) const;

    float ContentX() const;
    void SetContentX(float x);

    // clamp(scaleOffset × (1 ÷ (distance ÷ panOffset)), kMinScale, kMaxScale).
    static float TargetScale(float distance, float scaleOffset, float panOffset);
    // Eased interpolation from `from` to `to`: t clamped to 0..1, then 3t² − 2t³.
    static float SmoothStep(float from, float to, float t);

    bool Configure(const nlohmann::json& properties, std::string* error);
    // Makes "UISkinScrolling" known to screen templates.
    static void RegisterTemplateType();

private:
    void SetButtons(bool active);
};
