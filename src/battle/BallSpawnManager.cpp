/*
 * Runs the balls of a level from their pools to the last burst, and swaps their images, sounds and
 * effects when the background changes. Initialize builds the schedule and a stack of waiting
 * balls, Create moves the top one into play, and OnDestroyed books a burst, then splits a larger
 * ball or tells the observers. _ballList holds the level's balls for Reset, _activeBalls those in
 * play, and ballSpawnData is null once Reset has run. ChangeToBallResources works apart from the
 * level, counting finished loads until its callback may run.
 */
#include "battle/BallSpawnManager.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>

#include "battle/Ball.h"
#include "battle/BallShadow.h"
#include "battle/BattleInfo.h"
#include "battle/CoinSpawnManager.h"
#include "battle/PlayerStateManager.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/Trace.h"
#include "flow/MainFrame.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/SoundManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/MnTypeName.h"
#include "framework/ObjectPoolManager.h"
#include "screens/UIManager.h"
#include "screens/UITop.h"

namespace {

constexpr const char* kShadowPool = "Ball_Shadow";
// The level's first ball is a middle one.
constexpr int kFirstBallIndex = 2;
constexpr int kDestroyEffectPoolSize = 30;
constexpr int kHitEffectPoolSize = 150;
// Ball images (8), burst sounds (4) and effect pools (2) of a background switch.
constexpr int kBallResourcesLoads = 14;

// The observer must not be null, since it is dereferenced to get its dynamic type; both callers
// return on null first.
std::string ObserverName(IObserver* observer) {
    return mn_detail::DemangledTypeName(typeid(*observer));
}

}  // namespace

void BallSpawnManager::Kel_OnAwake() {
    DontDestroyOnLoad();
}

// The release timer: pending after a burst left room, it lets the next ball in once 0.2 s have
// passed and play is running, and stays pending while there is still room.
void BallSpawnManager::Kel_OnUpdate(float deltaTime) {
    // This stands before the early return so that a background switch can finish even when no
    // release is pending.
    if (!_awaitedEffectPools.empty()) CountReadyEffectPools();
    if (!isBallCreateCondition) return;
    _accumulatedTime += deltaTime;
    if (_accumulatedTime < _endTime) return;
    // The time already gathered is kept while play is halted, so a ball that is due enters on the
    // first update after play resumes.
    if (!GameInfo::battleInfo || !GameInfo::battleInfo->GamePlaying) return;
    Create();
    isBallCreateCondition = false;
    if (ballSpawnData && ballSpawnData->ConditionForCreate()) {
        _accumulatedTime = 0.0f;
        isBallCreateCondition = true;
    }
}

void BallSpawnManager::Initialize() {
    ballSpawnData = std::make_unique<BallSpawnData>();
    // RegisterObserver ignores null, so a manager that does not exist is simply left out.
    RegisterObserver(ScenePlayStateManager::ExistingInstance());
    RegisterObserver(CoinSpawnManager::ExistingInstance());

    for (int size = 1; size <= 4; ++size) {
        const TblBall* row = TableManager::GetTblBall(size);
        if (!row) {
            MnDebug::LogError("[BallSpawnManager] Can't find a tblBall. ballIndex : " +
                              std::to_string(size));
            continue;
        }
        // The table rows count sizes from 1, ballCount from 0.
        for (int i = 0; i < ballSpawnData->ballCount[size - 1]; ++i) {
            Ball* ball = PrepareToBall(*row, {});
            if (!ball) break;
            ball->SetState(BallState::BallStateCreate);
            _ballList.push_back(ball);
        }
    }
    // The list keeps its order for Reset; only the order of release is shuffled.
    _ballStack = Kel_Utils::GetShuffleStack(_ballList);

    if (const TblBall* row = TableManager::GetTblBall(kFirstBallIndex)) {
        if (Ball* first = PrepareToBall(*row, {})) {
            first->SetState(BallState::BallStateCreate);
            // The flag has to be set before Create calls SetHealth, because it selects how the
            // number is written.
            first->isFirstBall = true;
            _ballList.push_back(first);
            // Pushed after the shuffle, this ball lies on top of the stack, so the Create below
            // releases it first, at ballOrder 0.
            _ballStack.push(first);
        }
    }
    Create();

    UIManager* ui = UIManager::ExistingInstance();
    uiTop = ui ? ui->Top.GetComponent<UITop>() : nullptr;
    // This shows the gauge at no bursts out of the level's total, and needs uiTop to be looked up
    // first.
    RefreshGauge();
}

