/*
 * Turns burst messages into thrown coins, and picked-up coins into gold. ReceviedMessage notes the
 * burst point and calls CreateCoin, which values the burst, draws whether to throw, and splits the
 * value over pooled pieces. What is not thrown stays in _accumulatedCoins for a later burst. Gold
 * is credited only at the pick-up, through the callback handed to each coin. Initialize has to run
 * before a level's bursts, because their value depends on the ball counts it sets.
 */
#include "battle/CoinSpawnManager.h"

#include <cstdint>
#include <utility>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/Coin.h"
#include "battle/CoinText.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/render/Tween.h"
#include "flow/MainFrame.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ObjectPoolManager.h"

namespace {

constexpr const char* kCoinTextPool = "coinText";
// RandomRate's argument for a throw (its chance is about 77 %, not 80 %).
constexpr int kThrowRate = 80;
// Bursts in a row without a throw after which the next burst always throws.
constexpr int kMaxNotCoinCount = 2;

// The burst point a message carries; the origin (with a diagnostic) when it carries none.
engine::Vector2 BurstPoint(const std::any& customData) {
    // The pointer form of any_cast gives null for another type instead of throwing, so both vector
    // types can be tried in turn.
    if (const auto* point = std::any_cast<engine::Vector3>(&customData))
        return engine::Vector2(point->x, point->y);
    if (const auto* point = std::any_cast<engine::Vector2>(&customData)) return *point;
    MnDebug::LogError("[CoinSpawnManager] The message carries no burst position.");
    return engine::Vector2(0.0f, 0.0f);
}

}  // namespace

void CoinSpawnManager::Kel_OnAwake() {
    DontDestroyOnLoad();
}

// Reads the ball spawner's maximum, so that must already be set for the level. The coin list and
// the count of bursts without a throw are left to Reset.
void CoinSpawnManager::Initialize() {
    _currentLevelMaxSmallBall = BallSpawnManager::Instance()->GetMaxSmallBall();
    _currentLevelSmallBall = 0;
    _currentCoinVariable = Defines::GetConditionsForIncreaseCoins();
    _accumulatedCoins = 0.0f;
}

void CoinSpawnManager::ReceviedMessage(Message message, const std::any& customData) {
    switch (message) {
        case Message::BallDestroy:
            _coinPosition = BurstPoint(customData);
            // Raised before the coins are worked out, so the first burst of a level is valued with
            // a count of 1.
            ++_currentLevelSmallBall;
            CreateCoin(3, false);
            break;
        case Message::LevelClear:
            _coinPosition = BurstPoint(customData);
            // The last burst skips the draw and may throw up to five pieces, which also brings out
            // value carried from earlier bursts.
            CreateCoin(5, true);
            break;
        case Message::PlayerDie:
            StopToAll();
            break;
        default:
            break;
    }
}

