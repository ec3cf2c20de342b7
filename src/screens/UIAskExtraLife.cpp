/*
 * Turns the player's answer to a continue offer into either a resumed battle or a closing screen.
 * Show resets the per-showing state and raises _showCount; an accepted press sets isButtonClicked
 * and then does its real work in the end callback of a clip. Those callbacks compare the count
 * they captured with _showCount, so one left over from an earlier showing does nothing. Continue
 * is the way back into play and switches the screen off at once, while Decline goes through
 * CloseWithClips to the stored completion.
 */
#include "screens/UIAskExtraLife.h"

#include <algorithm>
#include <memory>
#include <string>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/CoinSpawnManager.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "screens/UICoinLife.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

constexpr const char* kOpen = "UI_AskExtraLife_Open";
constexpr const char* kPass = "UI_AskExtraLife_Pass";
constexpr const char* kPress = "UI_AskExtraLife_press";
constexpr const char* kPassClose = "UI_AskExtraLife_PassClose";
constexpr const char* kCloseWatch = "UI_AskExtraLife_Close1";
constexpr const char* kCloseUse = "UI_AskExtraLife_Close2";
constexpr const char* kRetryPress = "UI_Retry_Press";
constexpr const char* kRetryClose = "UI_Retry_Close";

// The common popup's "no network connection" message.
constexpr int kNoNetworkText = 138;
// Seconds after opening before the back key may decline.
constexpr float kEscGuardSeconds = 1.0f;
// BattleInfo::gameStartType of a continue.
constexpr int kStartTypeRewardedAd = 1;
constexpr int kStartTypeExtraLife = 2;

bool IsOn(const engine::GameObject* object) {
    return object && object->activeSelf();
}

