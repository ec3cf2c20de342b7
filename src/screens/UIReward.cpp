/*
 * Collects one inbox post for the player. Show picks the post and asks the service to consume it;
 * only a positive answer reaches OnConsumed, which opens the popup and starts GrantItems. That
 * walk goes item by item, except that a cannon leaves it for a model load and OnCannonLoaded
 * re-enters it at the next index. OnButton_GetReward then lowers the inbox count and leads through
 * Hide to the chain's completion. Each delayed step carries the _showCount it started under, so it
 * can tell whether its gift is still the one on screen.
 */
#include "screens/UIReward.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"
#include "screens/UICoinLife.h"
#include "screens/UIManager.h"
#include "services/InBox.h"
#include "services/InBoxManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;
using Platform::PostItemType;

// May be null, so callers test the result before refreshing the bar; the grant itself does not
// depend on it.
UICoinLife* CoinLife() {
    return UIManager::Instance()->CoinLife.GetComponent<UICoinLife>();
}

void Save() {
    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
}

// The post at `count` − 1 of `posts`, when there is one.
template <class Post>
const Post* PostAt(const std::optional<std::vector<Post>>& posts, int count) {
    // Counts are one-based: with three posts, a count of 3 gives the element at index 2, while 0
    // or 4 gives null. The lower bound is tested before the cast, because a negative count would
    // turn into a huge size.
    if (!posts || count < 1 || static_cast<std::size_t>(count) > posts->size()) return nullptr;
    return &(*posts)[static_cast<std::size_t>(count - 1)];
}

}  // namespace

void UIReward::Kel_OnAwake() {
    animReward = GetComponent<AnimationCustom>();
    goPanel = FindPart("Panel");
    goRewardImage = FindPart("Panel/RewardImage");
    animRewardImage = FindPart<AnimationCustom>("Panel/RewardImage");
    goCoin = FindPart("Panel/Items/Coin");
    goExtraLife = FindPart("Panel/Items/ExtraLife");
    txtCoinAmount = FindPart<engine::Text>("Panel/Items/Coin/Text_Amount");
    txtExtraLifeAmount = FindPart<engine::Text>("Panel/Items/ExtraLife/Text_Amount");
    goCannonPos = FindPart("Panel/CannonPos");
    txtName = FindPart<engine::Text>("Panel/Text_Name");
    btnGet = FindPart<engine::Button>("Panel/Button_Get");
    animGet = FindPart<AnimationCustom>("Panel/Button_Get");
    if (btnGet) btnGet->onClick.push_back([this] { OnButton_GetReward(); });
}

void UIReward::Show(const UICustomData&, UIAction OnFunction) {
    const int shown = ++_showCount;
    _isOpened = false;
    _isGot = false;
    // A closing clip cut short by a new showing returns before it clears this flag, so it has to
    // be cleared here; otherwise Hide would return at once for the new gift.
    _isClosing = false;
    DestroyCannonModel();
    PlayOneShot("popup");
    UIManager::Instance()->Loading.Show();
    SetActive(goPanel, false);
    SetActive(goRewardImage, true);
    SetActive(goCoin, false);
    SetActive(goExtraLife, false);
    _coinAmount = 0;
    _extraLifeAmount = 0;
    if (txtName) txtName->text.clear();
    OnCompleted = std::move(OnFunction);

    InBoxManager* counts = InBoxManager::Instance();
    Platform::InBox& inbox = Platform::InBox::Instance();
    const bool isAllUsers = counts->allUserRewardCount != 0;
    std::string postId;
    std::vector<Platform::PostItem> items;
    if (isAllUsers) {
        const Platform::AllUserPost* post =
            PostAt(inbox.GetAllUsersPosts(), counts->allUserRewardCount);
        if (post) {
            // The id and the items are copied out of the post, so the later answer does not rely
            // on this pointer.
            postId = post->postId;
            items = post->items;
        }
    } else {
        const Platform::UserPost* post = PostAt(inbox.GetUserPosts(), counts->userRewardCount);
        if (post) {
            postId = post->postId;
            items = post->items;
        }
    }
    // Covers both a count that points at no post and a post without an id, since neither can be
    // consumed.
    if (postId.empty()) {
        MnDebug::LogWarning("[UIReward] No post to hand out.");
        GiveUp();
        return;
    }

    // The answer may arrive after the popup object is gone or has been shown again, so it tests
    // this reference and the show number before touching the popup.
    engine::Ref<UIReward> self(this);
    // Mutable, because the answer moves its captured items on to OnConsumed; it is made to be
    // called once.
    auto answered = [self, shown, items, isAllUsers](bool consumed) mutable {
        if (self && shown == self->_showCount)
            self->OnConsumed(consumed, std::move(items), isAllUsers);
    };
    if (isAllUsers)
        inbox.ConsumeAllUserPostAsync(GameInfo::account.uid, postId, std::move(answered));
    else
        inbox.ConsumeUserPostAsync(GameInfo::account.uid, postId, std::move(answered));
}