void CoinSpawnManager::CreateCoin(int coinMaxCount, bool lastCoin) {
    const int a = Defines::GetPlayerCoin(_currentLevelMaxSmallBall, _currentLevelSmallBall,
                                         _currentCoinVariable);
    const Account& account = GameInfo::account;
    const TblCharacter* cannon = TableManager::GetTblCharacter(GameInfo::GetCharacterIndex());
    // The base is 90 percent. With a cannon coin of 2, no cash cannon reward and a gold upgrade of
    // 1, this gives 20 + 0 + 100 = 120, so an amount of 50 becomes a value of 60.
    const int percent = (cannon ? cannon->coin : 0) * 10 + account.GetCashCannonCoinReward() +
                        (account.goldUpgrade() * 10 + 90);
    const float value = static_cast<float>(percent) * 0.01f * static_cast<float>(a);

    const bool drawn = Kel_Utils::RandomRate(kThrowRate);
    // A burst that fails the draw is held back while the count is 0, 1 or 2; after three such
    // bursts in a row, the fourth throws whatever the draw says.
    if (!lastCoin && !drawn && _accmulatedNotCoinCount <= kMaxNotCoinCount) {
        ++_accmulatedNotCoinCount;
        _accumulatedCoins += value;
        return;
    }

    float total = value + _accumulatedCoins;
    _accumulatedCoins = 0.0f;
    _accmulatedNotCoinCount = 0;
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    for (int i = 0; i < coinMaxCount; ++i) {
        // The lookup sees whole coins only. If a total of 60.5 yields a piece worth 50, 10.5 is
        // left and the next turn asks for 10.
        const TblCoin* denomination =
            TableManager::GeTblCoinForCoins(static_cast<std::int64_t>(total));
        if (!denomination) continue;
        Coin* coin = pools->Pop<Coin>(denomination->resourcesName);
        // Without a piece the value stays in the total and is carried.
        if (!coin) continue;
        coin->Initialize(*denomination, _coinPosition,
                         [this](Coin* picked, engine::Vector3 position) {
                             AfterPlayerAteCoin(picked, position);
                         });
        coins.emplace_back(coin);
        // Comes after Initialize, since entering this state throws the coin with the row's forces.
        coin->SetState(CoinState::CoinShoot);
        total -= static_cast<float>(denomination->coinAcquisition);
    }
    // Keeps fractions and whatever did not fit into the allowed number of pieces for the next
    // throw.
    _accumulatedCoins = total;
}

void CoinSpawnManager::StopToAll() {
    // A state change never throws or returns coins, so the list holds still while walked.
    for (const engine::Ref<Coin>& coin : coins)
        if (Coin* live = coin.Get()) live->SetState(CoinState::CoinStop);
}

// Leaving CoinStop gives each halted coin its velocity back before it falls on; a coin already in
// CoinMove is left alone by SetState.
void CoinSpawnManager::PlayToAll() {
    for (const engine::Ref<Coin>& coin : coins)
        if (Coin* live = coin.Get()) live->SetState(CoinState::CoinMove);
}

void CoinSpawnManager::AfterPlayerAteCoin(Coin* coin, engine::Vector3 collisionPosition) {
    if (!coin) return;
    const int myCoin = coin->GetMyCoin();
    Account& account = GameInfo::account;
    account.IncreaseGold(myCoin);
    Kel_FirebaseAnalyticsManager::Instance()->LogEventCurrencyInOut(
        account.uid, Kel_FirebaseAnalyticsManager::TansType::get,
        Kel_FirebaseAnalyticsManager::CurrencyInOutlogType::collect, "play", myCoin);
    BattleInfo& battle = BattleInfo::Current();
    battle.set_totalCoinsObtainedFromTheStage(battle.totalCoinsObtainedFromTheStage() + myCoin);
    // When the pool has no text to give, only the popup is missing; the gold and the stage total
    // are already booked.
    if (CoinText* text = ObjectPoolManager::Instance()->Pop<CoinText>(kCoinTextPool)) {
        text->transform().SetPosition(
            engine::Vector3(collisionPosition.x, collisionPosition.y, 0.0f));
        text->SetText(myCoin);
    }
}

// Drops the carried value too, so nothing from the bursts so far reaches the next throw.
void CoinSpawnManager::Reset() {
    for (const engine::Ref<Coin>& coin : coins) {
        Coin* live = coin.Get();
        if (!live) continue;
        // A flight to the counter must not end later on a piece thrown again.
        engine::Tween::Stop(live->gameObject());
        live->Push();
    }
    coins.clear();
    _accumulatedCoins = 0.0f;
    _accmulatedNotCoinCount = 0;
}

void InstallCoinSpawnManagerHooks() {
    // Starts from the hooks already installed and replaces one entry, so the others survive being
    // set again.
    MainFrame::ManagerHooks hooks = MainFrame::GetManagerHooks();
    hooks.CoinSpawnManager = [] { CoinSpawnManager::CreateInstance(); };
    MainFrame::SetManagerHooks(std::move(hooks));
}
