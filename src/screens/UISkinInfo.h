#pragma once
// The goal card of a background: its goal, the player's progress towards it, and its card. The
// background screen opens it for the centred background; the event-popup chain opens it to
// announce a background the player has just earned, and grants that background.
// Parts: "Dim" (with the clip "UI_SkinInfo_Dim"), "Panel", "Panel/Icon" (where the card goes,
// with the clip "UI_Skin_Open"), the texts "Panel/Text_SkinInfo", "Panel/Text_CurrentValue",
// "Panel/Text_MaxValue", the filled Image "Panel/Gauge", and "Panel/Button_OK" (with the press
// clip "UI_Pause_press"); the root plays "UI_Popup_top_Open" and "UI_Popup_top_close".
//
// The card shown is the background screen's own carousel card, borrowed and given back on
// closing; while the carousel has none, the popup makes its own from
// "Prefabs/UI/UI_Skin/" + the background's uiResourcesName and destroys it on closing.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/Object.h"
#include "screens/UIBase.h"

namespace engine {
class Image;
}
class AssetOperation;

class UISkinInfo : public UIBase {
public:
    // What the popup asks of the background screen; its owner installs the answers. Empty
    // slots: there is no carousel card (the popup makes its own) and nothing is told.
    struct Hooks {
        // The carousel's card of a background index; null when the carousel has none.
        std::function<engine::GameObject*(int backgroundIndex)> GetCarouselCard;
        // The background screen's centre info button becomes usable again.
        std::function<void()> SetCenterInfoUsable;
    };
    static void SetHooks(Hooks hooks);
    static const Hooks& GetHooks();

    // A reward opens this long after the chain asked, so the screen it comes over settles.
    static constexpr float kRewardDelay = 0.5f;
    // A card given back to the carousel sits on its row at this height.
    static constexpr float kCarouselCardY = -200.0f;
    // The games-service achievements counting owned backgrounds.
    static constexpr int kBackgroundAchievementGroup = 12;
    static constexpr const char* kCardPath = "Prefabs/UI/UI_Skin";
    // The card's shine effects, shown while its background is owned.
    static constexpr std::array<const char*, 4> kShineEffects = {"FX1_1", "Shiny1", "Shiny2",
                                                                 "Shiny3"};

    int currentbackgroundIndex = 0;
    // Opened from the background screen (no chain action, nothing granted).
    bool isSkinShop = false;
    // A reward is waiting out kRewardDelay; skinInfoTimer counts it, in scaled seconds.
    bool isSkinInfoShow = false;
    float skinInfoTimer = 0.0f;
    // The chain's action of this opening; run once, after the popup has closed.
    UIAction OnHideCompleted;
    // The card in the icon place; the parent it was borrowed from (none for a card made here).
    engine::Ref<engine::GameObject> currentBackgroundIcon;
    engine::Ref<engine::GameObject> lastBackgroundParent;
    // The card made for this opening while the carousel has none; destroyed on closing.
    engine::Ref<engine::GameObject> uiBackgroundInstance;

    engine::GameObject* goDim = nullptr;
    engine::GameObject* goPanel = nullptr;
    engine::GameObject* goIcon = nullptr;
    engine::Text* txtSkinInfo = nullptr;
    engine::Text* txtCurrentValue = nullptr;
    engine::Text* txtMaxValue = nullptr;
    engine::Image* imgGauge = nullptr;
    engine::Button* btnOk = nullptr;
    AnimationCustom* animSkinInfo = nullptr;
    AnimationCustom* animDim = nullptr;
    AnimationCustom* animIcon = nullptr;
    AnimationCustom* animOk = nullptr;

    void Kel_OnAwake() override;
    // Counts down a waiting reward and opens it.
    void Kel_OnUpdate(float deltaTime) override;

    using UIBase::Show;
    // From the background screen; customData is the background index (int). Joins the back-key
    // stack and opens at once, with the shine effects only on an owned background's card.
    void Show(const UICustomData& customData) override;
    // From the event-popup chain with an earned background index. One the player already owns
    // opens nothing: the popup goes off and OnFunction runs at once, so the chain goes on.
    // Otherwise the backdrop blocks the screen for kRewardDelay, then the card opens and the
    // background is granted (profile, analytics, games service, save); OnFunction runs once
    // the popup has closed.
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Leaves the back-key stack, then Hide.
    void OnButton_Confirm();
    // The closing clip; then the card goes back (or is destroyed), the popup goes off, the
    // background screen may open another card, and the chain's action runs.
    void Hide() override;

    // The progress shown for a background-achievement row: the account's value for its type,
    // or the goal itself when the type counts a cannon of this background's number that the
    // player owns.
    static std::int64_t CurrentValue(int backgroundIndex, int type, int condition);

private:
    // The card's look and where it came from, to give a borrowed card back as it was.
    struct Borrowed {
        int siblingIndex = 0;
        float x = 0.0f;
        bool wasActive = true;
        std::array<bool, kShineEffects.size()> shine{};
    };

    // What every opening starts with.
    void Begin(int backgroundIndex);
    void OpenReward();
    // Puts the background's card in the icon place: the carousel's, or one loaded for it, with
    // the Normal look or the Gray one, and with or without its shine effects.
    void TakeCard(bool showNormal, bool showShine);
    void PlaceCard(engine::GameObject* card);
    void OnCardLoaded(AssetOperation& operation, int request);
    void ReturnCard();
    void FillTexts();
    void Grant();
    void PlayOpenClips(bool withCardClip);
    void FinishHide(int shown);
    bool IsOwned() const;

    Borrowed _borrowed;
    bool _cardNormal = true;
    bool _cardShine = false;
    bool _isHiding = false;
    // Counts openings: a clip or a card load that ends after a newer opening is ignored.
    int _showCount = 0;
};