void BallSpawnManager::Reset() {
    for (Ball* ball : _ballList) {
        // The ball goes back to a pool that later levels draw from, so the flag must not go with
        // it.
        ball->isFirstBall = false;
        // Pushing is ignored for a ball that is already back.
        ball->Push();
    }
    if (ObjectPoolManager::Instance()->CanPoolLoad(kShadowPool))
        ObjectPoolManager::Instance()->PoolReset(kShadowPool);
    // The coins stay registered; the next Initialize registers them again harmlessly.
    RemoveObserver(ScenePlayStateManager::ExistingInstance());
    // Without this the draw order would keep climbing from level to level.
    _addOrderLayer = 1;
    _activeBalls.clear();
    _ballList.clear();
    _ballStack = {};
    ballSpawnData.reset();
    isBallCreateCondition = false;
}

// A ball with exactly no speed at the halt (a piece not yet thrown) is thrown again on resume.
// A ball already stopped keeps where it goes back to, so a second PlayerDie in the same step
// does not leave it stopped for good.
void BallSpawnManager::StopToAll() {
    for (Ball* ball : _activeBalls) {
        if (ball->GetCurrentState() == StateValue(BallState::BallStateStop)) continue;
        const engine::Vector2 velocity = ball->GetVelocity();
        ball->lastState = velocity.x == 0.0f && velocity.y == 0.0f
                              ? BallState::BallStateSpread
                              : static_cast<BallState>(ball->GetCurrentState().Value());
        ball->SetState(BallState::BallStateStop);
    }
}

// Only stopped balls resume; a piece split off after the halt is already moving.
void BallSpawnManager::PlayToAll() {
    // The loop runs over a copy, so a state change that adds or removes active balls cannot
    // invalidate it.
    const std::vector<Ball*> balls = _activeBalls;
    for (Ball* ball : balls)
        if (ball->GetCurrentState() == StateValue(BallState::BallStateStop))
            ball->SetState(ball->lastState);
}

void BallSpawnManager::ReceviedMessage(Message message, const std::any& /*customData*/) {
    switch (message) {
        case Message::PlayerDie:
            StopToAll();
            break;
        case Message::PlayerInvincibility:
        case Message::PlayerNotInvincibility:
            PlayerRetry(false);
            break;
        default:
            break;
    }
}

void BallSpawnManager::NofityObserver(Message message, const std::any& customData) {
    if (engine::Trace::Active())
        engine::Trace::Emit("message",
                            {{"from", "BallSpawnManager"}, {"message", MnEnumName(message)}});
    ISubject::NofityObserver(message, customData);
}

void BallSpawnManager::RegisterObserver(IObserver* observer) {
    if (!observer) return;
    if (IsObserverRegistered(observer)) {
        MnDebug::Log("[BallSpawnManager] Observer is already Registed. observer : " +
                     ObserverName(observer));
        return;
    }
    ISubject::RegisterObserver(observer);
}

void BallSpawnManager::RemoveObserver(IObserver* observer) {
    if (!observer) return;
    if (!IsObserverRegistered(observer)) {
        MnDebug::LogError(
            "[BallSpawnManager] Don't remove observer. Because observer is not Found. "
            "observer : " +
            ObserverName(observer));
        return;
    }
    ISubject::RemoveObserver(observer);
}

bool BallSpawnManager::IsObserverRegistered(const IObserver* observer) const {
    // An entry that is no longer Live does not count, so the same address can be registered again.
    return std::any_of(_observers.begin(), _observers.end(),
                       [&](const Registration& r) { return r.observer == observer && r.Live(); });
}

bool BallSpawnManager::ActiveBallIsValid(int id) const {
    return GetActiveBallWithIdentifier(id) != nullptr;
}

// Only balls in play are searched, and OnDestroyed takes a ball out of that list, so the id of a
// burst ball gives null. An id is a better handle than a pointer here, because a pooled ball is
// used again under a new id.
Ball* BallSpawnManager::GetActiveBallWithIdentifier(int id) const {
    for (Ball* ball : _activeBalls)
        if (ball->identifier == id) return ball;
    return nullptr;
}

