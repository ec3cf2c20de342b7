#pragma once
// Decides what a burst of the smallest balls pays and throws it as coin pieces, greedy by
// denomination; pays a piece to the wallet when the cannon picks it up. It hears the ball
// spawner's BallDestroy and LevelClear (with the burst point) and every ball's PlayerDie.
//
// Value that is not thrown (no throw this time, or less than the smallest denomination) is
// carried to the next throw, so nothing is lost until Reset().
#include <any>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/IObserver.h"
#include "framework/Message.h"
#include "framework/MnSingleton.h"

class Coin;

class CoinSpawnManager : public MnSingleton<CoinSpawnManager>, public IObserver {
public:
    // Every piece thrown since the last Reset(), also those already picked up or lost (a piece
    // thrown again is listed again).
    std::vector<engine::Ref<Coin>> coins;

    // Marks itself persistent.
    void Kel_OnAwake() override;

    // At the start of a level, after the ball spawner's Initialize: the level's smallest-size
    // bursts, the burst count restarted, the growth factor, nothing carried.
    void Initialize();

    // --- IObserver --- BallDestroy / LevelClear carry the burst point (engine::Vector2 or
    // engine::Vector3); PlayerDie halts every coin; anything else is ignored.
    void ReceviedMessage(Message message, const std::any& customData) override;

    // One burst's worth: at most coinMaxCount pieces from _coinPosition. lastCoin (the level's
    // clear) always throws.
    void CreateCoin(int coinMaxCount, bool lastCoin);

    // Every coin in `coins` to CoinStop / CoinMove (the continue offer resumes them).
    void StopToAll();
    void PlayToAll();

    // The pick-up payout: the wallet, the analytics event, the level's coin record and the
    // "$" popup at collisionPosition.
    void AfterPlayerAteCoin(Coin* coin, engine::Vector3 collisionPosition);

    // Every thrown piece back to its pool; nothing carried, no no-throw streak.
    void Reset();

    void IncCurrentLevelSmallBall() { ++_currentLevelSmallBall; }

    // The level's coin growth factor.
    float _currentCoinVariable = 0.0f;
    // Smallest-size bursts the level's scheduled balls yield, and those so far.
    int _currentLevelMaxSmallBall = 0;
    int _currentLevelSmallBall = 0;
    // Coin value carried to the next throw.
    float _accumulatedCoins = 0.0f;
    // Bursts in a row that threw nothing.
    int _accmulatedNotCoinCount = 0;
    // Where the next throw starts.
    engine::Vector2 _coinPosition;
};

// Sets the root object's CoinSpawnManager creation slot; other slots stay.
void InstallCoinSpawnManagerHooks();
