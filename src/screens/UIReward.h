#pragma once
// The gift popup: hands out one post of the inbox. The event-popup chain opens it with a
// completion that continues the chain (which shows the next gift while any is waiting). It
// takes the all-users posts while any of them waits, else the player's own, consumes the last
// one on the service behind the loading overlay, then shows and grants its items.
// Parts: "Panel" (kept off until the post is consumed), "Panel/RewardImage" (clip
// "UI_Reward_Image"), the amounts' row "Panel/Items" with one slot a kind, "Coin" and
// "ExtraLife" (each an "Icon" and a "Text_Amount"; the slots in use stand side by side,
// centred), "Panel/Text_Name" (Text), "Panel/CannonPos" (where a cannon gift's model stands),
// "Panel/Button_Get" (Button with the press clip "UI_Pause_press"); the root plays
// "UI_Popup_top_Open" and "UI_Popup_top_close".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "screens/UIBase.h"
#include "services/InBoxPost.h"

class UIReward : public UIBase {
public:
    engine::GameObject* goPanel = nullptr;
    engine::GameObject* goRewardImage = nullptr;
    // The amount slots: coins and extra lives.
    engine::GameObject* goCoin = nullptr;
    engine::GameObject* goExtraLife = nullptr;
    engine::GameObject* goCannonPos = nullptr;
    engine::Text* txtCoinAmount = nullptr;
    engine::Text* txtExtraLifeAmount = nullptr;
    engine::Text* txtName = nullptr;
    engine::Button* btnGet = nullptr;
    AnimationCustom* animReward = nullptr;
    AnimationCustom* animRewardImage = nullptr;
    AnimationCustom* animGet = nullptr;

    // The chain's completion, run once when the popup has closed.
    UIAction OnCompleted;
    // The kind whose post this popup handed out; cleared when that kind has no post left.
    bool _isAllUserPostRewarded = false;
    bool _isUserPostRewarded = false;
    // The model of a cannon gift, destroyed when the popup closes.
    engine::Ref<engine::GameObject> _currentCannonObject;

    void Kel_OnAwake() override;

    // Plays "popup", shows the loading overlay and asks the service to consume the post; the
    // popup opens and grants the items when the service has answered. Without a post to take,
    // or when the service does not consume it, the overlay goes and the popup closes without
    // granting anything or continuing the chain.
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    void Show(UIAction OnFunction) override { Show(UICustomData{}, std::move(OnFunction)); }
    void Show(const UICustomData& customData) override { Show(customData, UIAction{}); }
    // The closing clip, the cannon model destroyed, off, then the completion.
    void Hide() override;
    // Once per gift, after its post was consumed: one post fewer of its kind (the kind's
    // arrived flag and rewarded mark cleared at 0), the press clip, then Hide.
    void OnButton_GetReward();

private:
    using Items = std::vector<Platform::PostItem>;

    void OnConsumed(bool consumed, Items items, bool isAllUsers);
    // Grants the items of the gift shown as `shown` from `index` on, in order; a cannon goes on
    // with the next item once its model is made.
    void GrantItems(std::shared_ptr<const Items> items, std::size_t index, int shown);
    void GrantCannon(std::shared_ptr<const Items> items, std::size_t index, int shown);
    void OnCannonLoaded(engine::GameObject* model, int cannonIndex,
                        std::shared_ptr<const Items> items, std::size_t index, int shown);
    // Adds an item's amount to its kind's slot (several items of one kind show their sum) and
    // lays the slots in use out side by side.
    void ShowAmount(engine::GameObject* slot, engine::Text* text, std::uint64_t& shown,
                    std::uint32_t amount);
    void LayOutItems();
    void GiveUp();
    void DestroyCannonModel();

    // The sums the slots show.
    std::uint64_t _coinAmount = 0;
    std::uint64_t _extraLifeAmount = 0;
    bool _isAllUsersPost = false;
    // The post was consumed and the popup opened: the get button may act.
    bool _isOpened = false;
    bool _isGot = false;
    bool _isClosing = false;
    // Raised on every show, so answers and clip ends of an earlier showing change nothing.
    int _showCount = 0;
};