int BallSpawnManager::GetCurrentPoint() const {
    return ballSpawnData ? ballSpawnData->currentPoint : 0;
}

void BallSpawnManager::SetCurrentPoint(int point) {
    if (ballSpawnData) ballSpawnData->currentPoint = point;
}

int BallSpawnManager::GetMaxSmallBall() const {
    return ballSpawnData ? ballSpawnData->currentLevelMaxSmallBall : 0;
}

// Takes a ball from the pool named by the row and fills it for one use, or returns null when the
// pool gives none. The caller still has to set health, images, identifier and state. customData is
// empty for a scheduled ball and holds the side for a split piece.
Ball* BallSpawnManager::PrepareToBall(const TblBall& row, std::any customData) {
    Ball* ball = ObjectPoolManager::Instance()->Pop<Ball>(row.resourcesName);
    if (!ball) return nullptr;
    const BackGround* background =
        GameInfo::battleInfo ? GameInfo::battleInfo->background.Get() : nullptr;
    // Without a background the ball gets a default position; a split piece is moved to its
    // parent's place afterwards in either case.
    const engine::Vector2 spawn =
        background ? background->GetBallRandomSpawnPositionToRate() : engine::Vector2();
    // The ball keeps a callback that points to this manager, so the manager has to outlive it.
    ball->Initialize(BallData::Make(row, spawn, std::move(customData)),
                     [this](Ball* burst) { OnDestroyed(burst); });
    // Balls made later draw above those made earlier.
    _addOrderLayer += 3;
    // Each ball takes three layers, for body, face and number. Starting from 1, the first ball
    // gets 4 and the next 7, so the first one's number at 4 + 2 = 6 stays below the second one's
    // body.
    ball->IncreaseOrderLayer(_addOrderLayer);
    return ball;
}

void BallSpawnManager::SetBallImages(Ball& ball) const {
    // Ball indices 1 to 4 select entries 0 to 3.
    const int i = ball.GetBallData().ballIndex - 1;
    auto front = ballResourcesData.GetFrontSprite(i);
    auto back = ballResourcesData.GetBackSprite(i);
    // Before the first background switch the template's own images stay.
    if (front && back) ball.SetSprite(std::move(front), std::move(back));
}

// Releases the top ball of the stack; with an empty stack or between levels it does nothing. It
// does not check for room itself, so callers that care ask ConditionForCreate first.
void BallSpawnManager::Create() {
    if (_ballStack.empty() || !ballSpawnData) return;
    Ball* ball = _ballStack.top();
    _ballStack.pop();
    // The points count from the moment of release, which is what holds back the next ball.
    ballSpawnData->currentPoint += ball->GetBallData().point;
    _activeBalls.push_back(ball);
    // GetBallHealth reads ballOrder as the position of this ball, so it must come before the
    // increment below. It may also wrap the order: with a last order of 20 and a repeat order of
    // 5, 21 becomes 5 here and 6 after the increment, and ConditionForCreate then reads row 5.
    ball->SetHealth(ballSpawnData->GetBallHealth());
    ball->SetState(BallState::BallStateReady);
    SetBallImages(*ball);
    ball->SetBallShadow(ObjectPoolManager::Instance()->Pop<BallShadow>(kShadowPool));
    ballSpawnData->ballOrder += 1;
    // Reset leaves this counter alone, so balls of different levels do not share an id.
    ball->identifier = lastAssignedBallIdentifier++;
}

// Books one burst: the ball leaves the active list, its points come off and the burst is counted
// before anything else happens. The pieces of a larger ball then add their own points, so the
// total matches what is in play.
void BallSpawnManager::OnDestroyed(Ball* origBall) {
    auto active = std::find(_activeBalls.begin(), _activeBalls.end(), origBall);
    if (active != _activeBalls.end()) _activeBalls.erase(active);
    // A ball bursting between levels (after Reset) changes nothing.
    if (!ballSpawnData) return;
    ballSpawnData->currentPoint -= origBall->GetBallData().point;
    ballSpawnData->currentLevelBallCount += 1;
    // Only a smallest ball goes on to the gauge and the observers. That is enough to catch the end
    // of a level, since a larger ball leaves pieces that still have to burst. With the first ball
    // alone the total is 3: the middle ball makes 1, its pieces make 2 and 3, and the third burst
    // sends LevelClear.
    if (origBall->GetBallData().ballIndex != 1) {
        DivideBallIntoTwoPieces(origBall);
        return;
    }
    RefreshGauge();
    const engine::Vector3 at = origBall->transform().position();
    NofityObserver(ballSpawnData->currentLevelBallCount == ballSpawnData->currentLevelMaxBallCount
                       ? Message::LevelClear
                       : Message::BallDestroy,
                   at);
}

