#pragma once
// The pulse of one of the upgrade screen's eight tab buttons, which says that its upgrade is
// affordable. `_upgradeTap` names the button: 2 × the upgrade (TapGroup), plus 1 for the
// selected look. The button's Animation holds the clip "UI_Upgrade_Tap", which scales the
// child "Icon" about the size this component gives it.
//
// Template JSON (on a tab with an "Animation" and an "Icon"):
//     {"type": "UIUpgradeTapAnimation", "upgradeTap": 3}
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/MnExtention.h"

namespace engine {
class Animation;
}

class UIUpgradeTapAnimation : public MnExtention {
public:
    static constexpr const char* kClip = "UI_Upgrade_Tap";
    static constexpr int kButtonCount = 8;
    // The icon's local height and scale on each button.
    static constexpr float kIconHeight[kButtonCount] = {40, 19, 40, 12, 40, 13.4f, 40, 12};
    static constexpr float kIconScale[kButtonCount] = {1.1f, 0.85f, 1.13f, 0.85f,
                                                       1.1f, 0.85f, 1.07f, 0.8f};

    engine::Animation* _anim = nullptr;
    int _upgradeTap = 0;
    std::int64_t conditionGold = 0;  // not read

    void Kel_OnAwake() override;
    // Stops and rewinds the pulse, puts the icon at its height and scale, then plays the pulse
    // from the start when the balance covers the price of the button's upgrade. Works on a
    // button that is off: the pulse runs once it shows.
    void PlayAnimation();
    // The upgrade (TapGroup value) of the button.
    int Tab() const { return _upgradeTap / 2; }

    bool Configure(const nlohmann::json& properties, std::string* error);

private:
    engine::Animation* Anim();
};
