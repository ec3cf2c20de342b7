#pragma once
// Runs the balls of one level: works out the schedule when play begins and prepares every
// scheduled ball from the pools at once, releases them one by one while the points in play
// stay below the health table's threshold, splits every burst ball above the smallest size
// into two, counts bursts for the level gauge and the clear, and halts and resumes the balls
// around a continue. It also switches the ball images, burst sounds and effect pools when the
// background changes.
//
// It observes every ball (PlayerDie halts all) and the cannon's state machine (invincibility
// is heard and ignored), and tells the scene flow and the coins of every burst: LevelClear for
// the last one, BallDestroy otherwise, with the burst position (engine::Vector3).
#include <any>
#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <vector>

#include "battle/BallResourcesData.h"
#include "battle/BallSpawnData.h"
#include "engine/Object.h"
#include "framework/IObserver.h"
#include "framework/ISubject.h"
#include "framework/Message.h"
#include "framework/MnSingleton.h"

class Ball;
struct TblBall;
class UITop;

class BallSpawnManager : public MnSingleton<BallSpawnManager>, public IObserver, public ISubject {
public:
    // Every ball prepared for the level: scheduled balls and split pieces.
    std::vector<Ball*> _ballList;
    // Scheduled balls not yet released; the top enters next.
    std::stack<Ball*> _ballStack;
    // Balls in play, in the order they entered; missiles search it.
    std::vector<Ball*> _activeBalls;
    // The level's schedule; none between levels.
    std::unique_ptr<BallSpawnData> ballSpawnData;
    engine::Ref<UITop> uiTop;
    // Running draw-order offset, so later balls draw above earlier ones.
    int _addOrderLayer = 1;
    // Next ball identifier; unique for the run, never reset.
    int lastAssignedBallIdentifier = 0;
    // The release delay, in seconds.
    float _accumulatedTime = 0.0f;
    float _endTime = 0.2f;
    // A release is pending.
    bool isBallCreateCondition = false;
    BallResourcesData ballResourcesData;
    std::function<void()> onBallResourcesCompleted;
    int isLoadCompletedCount = 0;

    // Marks itself persistent.
    void Kel_OnAwake() override;
    // The release timer (see Initialize and OnDestroyed), and the effect pools of a background
    // switch becoming ready.
    void Kel_OnUpdate(float deltaTime) override;

    // Begins a level: the schedule, the observers (scene flow, coins), every scheduled ball
    // waiting at its spawn point, the first ball released, the gauge at 0.
    void Initialize();
    // Ends a level: every ball and shadow back to its pool, the schedule forgotten, the scene
    // flow no longer told.
    void Reset();
    // Halts every ball in play, keeping where each goes back to; PlayToAll resumes them.
    void StopToAll();
    void PlayToAll();
    void PlayerRetry(bool /*isRetry*/) {}

    // --- IObserver --- PlayerDie halts every ball; invincibility changes are ignored.
    void ReceviedMessage(Message message, const std::any& customData) override;

    // --- ISubject --- Observers are kept once each; a repeat or an unknown removal is logged.
    // Every message is also a "message" line of the trace.
    void NofityObserver(Message message, const std::any& customData = {}) override;
    void RegisterObserver(IObserver* observer) override;
    void RemoveObserver(IObserver* observer) override;

    const std::vector<Ball*>& GetActiveBallList() const { return _activeBalls; }
    bool ActiveBallIsValid(int id) const;
    // The first ball in play with that identifier, or null.
    Ball* GetActiveBallWithIdentifier(int id) const;
    // Points of the balls in play (0 between levels).
    int GetCurrentPoint() const;
    void SetCurrentPoint(int point);
    int GetMaxSmallBall() const;

    // Switches ball images, burst sounds and the burst and hit effect pools to background
    // newBackgroundIndex; ChangeCompleted (may be empty) runs once all 14 loads are in.
    void ChangeToBallResources(int lastBackgroundIndex, int newBackgroundIndex,
                               std::function<void()> ChangeCompleted);

    // A ball burst or left the field: bookkeeping, the split, the gauge and the message.
    void OnDestroyed(Ball* origBall);

    // Releases the top scheduled ball; nothing when none is left.
    void Create();

private:
    Ball* PrepareToBall(const TblBall& row, std::any customData);
    void DivideBallIntoTwoPieces(Ball* origBall);
    // The background's images of the ball's size, once a switch has loaded them.
    void SetBallImages(Ball& ball) const;
    void RefreshGauge();
    void OnBallResourceLoaded();
    bool IsObserverRegistered(const IObserver* observer) const;

    // Counts each effect pool of the current switch once it has been registered.
    void CountReadyEffectPools();

    // Numbers the background switches; a completion of an older one is not counted.
    int _resourcesChange = 0;
    // Effect pools of the current switch still being made.
    std::vector<std::string> _awaitedEffectPools;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// Half the health the parent was given, never below 1.
int DivideBallIntoTwoPiecesHealth(int originalHp);

// Sets the root object's BallSpawnManager creation slot, the scene flow's background switch
// and the cannon's state machine's spawner observer; other slots stay.
void InstallBallSpawnManagerHooks();