// Puts two balls of the next smaller size into play where the burst happened. They skip the stack
// and leave ballOrder alone, so they do not use up a place in the health sequence. It relies on
// OnDestroyed having checked ballSpawnData.
void BallSpawnManager::DivideBallIntoTwoPieces(Ball* origBall) {
    const TblBall* row = TableManager::GetTblBall(origBall->GetBallData().ballIndex - 1);
    if (!row) {
        MnDebug::LogError("[BallSpawnManager] Can't find a tblBall. ballIndex : " +
                          std::to_string(origBall->GetBallData().ballIndex - 1));
        return;
    }
    const engine::Vector3 at = origBall->transform().position();
    for (const BallSpreadDirection side : {BallSpreadDirection::LEFT, BallSpreadDirection::RIGHT}) {
        Ball* piece = PrepareToBall(*row, side);
        if (!piece) return;
        piece->transform().SetPosition(at);
        ballSpawnData->currentPoint += row->point;
        // The health the ball started with is halved, because its remaining health is used up by
        // now.
        piece->SetHealth(DivideBallIntoTwoPiecesHealth(origBall->originalHp));
        piece->_spreadVariable = origBall->_spreadVariable;
        SetBallImages(*piece);
        piece->identifier = lastAssignedBallIdentifier++;
        // Position, health, images and identifier are set before this, so the spread state starts
        // on a complete ball.
        piece->SetState(BallState::BallStateSpread);
        _activeBalls.push_back(piece);
        // The list must include the pieces too, or Reset would not push them back to their pool.
        _ballList.push_back(piece);
    }
}

void BallSpawnManager::RefreshGauge() {
    if (!ballSpawnData) return;
    if (UITop* top = uiTop.Get())
        top->RefreshForGauge(ballSpawnData->currentLevelBallCount,
                             ballSpawnData->currentLevelMaxBallCount);
}

// Starts loading everything the new background needs for its balls and runs ChangeCompleted after
// 14 completions: 8 images, 4 sounds and 2 effect pools. Whatever is already loaded counts at
// once, so the callback can run before this method returns. A new call replaces the callback of a
// switch still under way.
void BallSpawnManager::ChangeToBallResources(int lastBackgroundIndex, int newBackgroundIndex,
                                             std::function<void()> ChangeCompleted) {
    onBallResourcesCompleted = std::move(ChangeCompleted);
    isLoadCompletedCount = 0;
    ballResourcesData.loadCompletedCount = 0;
    // Completions of an earlier switch still on their way must not count for this one.
    const int change = ++_resourcesChange;
    // Awaited pools are counted without the change number, so the older switch's names have to be
    // dropped here.
    _awaitedEffectPools.clear();
    // The weak pointer is tested first, so that a load finishing after this manager is gone does
    // not touch its members.
    auto completed = [this, change, alive = std::weak_ptr<int>(_alive)] {
        if (alive.lock() && change == _resourcesChange) OnBallResourceLoaded();
    };

    const TblBackGround* background = TableManager::GetTblBackGround(newBackgroundIndex);
    if (!background) {
        MnDebug::LogError("[BallSpawnManager] Can't find a tblBackGround. backgroundIndex : " +
                          std::to_string(newBackgroundIndex));
        return;
    }
    ballResourcesData.LoadSpritesAsync(
        {background->ballImage_s, background->ballImage_m, background->ballImage_l,
         background->ballImage_x, background->faceImage_s, background->faceImage_m,
         background->faceImage_l, background->faceImage_x},
        completed);

    const std::string sounds[] = {background->destroySound_s, background->destroySound_m,
                                  background->destroySound_l, background->destroySound_x};
    // The slot i follows the order of sizes, 0 for the smallest and 3 for the biggest.
    for (int i = 0; i < 4; ++i)
        SoundManager::Instance()->LoadSoundAsyncToBall(sounds[i], i, completed);

    const TblEffect* next = TableManager::GetTblEffect(newBackgroundIndex);
    if (!next) {
        MnDebug::LogError("[ScenePlayStateIntro] Can't find a effect. BackgroundIndex : " +
                          std::to_string(GameInfo::GetBackgroundIndex()));
        return;
    }
    // There may be no row for the last background; then no old pool is destroyed.
    const TblEffect* last = TableManager::GetTblEffect(lastBackgroundIndex);
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    struct EffectPool {
        const std::string& nextPath;
        const std::string& nextName;
        const std::string* lastName;
        int size;
    };
    const EffectPool effects[] = {
        {next->destroyEffectRscPath, next->destroyEffectRscName,
         last ? &last->destroyEffectRscName : nullptr, kDestroyEffectPoolSize},
        {next->hitEffectRscPath, next->hitEffectRscName, last ? &last->hitEffectRscName : nullptr,
         kHitEffectPoolSize},
    };
    for (const EffectPool& effect : effects) {
        // This test also protects a pool that both backgrounds use: once loaded it is counted and
        // kept, and the destruction below is not reached.
        if (pools->CanPoolLoad(effect.nextName)) {
            completed();
            continue;
        }
        if (effect.lastName && pools->CanPoolLoad(*effect.lastName))
            pools->PoolDestroy(*effect.lastName);
        // The pool manager's own completion is shared by every pool made after it is set, so
        // the new pool is watched for instead (Kel_OnUpdate).
        pools->CreatePrefabsLoadAsync("Prefabs/" + effect.nextPath, effect.nextName, effect.size);
        _awaitedEffectPools.push_back(effect.nextName);
    }
}

