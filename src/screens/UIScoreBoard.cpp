/*
 * Shows the result of a failed level, settles the daily and best scores, and offers a coin bonus
 * for watching a video. Show does the scoring, works out the bonus once and logs the play's end;
 * Kel_OnUpdate then runs the gauge, the delay before the tap prompt and the pause after a payout.
 * The board closes by tap, back key or the end of the video, all through Close, which hands
 * control to the stored OnMoveNextState. While a video or the coin effect runs, the other ways to
 * close are blocked. _showCount separates the callbacks of one showing from the next.
 */
#include "screens/UIScoreBoard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BattleInfo.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnIPools.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UICoinLife.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "screens/UIType.h"
#include "screens/UIUpgrade.h"
#include "services/Kel_GoogleManager.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

constexpr const char* kBestScoreColor = "71839C";
constexpr const char* kBonusColor = "FF4021";

void SetScale(engine::GameObject* object, float scale) {
    if (!object) return;
    // A tween still running from an earlier showing would overwrite the scale set here.
    engine::Tween::Stop(object);
    object->transform().SetLocalScale({scale, scale, scale});
}

void SetText(engine::Text* text, int textNumber) {
    if (!text) return;
    const std::string* value = TableManager::GetString(textNumber, text);
    text->text = value ? *value : std::string();
}

void Unlock(int group) {
    // A group without a key in the table is passed over.
    if (auto key = TableManager::GetAchievementkey(group))
        Kel_GoogleManager::Instance()->UnlockAchievement(*key);
}

