#pragma once
// The cannon shop: every cannon of the shop order as a card on a horizontal carousel. The card
// nearest the centre grows, plays its shooting clip and, when owned, fires a demonstration
// volley with the cannon's own bullets and missiles. Below it: the focused cannon's name and
// bonuses, the select button and the unlock button, which spends coins on a random coin cannon
// the player lacks. Closing the shop selects the focused cannon when it is owned.
//
// Parts: "Scroll View" (ScrollRect, content "Viewport/Content"), "Count/Text_Count",
// "Info/Text_Name", "Info/Speed/Text_Speed", "Info/Power/Text_Power", "Info/Coins/Text_Coins",
// "Button_OK" and "Button_OK_Center" (each with "Text" and the clip "UI_Pause_press"),
// "Button_Unlock" (with "Text_Price", clip "UI_Upgrade_Button_Press"),
// "Button_Unlock_Unable" (with "Text_UnlockPrice"), "UnlockBadge" (clip "UI_Skin_Open"),
// "Button_Random" (with "Check"), and "BulletEnd", the height above which demonstration
// bullets leave. The root plays "UI_Cannon_Open" and "UI_Cannon_Close".
//
// The cards are the cannons' shop templates (CharacterManager::LoadUICharacterAsync), each with
// "Tank", "TankGray", "premium/Text", "new", "Tank01Effect", "bulletPosition", "guidedPos1",
// "guidedPos2" and the clips "UI_Tank_Idle" and "UI_Tank_Shoot".
#include <cstdint>
#include <string>
#include <vector>

#include "screens/UIBase.h"
#include "screens/UICannonScrolling.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine
class AnimationCustom;

class UICannon : public UIBase {
public:
    UICannonScrolling* m_scrolling = nullptr;
    engine::Text* _txtSpeed = nullptr;
    engine::Text* _txtPower = nullptr;
    engine::Text* _txtCoins = nullptr;
    engine::Text* _txtName = nullptr;
    engine::Text* _txtPrice = nullptr;
    engine::Text* _txtUnlockPrice = nullptr;
    engine::Text* _txtCannonCount = nullptr;
    engine::GameObject* _btnOk = nullptr;
    engine::GameObject* _btnOkCenter = nullptr;
    engine::GameObject* _btnUnlock = nullptr;
    engine::GameObject* _btnUnlock_Unable = nullptr;
    engine::GameObject* _imgCheck = nullptr;
    engine::GameObject* _unlockBadge = nullptr;
    engine::Transform* _bulletEnd = nullptr;
    AnimationCustom* _animCannon = nullptr;
    int currentCannonIndex = 0;
    bool isMoveRect = false;
    int moveCannonIndex = 0;
    bool isBulletShow = false;
    bool isSelected = false;

    // The cards: configuration's viewCannons without the empty slots, in order.
    static std::vector<int> ShopCannons();
    // Owned, or a cash cannon (flag 2).
    static bool IsOwned(int c);
    // The unlock price: the price row of the number of coin cannons owned.
    static std::int64_t UnlockPrice();
    // Shop coin cannons (not cash, not flag 3) the player lacks.
    static std::vector<int> UnlockCandidates();

    void Kel_OnAwake() override;

    // Every form opens the shop (data and completions are not used).
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Selects the focused cannon first when the player has not chosen; the change's
    // completion closes the shop.
    void Hide() override;

    void OnButton_Select();
    void OnButton_SelectOnCenter();
    void OnButton_BuyCannons();
    void OnButton_RandomUse();

    void RefreshCannonCount();
    void RefreshPrice();
    void RefreshCannon(int c);
    void RefreshBuyButton();
    void RefreshRandomCheck();
    // The select button usable (true) or not, grey while not.
    void SetSelectUsable(bool usable);
    // The unlock glide, every physics step while isMoveRect.
    void Kel_OnFixedUpdate(float fixedDeltaTime) override;

    // The height of the bullet end marker in world space of the interface.
    float BulletEndY() const;

private:
    void Open();
    void OnCarouselReady();
    void Select(bool centred);
    void OnCannonChanged(bool centred);
    void FinishHide();
    static void MoveShotsToLayer(bool preview, float endY);

    int _showCount = 0;
    bool _building = false;
};