// Polls the pools being made and counts each one when it becomes usable. The count goes straight
// to OnBallResourceLoaded, as the list holds only names of the latest switch.
void BallSpawnManager::CountReadyEffectPools() {
    ObjectPoolManager* pools = ObjectPoolManager::ExistingInstance();
    if (!pools) return;
    for (auto it = _awaitedEffectPools.begin(); it != _awaitedEffectPools.end();) {
        if (!pools->CanPoolLoad(*it)) {
            ++it;
            continue;
        }
        // Erasing the name makes sure that the pool is counted once and not again on the next
        // update.
        it = _awaitedEffectPools.erase(it);
        OnBallResourceLoaded();
    }
}

void BallSpawnManager::OnBallResourceLoaded() {
    ++isLoadCompletedCount;
    // The second test makes further completions harmless after the callback has run.
    if (isLoadCompletedCount < kBallResourcesLoads || !onBallResourcesCompleted) return;
    MnDebug::Log("[BallSpawnManager] Skin Changed Completed!!");
    // The member is emptied before the call, so the callback runs once and may start another
    // switch; clearing it afterwards would wipe out the new switch's callback.
    std::exchange(onBallResourcesCompleted, nullptr)();
}

// Each piece gets half, rounded down but at least 1: 25 gives 12, 3 gives 1 and 1 gives 1.
int DivideBallIntoTwoPiecesHealth(int originalHp) {
    return originalHp < 2 ? 1 : std::max(1, originalHp / 2);
}

// Connects the spawner to the frame, the player and the flow, which reach it through these
// functions. Both hook sets are read, changed and written back, so that entries set by others are
// kept.
void InstallBallSpawnManagerHooks() {
    MainFrame::ManagerHooks hooks = MainFrame::GetManagerHooks();
    hooks.BallSpawnManager = [] { BallSpawnManager::CreateInstance(); };
    MainFrame::SetManagerHooks(std::move(hooks));

    // The instance is asked for when the function is called, not while the hooks are being
    // installed.
    PlayerStateManager::ballSpawnerObserver = []() -> IObserver* {
        return BallSpawnManager::Instance();
    };

    ScenePlayStateManager::BattleHooks flow = ScenePlayStateManager::Hooks();
    flow.ChangeToBallResources = [](int last, int next, std::function<void()> completed) {
        BallSpawnManager::Instance()->ChangeToBallResources(last, next, std::move(completed));
    };
    ScenePlayStateManager::SetBattleHooks(std::move(flow));
}
