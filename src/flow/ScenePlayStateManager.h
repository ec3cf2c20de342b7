#pragma once
// The scene flow: the game's top-level state machine, one state object per ScenePlayState
// value (intro, lobby, play, fail, success, ready-to-next-level, retry). Created by the root
// object with no current state; the start-up sets the intro once every table has loaded.
//
// Balls and the ball spawner tell it of a hit on the cannon (PlayerDie → fail) and of a
// cleared level (LevelClear → success); every other message is ignored.
#include <any>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "framework/FSMBase.h"
#include "framework/IObserver.h"
#include "framework/IStateManager.h"
#include "framework/MnSingleton.h"
#include "framework/ScenePlayState.h"
#include "framework/StateManager.h"

namespace engine {
class GameObject;
}
class BackGround;

class ScenePlayStateManager : public MnSingleton<ScenePlayStateManager>,
                              public IStateManager,
                              public IObserver {
public:
    // What the scene flow asks of the cannon, the ball spawner, the battle record and the ads.
    // Those layers install their answers when they start; an empty slot is skipped, so the
    // flow runs (and is tested) without them.
    struct BattleHooks {
        // CharacterManager: start loading the cannon; the loaded cannon's object (none while
        // it has not loaded).
        std::function<void(int characterIndex)> LoadCharacterAsync;
        std::function<engine::GameObject*(int characterIndex)> GetPlayer;
        // BallSpawnManager.ChangeToBallResources(last, next, completion); a missing completion
        // is allowed (the intro's call).
        std::function<void(int lastBackgroundIndex, int newBackgroundIndex,
                           std::function<void()> completed)>
            ChangeToBallResources;
        // GameInfo::battleInfo = a new battle record for that background and cannon.
        std::function<void(BackGround* background, engine::GameObject* player)> CreateBattleInfo;
        // battleInfo.IsUseRetry = false.
        std::function<void()> ClearUseRetry;
        // battleInfo.lastSoundIndex; without it the flow keeps the index itself.
        std::function<int&()> LastSoundIndex;
        // PlayerStateManager.SetState(PlayerStateLobbyIdle).
        std::function<void()> SetPlayerLobbyIdle;
        // Kel_AdmobManager.Initialize() and ShowBanner() (the banner puts nothing on screen).
        std::function<void()> InitializeAds;
        std::function<void()> ShowBanner;
        // Kel_AdmobManager.ShowInterstitial(isCoolTime) at the end of a level (it puts nothing
        // on screen).
        std::function<void(bool isCoolTime)> ShowInterstitial;
    };
    static void SetBattleHooks(BattleHooks hooks);
    static const BattleHooks& Hooks();

    std::unique_ptr<StateManager> _stateManager;

    // Marks itself persistent, builds the table and tells the screens how to read the state.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // --- IStateManager ---
    void RegisterState() override;
    // Exit of the current state, then the enter of the new one (see StateManager::SetState).
    // Nothing after Reset.
    void SetState(StateValue currentState) override;
    // ScenePlayStateNone before the first state and after Reset.
    StateValue GetState() const override;
    void Reset() override;
    std::string GetStateName() const override { return "ScenePlayState"; }
    engine::Transform* GetTransform() override { return &transform(); }

    // --- IObserver ---
    void ReceviedMessage(Message message, const std::any& customData) override;

    // The current state as the enumeration.
    ScenePlayState GetScenePlayState() const;

    // A play button (the upgrade screen's). Over a cleared level's results it takes the way a
    // tap on them takes (they close, the level's balls and coins go, the next level is
    // prepared) and the prepared level then starts without another touch; while the results
    // may not close yet it does nothing. Anywhere else play starts at once.
    void RequestPlay();
    // The next level starts as soon as it is ready (set by RequestPlay over the results,
    // cleared when the ready state is left).
    bool isPlayRequested = false;
    // An interface element is under the screen point, as the forwarding object sees it.
    // The start area does not count: it is the play field.
    bool IsPointerOverUIObject(engine::Vector2 screenPosition) const;
    // Whether the current state lets a touch on the start area start play (the touch rule of
    // the lobby or of the ready next level; every other state lets it).
    bool CanTouchStartPlay() const;

    // Helpers of the states.
    // Unlocks the games-service achievement of each group that has a key.
    static void UnlockAchievements(std::initializer_list<int> groups);
    static void ShowInterstitial(bool isCoolTime);
    // A completion for a screen or a loader that calls `method` on the state object, or does
    // nothing once the scene flow's table (and with it the object) is gone.
    template <class State>
    static std::function<void()> Callback(State* state, void (State::*method)()) {
        std::weak_ptr<FSMBase> weak = state->weak_from_this();
        return [weak, method] {
            if (std::shared_ptr<FSMBase> self = weak.lock())
                (static_cast<State*>(self.get())->*method)();
        };
    }
};