// Month and day of the month on the device's calendar, the one the profile's dates are
// written in.
std::pair<int, int> MonthAndDay(DateTime time) {
    // The month is returned from zero, so 5 March gives {2, 5}. That matters only if the pair is
    // used for something other than comparing two results of this function.
    const std::chrono::year_month_day date = DateTimes::LocalDate(time);
    return {static_cast<int>(static_cast<unsigned>(date.month())) - 1,
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

float SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The curve starts and ends gently: t = 0.25 gives 0.15625, t = 0.5 gives 0.5, and t = 1 gives
    // 1, so the target is reached exactly.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

}  // namespace

void UIScoreBoard::Kel_OnAwake() {
    animScoreBoard = GetComponent<AnimationCustom>();
    txtScore = FindPart<engine::Text>("Panel/Text_Score");
    txtBestScore = FindPart<engine::Text>("Panel/BestScore");
    animBestScore = FindPart<AnimationCustom>("Panel/BestScore");
    goDailyBadge = FindPart("Panel/DailyBadge");
    animDailyBadge = FindPart<AnimationCustom>("Panel/DailyBadge");
    levelMarkers = UILevelMarkers::Find(FindPart("Panel/Level"), Tag());
    goRateBox = FindPart("Panel/Level/RateBox");
    txtRate = FindPart<engine::Text>("Panel/Level/RateBox/Text_Rate");
    goBonus = FindPart("Panel/Bonus");
    goCoinIcon = FindPart("Panel/Bonus/Coin");
    txtBonus = FindPart<engine::Text>("Panel/Bonus/Text_Bonus");
    btnBonus = FindPart<engine::Button>("Panel/Button_Bonus");
    animBonus = FindPart<AnimationCustom>("Panel/Button_Bonus");
    goTapToContinue = FindPart("TapToContinue");
    BindButton("Button_TapToContinue", [this] { OnTapArea(); });
    if (btnBonus) btnBonus->onClick.push_back([this] { OnButton_BonusCoin(); });
}

void UIScoreBoard::Show(UIAction onMoveNextState) {
    ++_showCount;
    // A particle still out from an earlier showing goes back first.
    ReturnEffect();
    UIManager* ui = UIManager::Instance();
    ui->PushUIEntityForClosedWithEsc(this);
    ui->Top.Show(UIType::ScoreBoard);
    SetActive(goDailyBadge, false);
    _isDailyBadgeToShow = false;
    _isBestScore = false;
    isRewarded = false;
    isHide = false;
    _isWatchingVideo = false;
    _isRewardedVideoEffect = false;
    _rewardedEffectTimer = 0.0f;
    _escActiveTimer = 0.0f;
    _isTapToContinueTimer = false;
    taptoContinueTimer = 0.0f;
    isShowTapToContinue = false;
    _accumulateTime = 0.0f;
    // PayBonus disables the button after a payout, so each showing has to enable it again.
    if (btnBonus) btnBonus->interactable = true;
    if (txtBestScore) {
        txtBestScore->color = Kel_Utils::HexToRGBColor(kBestScoreColor);
        // The line comes in with its clip once the board has opened.
        txtBestScore->gameObject()->SetActive(true);
        SetScale(txtBestScore->gameObject(), 0.0f);
    }
    if (txtBonus) txtBonus->color = Kel_Utils::HexToRGBColor(kBonusColor);
    SetScale(goCoinIcon, 1.0f);
    SetScale(goTapToContinue, 0.0f);

    Account& account = GameInfo::account;
    const std::int64_t score = BattleInfo::Current().GetCurrentLevelScore();
    // Must come after the flags were reset above, because it raises _isDailyBadgeToShow for this
    // showing.
    RefreshDailyScore(score);
    PlayOneShot(std::string(Defines::LoadSoundForScoreNormal));
    if (txtScore) txtScore->text = Kel_Utils::ExchangeNumberForScore(score);

    levelMarkers.Show(account.level());
    levelMarkers.ColourGauge(account.level());
    // Draws the gauge at zero straight away, so the fill of an earlier showing is not seen before
    // the first update.
    RefreshGauge(0.0f);

    // Decides _isBestScore, which picks the particle below and the clip of the best-score line, so
    // it has to run before both.
    RefreshBestScore(score);

    // Kept for the whole showing, so PayBonus pays the very amount printed on the board.
    _bonusGold = GetBonusCoin();
    if (txtBonus)
        txtBonus->text = "+" + Kel_Utils::ExchangeNumberForCoins(static_cast<double>(_bonusGold));
    _effect = Kel_Utils::PlayToScoreParticle(_isBestScore ? kBestScoreParticles : kScoreParticles);

    SetActive(btnBonus ? btnBonus->gameObject() : nullptr, UIHooks::IsRewardedVideoLoaded());
    OnMoveNextState = std::move(onMoveNextState);

    const int shown = _showCount;
    PlayAnimation(animScoreBoard, "UI_ScoreBoard_Open", [this, shown] {
        // If the board is already closing or was shown again, the end of this clip must not start
        // the tap prompt.
        if (shown != _showCount || isHide) return;
        PlayAnimation(animBestScore,
                      _isBestScore ? "UI_ScoreBoard_BestscoreAni" : "UI_ScoreBoard_Bestscore", {});
        _isTapToContinueTimer = true;
        taptoContinueTimer = 0.0f;
    });
}

// Keeps the best score of the current day. With 500 stored today, 400 changes nothing and 600 is
// stored and earns the badge; on another day 400 replaces the 500. A score of 0 is left out
// altogether.
void UIScoreBoard::RefreshDailyScore(std::int64_t score) {
    if (score == 0) return;
    Account& account = GameInfo::account;
    const std::optional<DateTime> last = DateTimeText::Parse(account.playerInfo.lastPlayDate);
    // A last play that can't be read counts as another day's.
    const bool otherDay = !last || MonthAndDay(*last) != MonthAndDay(GameInfo::GetServerTime());
    if (otherDay || account.dailyScore() < score || account.dailyScore() == 0) {
        account.set_dailyScore(score);
        _isDailyBadgeToShow = true;
    }
}

void UIScoreBoard::RefreshBestScore(std::int64_t score) {
    Account& account = GameInfo::account;
    if (account.bestScore() == 0) {
        // The first score of all is the best without being celebrated.
        account.set_bestScore(score);
        SetActive(txtBestScore ? txtBestScore->gameObject() : nullptr, false);
        SetText(txtBestScore, TextNo::NewBestScore);
        return;
    }
    // Only a lower score ends up here, so equalling the record counts as a new best and is
    // celebrated and reported below.
    if (score < account.bestScore()) {
        if (!txtBestScore) return;
        const std::string* label = TableManager::GetString(TextNo::BestScore, txtBestScore);
        txtBestScore->text = (label ? *label : std::string()) + " : " +
                             Kel_Utils::ExchangeNumberForScore(account.bestScore());
        return;
    }
    PlayOneShot(std::string(Defines::LoadSoundForScoreBest));
    _isBestScore = true;
    Kel_GoogleManager::Instance()->ReportLeaderboard(score, Defines::leaderboard_GoogleScore());
    account.set_bestScore(score);
    Unlock(kBestScoreAchievementGroup);
    SetText(txtBestScore, TextNo::NewBestScore);
}

// Returns three bonus amounts in ascending order; GetBonusCoin uses the middle one normally and
// the largest for the big bonus. For example, 50 gold since the start gives 150; 30 stage coins at
// level 4 with a bonusVa1 of 5 give 250; prices of 900 with a bonusVa2 of 10 give 190. Sorted,
// that is 150, 190, 250.
std::array<std::int64_t, 3> UIScoreBoard::BonusCandidates() {
    const BattleInfo& battle = BattleInfo::Current();
    const auto& balance = GameInfo::configInfo.balance.selectedConfig;
    const std::int64_t level = GameInfo::account.level();
    std::int64_t prices = 0;
    for (int tab = 0; tab < UIUpgrade::kTapCount; ++tab) prices += UIUpgrade::GetPrice(tab);
    // The cast drops the fraction, so a setting below 1 becomes 0; the test below then leaves the
    // prices out instead of dividing by zero.
    const auto divisor = static_cast<std::int64_t>(balance.bonusVa2);
    std::array<std::int64_t, 3> candidates = {
        battle.GetTotalGoldsAfterGameStart() + std::int64_t{100},
        battle.totalCoinsObtainedFromTheStage() +
            level * static_cast<std::int64_t>(balance.bonusVa1) + 200,
        (divisor == 0 ? 0 : prices / divisor) + 100};
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

// Has side effects beyond the amount: it starts the button's clip, remembers the level of a big
// bonus, logs the play's end and clears the pause mark. Call it once per showing, or the play's
// end is logged again.
std::int64_t UIScoreBoard::GetBonusCoin() {
    const std::array<std::int64_t, 3> candidates = BonusCandidates();
    const auto& balance = GameInfo::configInfo.balance.selectedConfig;
    const int level = GameInfo::account.level();
    std::int64_t bonus = 0;
    // The level that last gave the big bonus does not roll again, so replaying it yields the
    // ordinary bonus until another level has given the big one.
    if (level != doubleBonusGoldLevel && Kel_Utils::RandomRate(balance.bgp)) {
        PlayAnimation(animBonus, "UI_ScoreBoardBonusAni", {});
        doubleBonusGoldLevel = level;
        // Capped before the conversion, so no multiplier can overflow it.
        const float big = static_cast<float>(candidates[2]) * balance.bgp_m;
        bonus = static_cast<std::int64_t>(std::clamp(big, 0.0f, static_cast<float>(kMaxBonusGold)));
    } else {
        PlayAnimation(animBonus, "UI_ScoreBoardBonus", {});
        bonus = std::min(candidates[1], kMaxBonusGold);
    }
    LogPlayEnd(bonus);
    // Cleared only after logging, because LogPlayEnd reads it to tell a paused play from an
    // unpaused one.
    BattleInfo::Current().isUsePaused = false;
    return bonus;
}

void UIScoreBoard::LogPlayEnd(std::int64_t bonus) {
    BattleInfo& battle = BattleInfo::Current();
    // The failure path records no end of its own; without this the event would carry the end
    // of an earlier play.
    battle.gameEndDateTime = Kel_TimeStampManager::Instance()->GetCurrentTime()->dateTime;
    Analytics::Instance()->LogEventPlayEnd(
        GameInfo::account.uid, battle.gameStartDateTime, battle.gameEndDateTime,
        std::floor(static_cast<double>(battle.gamePlayTimer)),
        battle.currentTimerIsOffline ? Analytics::DateFlag::Offline : Analytics::DateFlag::Online,
        battle.isUsePaused ? Analytics::EndType::pause_fail : Analytics::EndType::fail,
        battle.gameStartDateTime, bonus);
}

void UIScoreBoard::Kel_OnUpdate(float deltaTime) {
    // Gives the coin effect its time on screen after a payout, then closes the board without a
    // tap.
    if (_isRewardedVideoEffect) {
        _rewardedEffectTimer += deltaTime;
        if (_rewardedEffectTimer >= kRewardedEffectSeconds) {
            _isRewardedVideoEffect = false;
            OnButton_TapToContinue();
        }
    }
    _escActiveTimer += deltaTime;
    if (_isTapToContinueTimer) {
        taptoContinueTimer += deltaTime;
        if (taptoContinueTimer >= kTapToContinueDelay) {
            _isTapToContinueTimer = false;
            // OnTapArea ignores taps until this is set, so an early tap during the opening does
            // not skip the board.
            isShowTapToContinue = true;
            if (goTapToContinue)
                engine::Tween::Scale(goTapToContinue, {1.0f, 1.0f, 1.0f}, kTapToContinueGrow);
        }
    }
    RefreshGauge(deltaTime);
}

void UIScoreBoard::RefreshGauge(float deltaTime) {
    if (_accumulateTime < 1.0f) {
        // Runs from 0 to 1 in _speed seconds, so a larger _speed makes the gauge slower. The cap
        // makes the last step land exactly on 1, which ends the filling and lets the badge
        // through.
        _accumulateTime = std::min(1.0f, _accumulateTime + deltaTime / _speed);
        const float progress = BattleInfo::Current().GetCurrentLevelGauge();
        // With a level progress of 0.8, a quarter of the way gives 0.8 × 0.15625 = 0.125: the text
        // shows 12%, cut down from 12.5, and the rate box stands 0.375 gauge widths left of the
        // centre.
        const float fill = SmoothStep(0.0f, progress, _accumulateTime);
        if (levelMarkers.imgGauge) levelMarkers.imgGauge->fillAmount = fill;
        if (txtRate) txtRate->text = std::to_string(static_cast<int>(fill * 100.0f)) + "%";
        if (auto* rect = goRateBox ? goRateBox->GetComponent<engine::RectTransform>() : nullptr)
            rect->SetAnchoredPosition(
                {fill * kGaugeWidth - kGaugeWidth / 2, rect->anchoredPosition().y});
    }
    // The badge waits for the full gauge, and clearing the flag first makes its clip and sound
    // play once.
    if (_accumulateTime >= 1.0f && _isDailyBadgeToShow) {
        _isDailyBadgeToShow = false;
        SetActive(goDailyBadge, true);
        PlayAnimation(animDailyBadge, "UI_ScoreBoard_DailyBadge", {});
        PlayOneShot(std::string(Defines::LoadSoundForDailey) + "1");
    }
}

// --- Closing ---

void UIScoreBoard::OnTapArea() {
    // Taps are refused during a video or the coin effect, since both close the board themselves
    // when they end.
    if (!isShowTapToContinue || _isWatchingVideo || _isRewardedVideoEffect) return;
    OnButton_TapToContinue();
}

void UIScoreBoard::OnButton_TapToContinue() {
    if (isHide || !gameObject()->activeSelf()) return;
    isRewarded = false;
    // A tap, unlike the back key, has not taken the board off the stack, so it is removed here;
    // left on, it would catch a later key press.
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    Close();
}

void UIScoreBoard::Hide() {
    if (isHide || !gameObject()->activeSelf()) return;
    // The timer counts from Show, so a key press carried over from the level cannot close the
    // board the moment it appears.
    if (_escActiveTimer < kEscGuardSeconds || _isWatchingVideo || _isRewardedVideoEffect) {
        // The key took the board off the stack; it stays open, so it goes back on.
        UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
        return;
    }
    _escActiveTimer = 0.0f;
    Close();
}

void UIScoreBoard::Close() {
    // Set before the clip starts, so taps, keys and the bonus button are refused while the board
    // closes. Close does not test it itself; its callers do.
    isHide = true;
    const int shown = _showCount;
    PlayAnimation(animScoreBoard, "UI_ScoreBoard_Close", [this, shown] {
        if (shown != _showCount) return;
        gameObject()->SetActive(false);
        ReturnEffect();
        _accumulateTime = 0.0f;
        // Moved out and cleared before the call, because the next state may show the board again
        // and store a new completion here.
        UIAction done = std::move(OnMoveNextState);
        OnMoveNextState = nullptr;
        if (done) done();
    });
}

void UIScoreBoard::ReturnEffect() {
    MnIPools* effect = _effect;
    _effect = nullptr;
    // One that has already gone back by itself is left alone.
    engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
    if (object && object->activeSelf()) effect->Push();
}

// --- Bonus video ---

void UIScoreBoard::OnButton_BonusCoin() {
    if (isHide || _isWatchingVideo || _isRewardedVideoEffect) return;
    if (btnBonus && !btnBonus->interactable) return;
    PlayAnimation(animBonus, "UI_ScoreBoardBonus_Press", {});
    // Without a video provider only the press clip plays, and the board stays open to taps.
    if (!UIHooks::showRewardedVideo) return;
    _isWatchingVideo = true;
    isRewarded = false;
    SendLogEvent();
    engine::Ref<UIScoreBoard> self(this);
    const int shown = _showCount;
    UIHooks::showRewardedVideo([self, shown](bool rewarded) {
        // The first answer ends the watching state, so a repeated one cannot pay twice; answers
        // for an earlier showing or a destroyed board are dropped as well.
        if (!self || shown != self->_showCount || !self->_isWatchingVideo) return;
        // The reward is noted before the close is handled, because OnAdmobUnitClosed decides by
        // that mark between paying and simply closing.
        if (rewarded) self->OnAdmobUnitRewarded();
        self->OnAdmobUnitClosed();
    });
}

void UIScoreBoard::SendLogEvent() {
    Analytics* analytics = Analytics::Instance();
    analytics->LogEventAdsImps(GameInfo::account.uid, Analytics::AdsType::reward,
                               Analytics::AdsLogType::bonuscoin);
    analytics->LogEventAdsStart(GameInfo::account.uid, Analytics::AdsStartLogType::bonus_coin);
}

void UIScoreBoard::OnAdmobUnitRewarded() {
    isRewarded = true;
}

void UIScoreBoard::OnAdmobUnitClosed() {
    _isWatchingVideo = false;
    if (!isRewarded) {
        OnButton_TapToContinue();
        return;
    }
    PayBonus();
}

void UIScoreBoard::PayBonus() {
    PlayOneShot("bonus_coin");
    Analytics* analytics = Analytics::Instance();
    analytics->LogEventAdsEnd(GameInfo::account.uid, Analytics::AdsStartLogType::bonus_coin);
    // Starts the wait that Kel_OnUpdate ends by closing the board; until then taps, keys and the
    // bonus button are blocked.
    _isRewardedVideoEffect = true;
    _rewardedEffectTimer = 0.0f;
    BurstCoins();
    Unlock(kBonusVideoAchievementGroup);
    GameInfo::account.IncreaseGold(_bonusGold);
    analytics->LogEventCurrencyInOut(GameInfo::account.uid, Analytics::TansType::get,
                                     Analytics::CurrencyInOutlogType::ad, "play", _bonusGold);
    if (auto* coinLife = UIManager::Instance()->CoinLife.GetComponent<UICoinLife>())
        coinLife->RefreshForCoin();
    // Comes after the gold was added, so the saved profile contains the bonus.
    LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    if (btnBonus) btnBonus->interactable = false;
}

void UIScoreBoard::BurstCoins() {
    MnIPools* effect = ObjectPoolManager::Instance()->Pop<MnIPools>("Particle_Coin");
    engine::GameObject* object = effect ? effect->PoolObject() : nullptr;
    if (!object || !goBonus) return;
    // From the bonus line, where the two cameras can say where that is on the play field.
    engine::Camera* uiCamera = Kel_Utils::GetUICamera();
    // Without both cameras the burst is left where the pool put it; the payout does not depend on
    // it.
    if (!uiCamera || !engine::Camera::main()) return;
    object->transform().SetPosition(
        Kel_Utils::GetUIPosition(goBonus->transform().position(), *uiCamera));
}
