#pragma once
// The lobby's start area: a touch anywhere on the play field starts the level, and after five
// idle seconds a hint ("Hint") grows in to say so.
// Parts: the root (a full-screen Button on a clear raycast-target Image) and "Hint".
#include <functional>

#include "framework/ScenePlayState.h"
#include "screens/UIBase.h"

class UISwipe : public UIBase {
public:
    // The scene flow's SetState; when empty the state goes to ScenePlayStateManager when one
    // exists.
    struct Hooks {
        std::function<void(ScenePlayState state)> SetScenePlayState;
    };
    static void SetHooks(Hooks hooks);
    static const Hooks& GetHooks();

    static constexpr float kHintDelay = 5.0f;     // idle seconds before the hint shows
    static constexpr float kHintGrowTime = 0.2f;  // seconds

    engine::GameObject* goHint = nullptr;
    // Seconds since the area was shown or the hint last grew.
    float swipeTimer = 0.0f;

    void Kel_OnAwake() override;
    void Kel_OnUpdate(float deltaTime) override;

    // Every form: the hint at scale 0, the timer at 0.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // A finger down on the area starts the level, except while a cleared level is shown or
    // while the state's touch rule says no (UIHooks::CanTouchStartPlay).
    void OnPointerDown();

private:
    void Open();
};
