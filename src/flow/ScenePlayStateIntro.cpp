/*
 * Runs the loading phase: one coroutine requests the resources, polls the loader once a frame to
 * move the loading bar, then sets up the battle and the profile before the lobby follows. A new
 * resource has to be requested before the polling loop and used after it. Cannon, ball and
 * advertising work goes through hooks that may be empty, so each is tested before its call. The
 * profile's background index chooses the picture, the ball art and the effect row alike.
 */
#include "flow/ScenePlayStateIntro.h"

#include <optional>

#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/FadeOut.h"
#include "flow/presentation/FontManager.h"
#include "flow/presentation/SoundManager.h"
#include "framework/MnDebug.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIManager.h"
#include "services/GDPRManager.h"
#include "services/InBoxManager.h"

namespace {

constexpr int kTextLoadingResources = 16;

// These sizes count per prefab, not per group: kBallPoolSize goes with each ball row, so ten rows
// ask for 10 * 30 = 300 balls.
constexpr int kBulletPoolSize = 200;
constexpr int kGuidedBulletPoolSize = 100;
constexpr int kBallPoolSize = 30;
constexpr int kBallShadowPoolSize = 15;
constexpr int kFloorHitPoolSize = 12;
constexpr int kCoinPoolSize = 35;
constexpr int kCoinTextPoolSize = 100;

std::string Prefabs(const std::string& folder) {
    return "Prefabs/" + folder;
}

}  // namespace

// The pointers refer into `ui`, so the list must not outlive it. It holds 17 + 9 = 26 screens, or
// 27 with the consent screen in 18th place.
std::vector<UIEntity*> ScenePlayStateIntro::ScreensToLoad(UIManager& ui, bool withGDPR) {
    std::vector<UIEntity*> screens{
        &ui.Blur,        &ui.Swipe, &ui.Title,    &ui.ScoreBoard, &ui.AskExtraLife, &ui.LevelClear,
        &ui.Pause,       &ui.Menu,  &ui.Upgrade,  &ui.Skin,       &ui.Cannon,       &ui.CoinLife,
        &ui.PauseButton, &ui.Top,   &ui.SkinInfo, &ui.Option,     &ui.Language};
    if (withGDPR) screens.push_back(&ui.GDPR);
    for (UIEntity* screen : {&ui.Update, &ui.CoinCollect, &ui.Review, &ui.Common, &ui.Reward,
                             &ui.Loading, &ui.Account, &ui.SpeedLevel, &ui.Close})
        screens.push_back(screen);
    return screens;
}

int ScenePlayStateIntro::ContinueDayAfterStart(const std::string& lastPlayDate,
                                               DateTime startDateTime, int continueDay) {
    const std::optional<DateTime> last = DateTimeText::Parse(lastPlayDate);
    if (!last) return continueDay;
    // Calendar arithmetic on the local date, so a day of 23 or 25 hours still moves one day.
    const std::chrono::year_month_day next{std::chrono::sys_days(DateTimes::LocalDate(*last)) +
                                           std::chrono::days(1)};
    // A last play on the 31st of a 31-day month gives a next day of 1, so a start on the 1st turns
    // a count of 3 into 4. A second start on the same day, or one after a gap such as the 5th to
    // the 9th, leaves it at 3: the count is not set back here.
    return next.day() == DateTimes::LocalDate(startDateTime).day() ? continueDay + 1 : continueDay;
}

engine::Routine ScenePlayStateIntro::ScenePlayStateIntro_EnterState() {
    const ScenePlayStateManager::BattleHooks& battle = ScenePlayStateManager::Hooks();
    Kel_FirebaseAnalyticsManager::Instance()->LogEventIntro(GameInfo::account.uid);
    if (battle.InitializeAds) battle.InitializeAds();
    if (battle.LoadCharacterAsync) battle.LoadCharacterAsync(GameInfo::GetCharacterIndex());
    BackGroundManager::Instance()->LoadBackgroundAsync(GameInfo::GetBackgroundIndex(), nullptr);
    SoundManager::Instance()->LoadSoundAsync();
    LoadScreens();
    CreatePools();
    FontManager::Instance()->LoadFontAsync();
    MainFrame* mainFrame = MainFrame::Instance();
    mainFrame->SetLoadingText(kTextLoadingResources);

    ResourcesLoader* loader = ResourcesLoader::Instance();
    while (!loader->isDone()) {
        // Resources and tables share one bar: 30 of 120 resources and 40 of 40 tables give 70 /
        // 160, about 0.44. With nothing requested the division is avoided and the bar is full.
        const int finished = loader->resourcesCreateFinishedCount + TableManager::tableLoadedCount;
        const int requested = loader->resourcesTotalCount + TableManager::tableTotalCount;
        mainFrame->SetLoadingProgress(
            requested > 0 ? static_cast<float>(finished) / static_cast<float>(requested) : 1.0f);
        // Gives the frame back to the engine; without this wait the loop would hold the thread and
        // the bar could not be redrawn.
        co_await engine::NextFrame{};
    }
    // The loop can end without having written a full bar, since its last value was computed before
    // the loader reported done.
    mainFrame->SetLoadingProgress(1.0f);

    FontManager::Instance()->ChangeFonts();
    InBoxManager::Instance()->Initialize();
    Kel_AppsFlyer::Instance()->LogEventFirstLoadingCompleted();
    // On false the routine ends without a SetState, so the flow stays in the intro.
    if (!PrepareBattle()) co_return;
    FadeToLobby();
}