void UIReward::GiveUp() {
    // Waiting on the overlay for an answer that will not come would hold the player for good.
    // The chain ends here rather than ask again at once; what the service still holds waits
    // for the next visit.
    UIManager::Instance()->Loading.Hide();
    OnCompleted = nullptr;
    // Switched off directly instead of through Hide: on this path the panel has not been opened,
    // so there is nothing for a closing clip to close.
    gameObject()->SetActive(false);
}

void UIReward::OnConsumed(bool consumed, std::vector<Platform::PostItem> items, bool isAllUsers) {
    if (!consumed) {
        MnDebug::LogWarning("[UIReward] The post was not consumed.");
        GiveUp();
        return;
    }
    UIManager::Instance()->Loading.Hide();
    SetActive(goPanel, true);
    PlayAnimation(animReward, "UI_Popup_top_Open", {});
    // Set before granting starts, because both GrantItems and the get button read it to tell which
    // kind of post is being handed out.
    _isAllUsersPost = isAllUsers;
    if (isAllUsers)
        _isAllUserPostRewarded = true;
    else
        _isUserPostRewarded = true;
    // Must precede GrantItems: an item that closes the popup by itself calls OnButton_GetReward,
    // which ignores calls until this flag is set.
    _isOpened = true;
    if (isAllUsers) PlayAnimation(animRewardImage, "UI_Reward_Image", {});
    // The list is shared and constant so that it outlives this call while a cannon's model loads.
    GrantItems(std::make_shared<const Items>(std::move(items)), 0, _showCount);
}

// Runs the loop from `index` and can be entered several times for one gift. With the items coin,
// cannon, extra life, the first call grants index 0 and leaves at index 1; OnCannonLoaded then
// calls again with index 2 for the lives.
void UIReward::GrantItems(std::shared_ptr<const Items> items, std::size_t index, int shown) {
    Account& account = GameInfo::account;
    Analytics* analytics = Analytics::Instance();
    // Items of a gift the popup has moved on from are still granted, but no longer shown.
    const bool current = shown == _showCount;
    for (; index < items->size(); ++index) {
        const Platform::PostItem& item = (*items)[index];
        switch (item.type) {
            case PostItemType::extralife: {
                if (current)
                    ShowAmount(goExtraLife, txtExtraLifeAmount, _extraLifeAmount, item.amount);
                // Added in 64 bits and capped, so a total above INT_MAX stays at INT_MAX instead
                // of wrapping to a negative number of lives.
                const std::int64_t lives =
                    static_cast<std::int64_t>(account.GetExtraLife()) + item.amount;
                account.SetExtraLife(static_cast<int>(std::min<std::int64_t>(lives, INT_MAX)));
                if (UICoinLife* coinLife = CoinLife()) coinLife->RefreshForExtraLife();
                // Logged after the account was changed, so the balance in the event is the new one
                // and the amount is what was added.
                analytics->LogEventItemInOut(
                    account.uid, Analytics::ItemType::extra_life, "", Analytics::TansType::get,
                    Analytics::FreeType::free_event, account.GetExtraLife(), item.amount, "n");
                // Saved item by item, since a cannon later in the list may keep the walk waiting
                // on a load.
                Save();
                break;
            }
            case PostItemType::coin:
                if (current) ShowAmount(goCoin, txtCoinAmount, _coinAmount, item.amount);
                account.IncreaseGold(item.amount);
                if (UICoinLife* coinLife = CoinLife()) coinLife->RefreshForCoin();
                Save();
                break;
            case PostItemType::cannon:
                // Granting goes on from the next item once the cannon's model is made.
                GrantCannon(std::move(items), index, shown);
                // The list has been moved away, so the loop must not go on here.
                return;
            default:
                // A post for everyone may carry kinds this version does not know; the player's
                // own post closes on one.
                if (!_isAllUsersPost && current) OnButton_GetReward();
                // Leaves only the switch: the items after an unknown one are still granted.
                // Further unknown items do not count the post twice, because OnButton_GetReward
                // acts once per gift.
                break;
        }
    }
}

void UIReward::GrantCannon(std::shared_ptr<const Items> items, std::size_t index, int shown) {
    const int cannonIndex = Kel_Utils::StringToInt((*items)[index].val);
    const TblCharacter* row = TableManager::GetTblCharacter(cannonIndex);
    if (!row || GameInfo::account.IsHaveCannon(cannonIndex)) {
        // Pressed only for the gift on screen; a late call from an earlier gift would otherwise
        // collect the newer one.
        if (shown == _showCount) OnButton_GetReward();
        return;
    }
    engine::Ref<UIReward> self(this);
    ResourcesLoader::Instance()->LoadRscAsync(
        "Prefabs/" + row->uiResourcesPath + "/UI_Cannon", row->uiResourcesName,
        [self, items, index, shown, cannonIndex](AssetOperation& operation) {
            engine::GameObject* model = operation.Create();
            // With the popup gone nobody would take over the new model, so it is destroyed here.
            if (!self) {
                if (model) model->GetScene().Destroy(model);
                return;
            }
            self->OnCannonLoaded(model, cannonIndex, items, index, shown);
        });
}

