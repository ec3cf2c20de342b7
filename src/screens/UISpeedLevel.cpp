/*
 * Turns a Speed into one sound and one clip, then switches its object off. The Show forms all end
 * in Open, and completion actions passed to them are not run.
 */
#include "screens/UISpeedLevel.h"

#include "engine/GameObject.h"
#include "framework/AnimationCustom.h"

void UISpeedLevel::Kel_OnAwake() {
    _animSpeedLevel = GetComponent<AnimationCustom>();
}

void UISpeedLevel::Show(const UICustomData& customData) {
    const Speed* speed = customData.As<Speed>();
    Open(speed ? *speed : Speed::None);
}

void UISpeedLevel::Show(UIAction) {
    Open(Speed::None);
}

void UISpeedLevel::Show(const UICustomData& customData, UIAction) {
    Show(customData);
}

void UISpeedLevel::Open(Speed speed) {
    ++_showCount;
    if (speed == Speed::None) {
        // Switched on by its entity to show nothing: a banner left on would catch no clip end.
        gameObject()->SetActive(false);
        return;
    }
    const bool up = speed == Speed::Up;
    PlayOneShot(up ? "speed_up" : "speed_down");
    // The callback keeps this opening's number, so the end of an older clip cannot switch off a
    // banner shown again meanwhile.
    const int shown = _showCount;
    PlayAnimation(_animSpeedLevel, up ? "UI_SpeedUp_Open" : "UI_SpeedDown_Open", [this, shown] {
        if (shown == _showCount) gameObject()->SetActive(false);
    });
}
