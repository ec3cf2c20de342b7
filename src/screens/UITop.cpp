/*
 * Keeps the bar above the play field in step with the current UIType. Show begins an opening and
 * hands the type to RefreshForUIActive, which switches the level row, score, pause button, coins
 * and extra lives, and for some types resets the readouts. The gauge works in two stages:
 * RefreshForGauge sets a target and Kel_OnUpdate eases the image to it. Score and coin calls go
 * through hooks, some with a fallback for an empty slot, and _showCount ties a closing clip to the
 * opening it began in.
 */
#include "screens/UITop.h"

#include <algorithm>
#include <string>

#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "screens/MenuType.h"
#include "screens/UICoinLife.h"
#include "screens/UILevelMarkers.h"
#include "screens/UIManager.h"
#include "screens/UIPauseButton.h"
#include "screens/UISafeArea.h"

namespace {

constexpr const char* kGaugeColor = "FF4021";
// Levels whose design row is flagged (the reused ones) draw their gauge in this colour.
constexpr const char* kFlaggedGaugeColor = "8054ff";

UITop::Hooks& InstalledHooks() {
    static UITop::Hooks hooks;
    return hooks;
}

}  // namespace

void UITop::SetHooks(Hooks hooks) {
    InstalledHooks() = std::move(hooks);
}

const UITop::Hooks& UITop::GetHooks() {
    return InstalledHooks();
}

void UITop::Kel_OnAwake() {
    animTop = GetComponent<AnimationCustom>();
    txtScore = FindPart<engine::Text>("Score");
    animScore = FindPart<AnimationCustom>("Score");
    goLevel = FindPart("Level");
    imgGauge = FindPart<engine::Image>("Level/Gauge");
    txtCurrentLevel = FindPart<engine::Text>("Level/CurrentLevel/Text");
    txtNextLevel = FindPart<engine::Text>("Level/NextLevel/Text");
    L_SpeedDown = FindPart("Level/L_SpeedDown");
    L_SpeedUp = FindPart("Level/L_SpeedUp");
    R_SpeedDown = FindPart("Level/R_SpeedDown");
    R_SpeedUp = FindPart("Level/R_SpeedUp");
}

void UITop::Kel_OnStart() {
    // Show makes the same call, since it may run before the start; the shared flag keeps the
    // fitting to one time.
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
}

void UITop::Kel_OnUpdate(float deltaTime) {
    if (!isRefreshGauge || !imgGauge) return;
    gaugeTimer += deltaTime * kGaugeSpeed;
    const float t = std::clamp(gaugeTimer, 0.0f, 1.0f);
    // The growing t is applied to the gap that is left, so the bar speeds up towards its target.
    // From 0 to a target of 0.5, t 0.2 gives 0.1, and t 0.4 in the next frame adds 0.4 × 0.4 and
    // gives 0.26.
    imgGauge->fillAmount += (_gaugeValue - imgGauge->fillAmount) * t;
    if (gaugeTimer >= 1.0f) {
        // Set outright, so rounding leaves no difference from the target.
        imgGauge->fillAmount = _gaugeValue;
        gaugeTimer = 0.0f;
        isRefreshGauge = false;
    }
}