void SetOn(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Full size again: the closing and pass clips leave the buttons at scale 0.
void Unfold(engine::GameObject* object) {
    if (object) object->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

// For clips whose end nothing waits for: a button that is switched off is simply skipped.
void Play(AnimationCustom* animation, const char* clip) {
    if (animation && animation->gameObject()->activeInHierarchy()) animation->Play(clip, {});
}

}  // namespace

void UIAskExtraLife::Kel_OnAwake() {
    _animAskExtraLife = GetComponent<AnimationCustom>();
    _btnUseExtraLife = FindPart("Panel/Button_UseExtraLife");
    _btnUseExtraLifeCenter = FindPart("Panel/Button_UseExtraLife_Center");
    _btnWatchADS = FindPart("Panel/Button_WatchADS");
    _btnRetry = FindPart("Panel/Button_Retry");
    _animUseExtraLife = FindPart<AnimationCustom>("Panel/Button_UseExtraLife");
    _animUseExtraLifeCenter = FindPart<AnimationCustom>("Panel/Button_UseExtraLife_Center");
    _animWatchADS = FindPart<AnimationCustom>("Panel/Button_WatchADS");
    _animRetryPress = FindPart<AnimationCustom>("Panel/Button_Retry");
    _imgWatchADSGauge = FindPart<engine::Image>("Panel/Button_WatchADS/Gauge");
    _txtUseExtraLifeCount = FindPart<engine::Text>("Panel/Button_UseExtraLife/Text_Count");
    _txtUseExtraLifeCountCenter =
        FindPart<engine::Text>("Panel/Button_UseExtraLife_Center/Text_Count");
    // Both use buttons share one handler; the flag only selects which button's press clip plays.
    BindButton("Panel/Button_UseExtraLife", [this] { OnButton_UseExtraLife(kUseButtonSide); });
    BindButton("Panel/Button_UseExtraLife_Center",
               [this] { OnButton_UseExtraLife(kUseButtonCenter); });
    BindButton("Panel/Button_WatchADS", [this] { OnButton_WatchAds(); });
    BindButton("Panel/Button_Retry", [this] { OnButton_Retry(); });
}

void UIAskExtraLife::Show(const UICustomData&) {
    Show(UIAction{});
}

void UIAskExtraLife::Show(const UICustomData&, UIAction onAfterClosed) {
    Show(std::move(onAfterClosed));
}

void UIAskExtraLife::Show(UIAction onAfterClosed) {
    // Raised before anything is reset, so clip ends still pending from the last showing are
    // already stale.
    ++_showCount;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    OnAfterClosed = std::move(onAfterClosed);

    // Read once per showing, so a video that finishes loading later does not change the layout.
    // With 2 lives and a video, the side use button and the video button appear; with 2 lives and
    // no video, the centred one; with 0 lives, neither use button.
    isLoadedRewardedVideo = UIHooks::IsRewardedVideoLoaded();
    const int lives = GameInfo::account.GetExtraLife();
    SetOn(_btnWatchADS, isLoadedRewardedVideo);
    SetOn(_btnUseExtraLife, isLoadedRewardedVideo && lives > 0);
    SetOn(_btnUseExtraLifeCenter, !isLoadedRewardedVideo && lives > 0);
    SetOn(_btnRetry, true);
    const std::string count = "x" + std::to_string(lives);
    if (_txtUseExtraLifeCount) _txtUseExtraLifeCount->text = count;
    if (_txtUseExtraLifeCountCenter) _txtUseExtraLifeCountCenter->text = count;
    for (engine::GameObject* button :
         {_btnUseExtraLife, _btnUseExtraLifeCenter, _btnWatchADS, _btnRetry})
        Unfold(button);

    isRewarded = false;
    isButtonClicked = false;
    _isTimeCheck = false;
    _isHide = false;
    _isWatchingVideo = false;
    _escActiveTimer = 0.0f;
    _adsTimeAccumulate = _adsMaxTime;
    if (_imgWatchADSGauge) _imgWatchADSGauge->fillAmount = 1.0f;
    PlayOneShot("move");
    PlayAnimation(_animAskExtraLife, kOpen, {});
}

void UIAskExtraLife::Kel_OnUpdate(float deltaTime) {
    // Counted ahead of the early return, so the back-key guard keeps running after the countdown
    // has ended.
    _escActiveTimer += deltaTime;
    // The offer is answered once a button is being handled; the video button stays as it is.
    if (_isTimeCheck || isButtonClicked) return;
    // A frame of 0.5 seconds takes 0.5 * 10 = 5 off 60, leaving the gauge at 55 / 60, about 0.92.
    // The clamp keeps the fill from going below 0 on the last frame.
    _adsTimeAccumulate = std::max(0.0f, _adsTimeAccumulate - deltaTime * _speed);
    if (_imgWatchADSGauge) _imgWatchADSGauge->fillAmount = _adsTimeAccumulate / _adsMaxTime;
    if (_adsTimeAccumulate > 0.0f) return;
    // Set before the clip starts, so the following frames return early and the clip is started
    // only once.
    _isTimeCheck = true;
    const int shown = _showCount;
    // The button stays active until the clip ends; CloseWithClips reads that state to choose its
    // clips.
    PlayAnimation(_animAskExtraLife, kPass, [this, shown] {
        if (shown == _showCount) SetOn(_btnWatchADS, false);
    });
}

void UIAskExtraLife::Hide() {
    // A screen that is off or already closing must not go back on the stack, so this test comes
    // before the push below.
    if (!gameObject()->activeSelf() || _isHide) return;
    // A key at 0.6 seconds is refused, one at 1.2 seconds declines, unless a button got there
    // first.
    if (isButtonClicked || _escActiveTimer < kEscGuardSeconds) {
        // The manager took the screen off the stack before asking; a refused key leaves it on,
        // so a later press still reaches it and never a screen below it.
        const auto& stack = UIManager::Instance()->uiEntitiesForEsc;
        // Pushed only when absent, so a call made while the screen is still listed adds no second
        // entry.
        const bool onStack = std::any_of(stack.begin(), stack.end(),
                                         [this](const auto& entry) { return entry.Get() == this; });
        if (!onStack) UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
        return;
    }
    isButtonClicked = true;
    Decline(false);
}

void UIAskExtraLife::OnButton_Retry() {
    if (isButtonClicked || _isHide) return;
    isButtonClicked = true;
    Decline(true);
}

void UIAskExtraLife::Decline(bool stampAndLog) {
    // Leaving the stack and raising _isHide come before any clip, so neither the back key nor a
    // button can start a second outcome while the clips play.
    LeaveEscStack();
    _isHide = true;
    if (!stampAndLog) return CloseWithClips();

    const std::shared_ptr<Kel_DateTime> now = Kel_TimeStampManager::Instance()->GetCurrentTime();
    // The battle's start time and the logged event share this one clock reading, so they agree
    // exactly.
    BattleInfo::Current().gameStartDateTime = now->dateTime;
    // Only the kOffline code counts as offline; every other code is logged as online.
    const Analytics::DateFlag flag = now->dateTypeCode == Kel_DateTime::kOffline
                                         ? Analytics::DateFlag::Offline
                                         : Analytics::DateFlag::Online;
    const PlayerInfo& profile = GameInfo::account.playerInfo;
    Analytics::Instance()->LogEventPlayStart(GameInfo::account.uid, now->dateTime, flag,
                                             Analytics::StartType::retry, now->dateTime,
                                             profile.characterIndex, profile.backgroundIndex);
    const int shown = _showCount;
    // The press and closing clips run on the same animation, so closing waits for the press to
    // end.
    PlayAnimation(_animRetryPress, kRetryPress, [this, shown] {
        if (shown == _showCount) CloseWithClips();
    });
}

void UIAskExtraLife::CloseWithClips() {
    // The video button is still on only if a video was offered and the countdown has not removed
    // it. Otherwise Play drops the calls for buttons that are off: with lives but no video only
    // the centred button's clip plays, and after the countdown only the side button's.
    if (IsOn(_btnWatchADS)) {
        Play(_animUseExtraLife, kCloseUse);
        Play(_animWatchADS, kCloseWatch);
    } else {
        Play(_animUseExtraLife, kPassClose);
        Play(_animWatchADS, kPassClose);
        Play(_animUseExtraLifeCenter, kRetryClose);
    }
    const int shown = _showCount;
    // The retry button is switched on at every showing, so its clip times the close. If it cannot
    // play, PlayAnimation runs the callback at once and the screen still closes.
    PlayAnimation(_animRetryPress, kRetryClose, [this, shown] {
        if (shown != _showCount) return;
        gameObject()->SetActive(false);
        // Moved out and cleared before it runs, so a completion that shows this screen again can
        // store a new one without losing it.
        UIAction done = std::move(OnAfterClosed);
        OnAfterClosed = nullptr;
        if (done) done();
    });
}

void UIAskExtraLife::OnButton_UseExtraLife(int buttonFlag) {
    if (isButtonClicked || _isHide) return;
    Account& account = GameInfo::account;
    // A tap that reached a use button without a life to spend (none is offered then).
    if (account.GetExtraLife() <= 0) return;
    isButtonClicked = true;
    AnimationCustom* pressed =
        buttonFlag == kUseButtonCenter ? _animUseExtraLifeCenter : _animUseExtraLife;
    const int shown = _showCount;
    // The life is spent only when the press clip ends, and not at all if the screen was shown
    // again meanwhile.
    PlayAnimation(pressed, kPress, [this, shown] {
        if (shown != _showCount) return;
        Account& account = GameInfo::account;
        account.SetExtraLife(account.GetExtraLife() - 1);
        // Logged after the deduction, so the event carries the reduced count: from 3 lives it
        // passes 2, then the 1 spent.
        Analytics::Instance()->LogEventItemInOut(
            account.uid, Analytics::ItemType::extra_life, "", Analytics::TansType::use,
            Analytics::FreeType::extra_life, account.GetExtraLife(), 1, "n");
        Continue(kStartTypeExtraLife);
    });
}

void UIAskExtraLife::OnButton_WatchAds() {
    if (isButtonClicked || _isHide) return;
    // Tested before isButtonClicked is set, so after the message the offer is still open and its
    // countdown goes on.
    if (!Kel_Utils::IsNetworkConnected()) {
        UIManager::Instance()->Common.Show(kNoNetworkText);
        return;
    }
    isButtonClicked = true;
    const int shown = _showCount;
    PlayAnimation(_animWatchADS, kPress, [this, shown] {
        if (shown != _showCount) return;
        isRewarded = false;
        if (!UIHooks::showRewardedVideo) {
            // Nothing can show a video: as one closed before its reward.
            OnAdmobUnitClosed();
            return;
        }
        // Set before the request, because the callback ignores any result that arrives while this
        // is false, even one delivered immediately.
        _isWatchingVideo = true;
        engine::Ref<UIAskExtraLife> self(this);
        UIHooks::showRewardedVideo([self, shown](bool rewarded) {
            // OnAdmobUnitClosed clears _isWatchingVideo, so a second report for the same video is
            // dropped, as is one that comes after the screen is gone.
            if (!self || shown != self->_showCount || !self->_isWatchingVideo) return;
            // The reward has to be recorded first, since the close handler reads isRewarded to
            // choose between continuing and declining.
            if (rewarded) self->OnAdmobUnitRewarded();
            self->OnAdmobUnitClosed();
        });
    });
}

void UIAskExtraLife::OnAdmobUnitRewarded() {
    isRewarded = true;
}

void UIAskExtraLife::OnAdmobUnitClosed() {
    _isWatchingVideo = false;
    if (!isRewarded) return Decline(true);
    isRewarded = false;
    // The return from the ad must not open the pause screen.
    BattleInfo::Current().gamePlayingRetryToAds = true;
    Continue(kStartTypeRewardedAd);
}

void UIAskExtraLife::Continue(int startType) {
    BattleInfo& battle = BattleInfo::Current();
    // The battle record is filled in before the balls, the coins and the scene flow are set going
    // again.
    battle.IsUseRetry = true;
    battle.gameStartType = startType;
    if (auto* coinLife = UIManager::Instance()->CoinLife.GetComponent<UICoinLife>())
        coinLife->RefreshForExtraLife();
    // Only spawners that exist hold balls and coins to resume.
    if (BallSpawnManager* balls = BallSpawnManager::ExistingInstance()) balls->PlayToAll();
    if (CoinSpawnManager* coins = CoinSpawnManager::ExistingInstance()) coins->PlayToAll();
    if (ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance())
        flow->SetState(ScenePlayState::ScenePlayStateRetry);
    UIManager::Instance()->Blur.Hide();
    LeaveEscStack();
    _isHide = true;
    // No closing clip plays and OnAfterClosed is not run; it stays stored until the next Show
    // replaces it.
    gameObject()->SetActive(false);
}

void UIAskExtraLife::LeaveEscStack() {
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
}