engine::Routine ScenePlayStateIntro::ScenePlayStateIntro_ExitState() {
    MnDebug::Log("[ScenePlayStateIntro] ExitState");
    co_return;
}

void ScenePlayStateIntro::LoadScreens() {
    UIManager* ui = UIManager::Instance();
    const bool withGDPR = GDPRManager::Instance()->CanGDPRPopupOpen();
    for (UIEntity* screen : ScreensToLoad(*ui, withGDPR)) screen->LoadAsync();
}

void ScenePlayStateIntro::CreatePools() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    pools->CreatePrefabsLoadAsync("Prefabs/Bullet", "TankBullet", kBulletPoolSize);
    pools->CreatePrefabsLoadAsync("Prefabs/Bullet", "GuidedBullet", kGuidedBulletPoolSize);

    // Ball rows are numbered from 1 up to and including the count; a number without a row is
    // passed over silently.
    for (int ballIndex = 1; ballIndex <= TableManager::GetTblBallCount(); ++ballIndex) {
        if (const TblBall* ball = TableManager::GetTblBall(ballIndex))
            pools->CreatePrefabsLoadAsync(Prefabs(ball->resourcesPath), ball->resourcesName,
                                          kBallPoolSize);
    }
    pools->CreatePrefabsLoadAsync("Prefabs/Ball", "Ball_Shadow", kBallShadowPoolSize);
    // From and to are the same index because no earlier background is being left at this point;
    // the lobby makes the same call with the last and the current one.
    const int backgroundIndex = GameInfo::GetBackgroundIndex();
    if (const auto& change = ScenePlayStateManager::Hooks().ChangeToBallResources)
        change(backgroundIndex, backgroundIndex, nullptr);

    if (const TblEffect* effect = TableManager::GetTblEffect(backgroundIndex)) {
        pools->CreatePrefabsLoadAsync(Prefabs(effect->floorHitEffectRscPath),
                                      effect->floorHitEffectRscName, kFloorHitPoolSize);
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_UI_LevelClear", 2);
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_UI_Score", 2);
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_UI_Upgrade", 5);
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "Particle_Coin", 2);
    } else {
        MnDebug::LogError("[ScenePlayStateIntro] Can't find a effect. BackgroundIndex : " +
                          std::to_string(backgroundIndex));
    }

    // Both ends are included, and a gap costs just its own pool: with indices 1 to 5 and no row 3,
    // an error is logged and four coin pools are requested.
    for (int coinIndex = TableManager::GetTblCoinMinIndex();
         coinIndex <= TableManager::GetTblCoinMaxIndex(); ++coinIndex) {
        const TblCoin* coin = TableManager::GetTblCoin(coinIndex);
        if (!coin) {
            MnDebug::LogError("[ScenePlayStateIntro] Can't find a TblCoin. tblCoinIndex : " +
                              std::to_string(coinIndex));
            continue;
        }
        pools->CreatePrefabsLoadAsync(Prefabs(coin->resourcesPath), coin->resourcesName,
                                      kCoinPoolSize);
    }
    pools->CreatePrefabsLoadAsync("Prefabs/Coins", "coinText", kCoinTextPoolSize);
}

bool ScenePlayStateIntro::PrepareBattle() {
    const ScenePlayStateManager::BattleHooks& battle = ScenePlayStateManager::Hooks();
    // Without the cannon's layer there is no cannon to wait for; with it, a cannon that did
    // not load stops the start here, as a missing background does.
    engine::GameObject* player =
        battle.GetPlayer ? battle.GetPlayer(GameInfo::GetCharacterIndex()) : nullptr;
    BackGround* background = BackGroundManager::Instance()->GetBackGround();
    if ((battle.GetPlayer && !player) || !background) {
        MnDebug::LogError(
            "[ScenePlayStateIntro] The cannon or the background is missing. "
            "characterIndex : " +
            std::to_string(GameInfo::GetCharacterIndex()) +
            ", backgroundIndex : " + std::to_string(GameInfo::GetBackgroundIndex()));
        return false;
    }
    // The background is certain to exist here, but `player` is null when no GetPlayer hook is
    // installed, so this hook has to allow for that.
    if (battle.CreateBattleInfo) battle.CreateBattleInfo(background, player);

    Account& account = GameInfo::account;
    // Set before ContinueDayAfterStart, which takes it as the start time; one clock reading serves
    // both fields, so they begin equal.
    account.startDateTime = GameInfo::GetNowTime();
    account.gameAcctimer = account.startDateTime;
    account.playerInfo.continueDay = ContinueDayAfterStart(
        account.playerInfo.lastPlayDate, account.startDateTime, account.playerInfo.continueDay);
    return true;
}

void ScenePlayStateIntro::FadeToLobby() {
    MainFrame* mainFrame = MainFrame::Instance();
    // Captures nothing and looks the objects up when it runs, because the fade may finish after
    // this function has returned. The pictures are hidden before the state changes.
    auto toLobby = [] {
        if (MainFrame* frame = MainFrame::ExistingInstance()) frame->HideStartupPictures();
        ScenePlayStateManager::Instance()->SetState(ScenePlayState::ScenePlayStateLobby);
    };
    engine::Image* intro = mainFrame->introBackground.Get();
    // A missing or hidden picture cannot carry the fade, so the lobby is entered at once instead
    // of waiting for it.
    if (!intro || !intro->gameObject()->activeInHierarchy()) {
        MnDebug::LogWarning("[ScenePlayStateIntro] No intro picture to fade.");
        toLobby();
        return;
    }
    intro->gameObject()->AddComponent<FadeOut>()->StartFadeOut(toLobby);
}