void UITop::Show(const UICustomData& customData) {
    UISafeArea::FitOnce(gameObject(), _safeAreaFitted);
    // Raised before anything else, so a closing clip still running from the last opening finds a
    // different number and leaves the bar on.
    ++_showCount;
    UIManager* ui = UIManager::Instance();
    // Both are shown before RefreshForUIActive, which switches off what the type does not want; in
    // the other order these calls could undo its choice.
    ui->PauseButton.Show();
    ui->CoinLife.Show();
    // A bar whose score was hidden, or that a closing clip had begun to fold, opens again.
    const bool folded = transform().localScale().y < 1.0f;
    if (!txtScore || !txtScore->gameObject()->activeSelf() || folded)
        PlayAnimation(animTop, "UI_Top_Open", {});
    if (imgGauge) {
        // A level without a design row gets the ordinary gauge colour.
        const TblLevelDesign* design = TableManager::GetTblLevelDesign(GameInfo::account.level());
        imgGauge->color = Kel_Utils::HexToRGBColor(design && design->flag != 0 ? kFlaggedGaugeColor
                                                                               : kGaugeColor);
        imgGauge->fillAmount = 0.0f;
    }
    // Drops an easing left from the last opening. It has to come before RefreshForUIActive, whose
    // Reset may start a new one.
    isRefreshGauge = false;
    gaugeTimer = 0.0f;
    const UIType* type = customData.As<UIType>();
    // Data that holds no UIType opens the bar as in the lobby.
    currentUIType = type ? *type : UIType::Lobby;
    RefreshForUIActive(currentUIType);
}

void UITop::RefreshForUIActive(UIType uiType) {
    currentUIType = uiType;
    if (txtScore)
        if (const TblBackGround* background =
                TableManager::GetTblBackGround(GameInfo::GetBackgroundIndex()))
            txtScore->color = Kel_Utils::HexToRGBColor(background->scoreColor);
    engine::GameObject* score = txtScore ? txtScore->gameObject() : nullptr;
    UIManager* ui = UIManager::Instance();
    switch (uiType) {
        case UIType::Lobby:
            SetActive(goLevel, false);
            SetActive(score, false);
            SetPauseButtonActive(false);
            RefreshCoinObject(true);
            RefreshExtraLifeObject(true);
            Reset();
            break;
        case UIType::Play:
            SetActive(goLevel, true);
            SetActive(score, true);
            ui->PauseButton.Show();
            RefreshCoinObject(false);
            RefreshExtraLifeObject(false);
            Reset();
            break;
        case UIType::LevelClear:
            SetActive(goLevel, false);
            SetPauseButtonActive(false);
            RefreshCoinObject(true);
            RefreshExtraLifeObject(false);
            ui->Menu.Show(MenuType::LevelClear);
            Reset();
            break;
        case UIType::LevelClearNextLevel:
            SetActive(goLevel, true);
            SetActive(score, true);
            SetPauseButtonActive(false);
            RefreshCoinObject(false);
            RefreshExtraLifeObject(false);
            Reset();
            break;
        // LevelFail, ScoreBoard and Retry do not call Reset, so the level texts, the gauge target
        // and the score text stay as they were.
        case UIType::LevelFail:
            SetActive(goLevel, true);
            SetActive(score, true);
            ui->PauseButton.Hide();
            RefreshCoinObject(true);
            RefreshExtraLifeObject(true);
            break;
        case UIType::ScoreBoard:
            SetActive(goLevel, false);
            // The score is not switched off at once here: it folds away with the closing clip and
            // goes off when that ends.
            TopScoreUIActive();
            SetPauseButtonActive(false);
            RefreshCoinObject(true);
            RefreshExtraLifeObject(true);
            break;
        case UIType::Retry:
            SetActive(goLevel, true);
            SetActive(score, true);
            ui->PauseButton.Show();
            RefreshExtraLifeObject(false);
            break;
    }
    // Read after the switch, because each case there decides whether the level row is on.
    if (auto* coinLife = ui->CoinLife.GetComponent<UICoinLife>())
        coinLife->SetBelowLevelRow(goLevel && goLevel->activeSelf());
}

void UITop::RefreshForLevel() {
    const int level = GameInfo::account.level();
    // Level 0 leaves the markers as they are. Otherwise level 9 puts 9 on the left and 10 on the
    // right, each with its own speed marks.
    if (level == 0) return;
    UILevelMarkers::ShowOne(level, txtCurrentLevel, L_SpeedUp, L_SpeedDown);
    UILevelMarkers::ShowOne(level + 1, txtNextLevel, R_SpeedUp, R_SpeedDown);
}

