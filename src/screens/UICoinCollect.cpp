/*
 * Pays the offline coins shown in a popup, once or doubled, and closes it. Show fixes the amount;
 * a collect button reaches Collect through Hide, while the double button waits for the video
 * callback and ends in OnAdmobUnitClosed. Both paying paths go through Pay, then RunCompletion,
 * then the closing clip, and end in Finish. _btnIndex, _isClosing and _isWatchingVideo together
 * keep a showing from being paid twice.
 */
#include "screens/UICoinCollect.h"

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/IAchievementSink.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnIPools.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UICoinLife.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "screens/UIUpgrade.h"
#include "services/OfflineGetCoinManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

// The achievement group of a doubled offline reward.
constexpr int kDoubleRewardAchievementGroup = 15;

void SetActive(engine::Button* button, bool active) {
    if (button) button->gameObject()->SetActive(active);
}

}  // namespace

void UICoinCollect::Kel_OnAwake() {
    animCoinCollect = GetComponent<AnimationCustom>();
    panel = FindPart("Panel");
    txtGold = FindPart<engine::Text>("Panel/Amount/Text_Gold");
    btnCollect = FindPart<engine::Button>("Panel/Button_Collect");
    btnDouble = FindPart<engine::Button>("Panel/Button_Double");
    btnDoubleDisable = FindPart<engine::Button>("Panel/Button_DoubleDisable");
    animCollect = FindPart<AnimationCustom>("Panel/Button_Collect");
    animDouble = FindPart<AnimationCustom>("Panel/Button_Double");
    animDoubleDisable = FindPart<AnimationCustom>("Panel/Button_DoubleDisable");
    if (btnCollect) btnCollect->onClick.push_back([this] { OnButton_Collect(1); });
    // The disabled twin still collects the plain amount; its number 2 only chooses which button
    // plays the press clip.
    if (btnDoubleDisable) btnDoubleDisable->onClick.push_back([this] { OnButton_Collect(2); });
    if (btnDouble) btnDouble->onClick.push_back([this] { OnButton_Double(); });
}

void UICoinCollect::Show(const UICustomData&, UIAction OnFunction) {
    ++_showCount;
    _btnIndex = 0;
    _btnNumberCollectOrDouble = 1;
    isRewarded = false;
    _isClosing = false;
    _isWatchingVideo = false;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayAnimation(animCoinCollect, "UI_Popup_top_Open", {});
    OnClosedCompleted = std::move(OnFunction);
    if (btnCollect) btnCollect->interactable = true;
    // Read once per showing, so the amount displayed is the amount paid, however long the popup or
    // a video stays open.
    _offlineGold = OfflineGetCoinManager::Instance()->GetOfflineGold();
    if (txtGold)
        txtGold->text = Kel_Utils::ExchangeNumberForCoins(static_cast<double>(_offlineGold));
    const bool video = UIHooks::IsRewardedVideoLoaded();
    SetActive(btnDouble, video);
    SetActive(btnDoubleDisable, !video);
}

void UICoinCollect::OnButton_Collect(int buttonNumber) {
    if (_btnIndex != 0 || _isClosing || _isWatchingVideo) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    _btnNumberCollectOrDouble = buttonNumber;
    // Must be set before Hide, which would otherwise take the press for the back key and close
    // without paying.
    _btnIndex = 1;
    Hide();
}

void UICoinCollect::Hide() {
    if (_isClosing || _isWatchingVideo || !gameObject()->activeSelf()) return;
    if (_btnIndex == 1) {
        Collect(_btnNumberCollectOrDouble == 2 ? animDoubleDisable : animCollect);
        return;
    }
    // The back key before any button: nothing is paid and the chain is not continued.
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(animCoinCollect, "UI_Popup_top_close", [this, shown] {
        if (shown == _showCount) Finish(false);
    });
}

// Pays the plain amount when the pressed button's clip ends, not at the press. _isClosing is
// raised first, so further presses and the back key are ignored until Finish lowers it.
void UICoinCollect::Collect(AnimationCustom* pressed) {
    if (_isClosing) return;
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(pressed, "UI_Pause_press", [this, shown] {
        if (shown != _showCount) return;
        if (btnCollect) btnCollect->interactable = false;
        Pay(_offlineGold);
        Analytics::Instance()->LogEventCurrencyInOut(
            GameInfo::account.uid, Analytics::TansType::get,
            Analytics::CurrencyInOutlogType::collect, "offline", _offlineGold);
        // The completion runs before the closing clip starts, so whatever it continues does not
        // wait for this popup to disappear.
        RunCompletion();
        PlayAnimation(animCoinCollect, "UI_Popup_top_close", [this, shown] {
            if (shown == _showCount) Finish(true);
        });
    });
}

