/*
 * Restarts one tab button's pulse and leaves it playing only when the gold balance covers the
 * price of that button's upgrade. PlayAnimation gets the clip player through Anim(), which keeps
 * it after the first lookup, and takes the icon's placement from tables indexed by _upgradeTap, so
 * Configure rejects an index outside them.
 */
#include "screens/UIUpgradeTapAnimation.h"

#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/fx/Animation.h"
#include "engine/render/PropertyReader.h"
#include "screens/UIUpgrade.h"

void UIUpgradeTapAnimation::Kel_OnAwake() {
    Anim();
}

engine::Animation* UIUpgradeTapAnimation::Anim() {
    // The screen refreshes buttons that are off, whose creation hook has not run yet.
    if (!_anim) _anim = GetComponent<engine::Animation>();
    return _anim;
}

void UIUpgradeTapAnimation::PlayAnimation() {
    engine::Animation* anim = Anim();
    if (anim) {
        anim->Stop();
        anim->Rewind(kClip);
    }
    if (engine::GameObject* icon = gameObject()->Find("Icon")) {
        // With _upgradeTap 3 the icon gets scale 0.85 and height 12, and Tab() gives 3 / 2 = 1 for
        // the price check below.
        const float scale = kIconScale[_upgradeTap];
        icon->transform().SetLocalScale({scale, scale, scale});
        icon->transform().SetLocalPosition({0.0f, kIconHeight[_upgradeTap], 0.0f});
    }
    if (anim && GameInfo::GetGold() >= UIUpgrade::GetPrice(Tab())) anim->Play(kClip);
}

bool UIUpgradeTapAnimation::Configure(const nlohmann::json& properties, std::string* error) {
    engine::PropertyReader read(properties, "UIUpgradeTapAnimation");
    read.Int("upgradeTap", _upgradeTap);
    if (read.ok() && (_upgradeTap < 0 || _upgradeTap >= kButtonCount))
        read.Fail("\"upgradeTap\" must be 0 to 7");
    return read.Finish(error);
}