void UITop::RefreshForGauge(int currentBallCount, int maxBallCount) {
    // Reset passes 0 of 0 to empty the bar, so the division has to be guarded. 15 balls of 60 give
    // 0.25.
    _gaugeValue = maxBallCount == 0
                      ? 0.0f
                      : static_cast<float>(currentBallCount) / static_cast<float>(maxBallCount);
    // The hook gets the target at once, not the eased value on screen.
    if (const auto& set = GetHooks().SetCurrentLevelGauge) set(_gaugeValue);
    // gaugeTimer is not restarted, so a target that changes during an easing is reached in the
    // time that easing has left.
    isRefreshGauge = true;
}

std::int64_t UITop::LevelScore() const {
    const auto& get = GetHooks().GetCurrentLevelScore;
    return get ? get() : 0;
}

void UITop::SetScoreText(std::int64_t score) {
    if (txtScore) txtScore->text = Kel_Utils::ExchangeNumberForScore(score);
}

void UITop::RefreshForScore() {
    const std::int64_t score = LevelScore();
    if (currentUIType == UIType::LevelClear) {
        Account& account = GameInfo::account;
        // On a cleared level a score that reaches the best one is stored in the account, then
        // shown without the score clip. A lower score is also shown without the clip, which
        // belongs to the other types.
        if (score >= account.bestScore()) {
            account.set_bestScore(score);
            SetScoreText(account.bestScore());
            return;
        }
    } else {
        PlayAnimation(animScore, "UI_Top_Score", {});
    }
    SetScoreText(score);
}

void UITop::RefreshScoreForReset() {
    SetScoreText(LevelScore());
}

void UITop::RefreshForBestScore() {
    SetScoreText(GameInfo::account.bestScore());
}

// Returns the readouts to the start of a level: markers from the account, an empty gauge target,
// and the score as the hook gives it, or 0 without a hook. The score clip does not play.
void UITop::Reset() {
    RefreshForLevel();
    RefreshForGauge(0, 0);
    RefreshScoreForReset();
    if (const auto& reset = GetHooks().ResetCoinLife) reset();
}

void UITop::Hide() {
    if (!gameObject()->activeSelf()) return;
    const int shown = _showCount;
    PlayAnimation(animTop, "UI_Top_Close", [this, shown] {
        if (shown != _showCount) return;
        gameObject()->SetActive(false);
        // Unfolded while off, so a later show without the opening clip is not left flat.
        transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    });
}

void UITop::TopScoreUIActive() {
    const int shown = _showCount;
    // Uses the same clip as Hide, but only the score object goes off and the scale is not put
    // back. The next Show finds the score hidden and plays the opening clip.
    PlayAnimation(animTop, "UI_Top_Close", [this, shown] {
        if (shown == _showCount && txtScore) txtScore->gameObject()->SetActive(false);
    });
}

void UITop::RefreshCoinObject(bool active) {
    // An installed hook replaces the fallback entirely. Without one, the part is looked up under
    // the CoinLife entity's object, provided that object exists.
    if (const auto& refresh = GetHooks().RefreshCoinObject) return refresh(active);
    if (engine::GameObject* coinLife = UIManager::Instance()->CoinLife.gameObject())
        SetActive(coinLife->Find("Coin"), active);
}

void UITop::RefreshExtraLifeObject(bool active) {
    if (const auto& refresh = GetHooks().RefreshExtraLifeObject) return refresh(active);
    if (engine::GameObject* coinLife = UIManager::Instance()->CoinLife.gameObject())
        SetActive(coinLife->Find("ExtraLife"), active);
}

void UITop::SetPauseButtonActive(bool active) {
    UIEntity& entity = UIManager::Instance()->PauseButton;
    // A UIPauseButton switches itself through its own SetActive; the plain object is switched only
    // when the entity has no such component.
    if (auto* button = entity.GetComponent<UIPauseButton>())
        button->SetActive(active);
    else
        SetActive(entity.gameObject(), active);
}
