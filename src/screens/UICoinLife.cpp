#include "screens/UICoinLife.h"

#include <string>

#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "screens/UIManager.h"
#include "screens/UISafeArea.h"
#include "screens/UITop.h"

namespace {

constexpr const char* kComeCoin = "UI_ComeCoin";
constexpr const char* kHideCoin = "UI_HideCoin";
constexpr const char* kComeExtraLife = "UI_ComeExtraLife";
constexpr const char* kHideExtraLife = "UI_HideExtraLife";
constexpr const char* kCoinPulse = "UI_Coin";

// The bar the manager shows; null before it has loaded.
UICoinLife* ManagedBar() {
    return UIManager::Instance()->CoinLife.GetComponent<UICoinLife>();
}

}  // namespace

void UICoinLife::InstallTopHooks() {
    // Only these three slots are the bar's; the others belong to the battle record.
    UITop::Hooks hooks = UITop::GetHooks();
    hooks.RefreshCoinObject = [](bool active) {
        if (UICoinLife* bar = ManagedBar()) bar->RefreshCoinObject(active);
    };
    hooks.RefreshExtraLifeObject = [](bool active) {
        if (UICoinLife* bar = ManagedBar()) bar->RefreshExtraLifeObject(active);
    };
    hooks.ResetCoinLife = [] {
        if (UICoinLife* bar = ManagedBar()) bar->Reset();
    };
    UITop::SetHooks(std::move(hooks));
}

void UICoinLife::Kel_OnAwake() {
    _animCoin = FindPart<AnimationCustom>("Coin");
    _txtCoin = FindPart<engine::Text>("Coin/Text");
    _animExtraLife = FindPart<AnimationCustom>("ExtraLife");
    _txtExtraLife = FindPart<engine::Text>("ExtraLife/Text");
    _coinIcon = FindPart("Coin/Icon");
    InstallTopHooks();
}

void UICoinLife::Kel_OnStart() {
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
}

void UICoinLife::Show(const UICustomData&) {
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
    // A pulse cut short by a switch-off must not leave the icon enlarged.
    if (_coinIcon) _coinIcon->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

void UICoinLife::SetBelowLevelRow(bool below) {
    if (below == _belowLevelRow) return;
    _belowLevelRow = below;
    const float dy = below ? -kBelowLevelRow : kBelowLevelRow;
    for (AnimationCustom* group : {_animCoin, _animExtraLife}) {
        auto* rect = group ? group->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) continue;
        const engine::Vector2 at = rect->anchoredPosition();
        rect->SetAnchoredPosition({at.x, at.y + dy});
    }
}

void UICoinLife::Show(UIAction) {
    Show(UICustomData{});
}

void UICoinLife::Show(const UICustomData& customData, UIAction) {
    Show(customData);
}

void UICoinLife::Hide() {
    gameObject()->SetActive(false);
}

void UICoinLife::Reset() {
    RefreshForCoin();
    RefreshForExtraLife();
}

void UICoinLife::RefreshForCoin() {
    _countTime = 0.0f;
    if (!_isCounting) StartRoutine(Count().Named("Count"));
}

engine::Routine UICoinLife::Count() {
    _isCounting = true;
    Account& account = GameInfo::account;
    while (_countTime < 1.0f) {
        // Read every frame: coins picked up meanwhile move the target.
        const double from = static_cast<double>(account.GetLastGold());
        const double to = static_cast<double>(account.GetGold());
        SetCoinText(static_cast<std::int64_t>(from + (to - from) * _countTime));
        co_await engine::NextFrame{};
        _countTime += engine::Time::deltaTime() * kCountSpeed;
    }
    // The blend is truncated on the way; the end shows the balance itself.
    account.SetLastGold(account.GetGold());
    SetCoinText(account.GetGold());
    _isCounting = false;
}

void UICoinLife::RefreshForCoinWithLinkedAccount() {
    Account& account = GameInfo::account;
    // As a finished count, so a running one and the next Reset do not count from the old
    // profile's balance.
    account.SetLastGold(account.GetGold());
    _countTime = 1.0f;
    SetCoinText(account.GetGold());
}

void UICoinLife::RefreshForExtraLife() {
    if (_txtExtraLife) _txtExtraLife->text = std::to_string(GameInfo::account.GetExtraLife());
}

void UICoinLife::SetCoinText(std::int64_t coins) {
    if (_txtCoin) _txtCoin->text = Kel_Utils::ExchangeNumberForCoins(static_cast<double>(coins));
}

void UICoinLife::PlayCoinAnimation() {
    auto* pulse = _coinIcon ? _coinIcon->GetComponent<AnimationCustom>() : nullptr;
    if (pulse && !pulse->IsPlaying()) PlayAnimation(pulse, kCoinPulse, {});
}

void UICoinLife::RefreshCoinObject(bool active) {
    if (active)
        Come(_animCoin, _coin, kComeCoin);
    else
        Go(_animCoin, _coin, kHideCoin);
}

void UICoinLife::RefreshExtraLifeObject(bool active) {
    if (!active) return Go(_animExtraLife, _extraLife, kHideExtraLife);
    if (GameInfo::account.GetExtraLife() > 0) Come(_animExtraLife, _extraLife, kComeExtraLife);
}

void UICoinLife::Come(AnimationCustom* anim, Group& group, const char* clip) {
    if (!anim) return;
    engine::GameObject* object = anim->gameObject();
    if (object->activeSelf() && !group.hiding) return;
    group.hiding = false;
    ++group.serial;
    object->SetActive(true);
    // Drops a going clip that a switched-off bar had frozen; the come clip replaces its end.
    anim->Reset(clip);
    // Full size at the clip's end, or at once when the bar is off and the clip cannot play.
    PlayAnimation(anim, clip, [object] { object->transform().SetLocalScale({1.0f, 1.0f, 1.0f}); });
}

void UICoinLife::Go(AnimationCustom* anim, Group& group, const char* clip) {
    if (!anim) return;
    engine::GameObject* object = anim->gameObject();
    if (!object->activeSelf() || group.hiding) return;
    group.hiding = true;
    const int serial = ++group.serial;
    PlayAnimation(anim, clip, [object, &group, serial] {
        if (group.serial != serial) return;
        group.hiding = false;
        object->SetActive(false);
        // Unfolded while off, so a later come without its clip is not left flat.
        object->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    });
}