void UIReward::OnCannonLoaded(engine::GameObject* model, int cannonIndex,
                              std::shared_ptr<const Items> items, std::size_t index, int shown) {
    if (!model) {
        MnDebug::LogError("[UIReward] The cannon model can't be made. index : " +
                          std::to_string(cannonIndex));
        return;
    }
    // Looked up again by index, so no row pointer has to be kept across the load.
    const TblCharacter* row = TableManager::GetTblCharacter(cannonIndex);
    if (shown == _showCount && row) {
        // One model stands at a time: with two cannons in a post, the second replaces the first.
        DestroyCannonModel();
        Kel_Utils::AttachTo(goCannonPos, model);
        if (auto* rect = model->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({0.0f, 0.0f});
        _currentCannonObject = model;
        SetActive(goRewardImage, false);
        PlayAnimation(model->GetComponent<AnimationCustom>(), "UI_Tank_Shoot", {});
        if (txtName) {
            const std::string* name = TableManager::GetString(row->characterName, txtName);
            txtName->text = name ? *name : std::string();
        }
    } else {
        model->GetScene().Destroy(model);
    }
    // Outside the branch above, so the cannon is added to the account even when its model is no
    // longer wanted on screen.
    Account& account = GameInfo::account;
    account.AddCannon(cannonIndex);
    Analytics::Instance()->LogEventItemInOut(
        account.uid, Analytics::ItemType::cannon, "cannon" + std::to_string(cannonIndex),
        Analytics::TansType::get, Analytics::FreeType::free_event,
        static_cast<std::int64_t>(account.playerInfo.cannons.size()), 1, "n");
    Save();
    // Resumes the walk after the cannon; when it was the last item, the loop ends at once.
    GrantItems(std::move(items), index + 1, shown);
}

void UIReward::ShowAmount(engine::GameObject* slot, engine::Text* text, std::uint64_t& shown,
                          std::uint32_t amount) {
    // Two coin items of 50 and 30 show "+50" and then "+80". The slot is switched on before the
    // layout, which places only active slots.
    shown += amount;
    SetActive(slot, true);
    if (text) text->text = "+" + std::to_string(shown);
    LayOutItems();
}

void UIReward::LayOutItems() {
    std::vector<engine::RectTransform*> slots;
    for (engine::GameObject* slot : {goCoin, goExtraLife})
        if (slot && slot->activeSelf())
            if (auto* rect = slot->GetComponent<engine::RectTransform>()) slots.push_back(rect);
    // Centred on the row, each slot as wide as it was drawn, kSlotGap apart so that a long
    // amount never runs into the next icon.
    constexpr float kSlotGap = 40.0f;
    const float count = static_cast<float>(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const float step = slots[i]->sizeDelta().x + kSlotGap;
        // Two slots 200 wide give a step of 240 and stand at -120 and 120; a single slot stands at
        // 0. The height of each slot is kept.
        slots[i]->SetAnchoredPosition({(static_cast<float>(i) - (count - 1.0f) / 2.0f) * step,
                                       slots[i]->anchoredPosition().y});
    }
}

void UIReward::OnButton_GetReward() {
    if (!_isOpened || _isGot) return;
    _isGot = true;
    InBoxManager* counts = InBoxManager::Instance();
    if (_isAllUsersPost) {
        // Show picks posts by this count, so lowering it moves the next showing to the post
        // before: after 2 comes 1, which is index 0. The floor keeps it from going negative if it
        // was reset meanwhile.
        counts->allUserRewardCount = std::max(0, counts->allUserRewardCount - 1);
        if (counts->allUserRewardCount == 0) {
            counts->isAllUserPostInBox = false;
            _isAllUserPostRewarded = false;
        }
    } else {
        counts->userRewardCount = std::max(0, counts->userRewardCount - 1);
        if (counts->userRewardCount == 0) {
            counts->isUserPostInBox = false;
            _isUserPostRewarded = false;
        }
    }
    const int shown = _showCount;
    PlayAnimation(animGet, "UI_Pause_press", [this, shown] {
        if (shown == _showCount) Hide();
    });
}

void UIReward::Hide() {
    // A second call during the closing clip would start the clip again, and an inactive popup has
    // nothing to close.
    if (_isClosing || !gameObject()->activeSelf()) return;
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(animReward, "UI_Popup_top_close", [this, shown] {
        if (shown != _showCount) return;
        DestroyCannonModel();
        _isClosing = false;
        gameObject()->SetActive(false);
        // Taken out and cleared before it runs, because the completion may show the popup again
        // for the next gift. Clearing afterwards would wipe the completion that the new showing
        // has just stored.
        UIAction done = std::move(OnCompleted);
        OnCompleted = nullptr;
        if (done) done();
    });
}

void UIReward::DestroyCannonModel() {
    // The reference may already be empty, either because the gift had no cannon or because the
    // model is gone, so calling this repeatedly is harmless.
    if (engine::GameObject* model = _currentCannonObject.Get()) model->GetScene().Destroy(model);
    _currentCannonObject = nullptr;
}