void UICoinCollect::OnButton_Double() {
    if (_btnIndex != 0 || _isClosing || _isWatchingVideo) return;
    PlayAnimation(animDouble, "UI_Upgrade_Button_Press", {});
    if (!UIHooks::showRewardedVideo) {
        // Nothing can show a video: the press collects the plain amount.
        OnAdmobUnitClosed();
        return;
    }
    _isWatchingVideo = true;
    isRewarded = false;
    SendLogEvent();
    // The video may outlast this popup, so the callback holds a Ref it can test instead of a bare
    // this.
    engine::Ref<UICoinCollect> self(this);
    const int shown = _showCount;
    UIHooks::showRewardedVideo([self, shown](bool rewarded) {
        // The last test drops a repeated callback of the same showing, because OnAdmobUnitClosed
        // lowers _isWatchingVideo on its first run.
        if (!self || shown != self->_showCount || !self->_isWatchingVideo) return;
        // The reward has to be recorded before the close is handled, since OnAdmobUnitClosed
        // chooses the amount by isRewarded.
        if (rewarded) self->OnAdmobUnitRewarded();
        self->OnAdmobUnitClosed();
    });
}

void UICoinCollect::SendLogEvent() {
    Analytics* analytics = Analytics::Instance();
    analytics->LogEventAdsImps(GameInfo::account.uid, Analytics::AdsType::reward,
                               Analytics::AdsLogType::offline);
    analytics->LogEventAdsStart(GameInfo::account.uid, Analytics::AdsStartLogType::offline);
}

void UICoinCollect::OnAdmobUnitRewarded() {
    isRewarded = true;
}

// Settles the showing once the video is over. Without a reward it goes to Collect directly rather
// than through Hide, so that the double button plays the press clip. With a reward it pays at
// once, before any clip, so a clip cut short cannot lose the doubled coins.
void UICoinCollect::OnAdmobUnitClosed() {
    _isWatchingVideo = false;
    if (!isRewarded) {
        // Closed before the reward: the plain collect, pressed through the double button.
        UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
        _btnIndex = 1;
        _btnNumberCollectOrDouble = 1;
        Collect(animDouble);
        return;
    }
    isRewarded = false;
    _btnIndex = 2;
    // Raised by hand because this branch bypasses Collect; it keeps the buttons and the back key
    // out while the two clips run.
    _isClosing = true;
    if (auto key = TableManager::GetAchievementkey(kDoubleRewardAchievementGroup))
        IAchievementSink::Instance().UnlockAchievement(*key);
    // With 1500 coins on offer, 3000 are paid and logged in a single step; the plain amount is not
    // paid separately.
    const std::int64_t doubled = 2 * _offlineGold;
    Pay(doubled);
    Analytics* analytics = Analytics::Instance();
    analytics->LogEventCurrencyInOut(GameInfo::account.uid, Analytics::TansType::get,
                                     Analytics::CurrencyInOutlogType::ad, "offline", doubled);
    analytics->LogEventAdsEnd(GameInfo::account.uid, Analytics::AdsStartLogType::offline);
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    RunCompletion();
    const int shown = _showCount;
    PlayAnimation(animDouble, "UI_Upgrade_Button_Press", [this, shown] {
        if (shown != _showCount) return;
        // The closing clip starts only when the press clip has ended, and each end checks the
        // count again because the popup may be reopened during either.
        PlayAnimation(animCoinCollect, "UI_Popup_top_close", [this, shown] {
            if (shown == _showCount) Finish(true);
        });
    });
}

// The balance is raised first, because the coin bar and the upgrade screen both refresh from the
// account. Either component may be absent, and the coins are paid all the same.
void UICoinCollect::Pay(std::int64_t coins) {
    GameInfo::account.IncreaseGold(coins);
    if (auto* coinLife = UIManager::Instance()->CoinLife.GetComponent<UICoinLife>())
        coinLife->RefreshForCoin();
    // The upgrade screen's prices and buttons follow the new balance.
    if (auto* upgrade = UIManager::Instance()->Upgrade.GetComponent<UIUpgrade>())
        upgrade->ReselectSavedTab();
}

// The completion is moved out and the member emptied before the call, so it cannot run twice, and
// a completion that shows this popup again keeps the new one it stores.
void UICoinCollect::RunCompletion() {
    UIAction done = std::move(OnClosedCompleted);
    OnClosedCompleted = nullptr;
    if (done) done();
}

// Saves on unpaid closes too. The burst comes before the object is switched off and reads the
// panel's position.
void UICoinCollect::Finish(bool paid) {
    if (paid) {
        PlayOneShot("off_coin");
        BurstCoins();
    }
    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    _isClosing = false;
    gameObject()->SetActive(false);
}

void UICoinCollect::BurstCoins() {
    MnIPools* effect = ObjectPoolManager::Instance()->Pop<MnIPools>("Particle_Coin");
    engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
    if (!object || !panel) return;
    // From where the popup stood on the play field, when both cameras can say where that is.
    engine::Camera* uiCamera = Kel_Utils::GetUICamera();
    // Without both cameras the effect still plays, at whatever position it came out of the pool
    // with.
    if (!uiCamera || !engine::Camera::main()) return;
    object->transform().SetPosition(
        Kel_Utils::GetUIPosition(panel->transform().position(), *uiCamera));
}
