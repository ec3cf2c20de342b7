/*
 * Owns the scene flow's state machine and routes what changes it: direct requests, the messages
 * for a cleared level and a dead player, and the play request, which takes a detour while the
 * results are up. It also keeps the hook table through which the states reach the battle layer,
 * and fills two UI hooks that let screens ask about the current state. RegisterState must have run
 * before SetState has an effect; without a machine, queries answer with a default.
 */
#include "flow/ScenePlayStateManager.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "data/TableManager.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIHitTest.h"
#include "flow/ScenePlayStateFail.h"
#include "flow/ScenePlayStateIntro.h"
#include "flow/ScenePlayStateLobby.h"
#include "flow/ScenePlayStatePlay.h"
#include "flow/ScenePlayStateReadyToNextLevel.h"
#include "flow/ScenePlayStateRetry.h"
#include "flow/ScenePlayStateSuccess.h"
#include "framework/StateActionDelegate.h"
#include "screens/UIHooks.h"
#include "screens/UILevelClear.h"
#include "screens/UIManager.h"
#include "services/Kel_GoogleManager.h"

namespace {

// A function-local static is built on first use, so hooks can be installed from start-up code
// without depending on the order of static initialisation.
ScenePlayStateManager::BattleHooks& InstalledHooks() {
    static ScenePlayStateManager::BattleHooks hooks;
    return hooks;
}

}  // namespace

// Replaces the whole table, so a caller that wants to set one slot has to start from a copy of
// Hooks() to keep the others.
void ScenePlayStateManager::SetBattleHooks(BattleHooks hooks) {
    InstalledHooks() = std::move(hooks);
}

const ScenePlayStateManager::BattleHooks& ScenePlayStateManager::Hooks() {
    return InstalledHooks();
}

void ScenePlayStateManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    RegisterState();
    // The back key's quit confirmation depends on the state the flow is in.
    UIHooks::currentScenePlayState = [] {
        ScenePlayStateManager* flow = ExistingInstance();
        return flow ? flow->GetScenePlayState() : ScenePlayState::ScenePlayStateNone;
    };
    UIHooks::canTouchStartPlay = [] {
        ScenePlayStateManager* flow = ExistingInstance();
        return !flow || flow->CanTouchStartPlay();
    };
}

void ScenePlayStateManager::Kel_OnDestroy() {
    // These slots are static and would outlast this object, so they are emptied by hand before the
    // machine is released.
    UIHooks::currentScenePlayState = nullptr;
    UIHooks::canTouchStartPlay = nullptr;
    _stateManager.reset();
}

// The states are held by shared_ptr because the lobby calls weak_from_this, which gives an empty
// pointer for an object that no shared_ptr owns.
void ScenePlayStateManager::RegisterState() {
    _stateManager = std::make_unique<StateManager>();
    std::map<StateValue, std::shared_ptr<FSMBase>> table;
    table[ScenePlayState::ScenePlayStateIntro] = std::make_shared<ScenePlayStateIntro>();
    table[ScenePlayState::ScenePlayStateLobby] = std::make_shared<ScenePlayStateLobby>();
    table[ScenePlayState::ScenePlayStatePlay] = std::make_shared<ScenePlayStatePlay>();
    table[ScenePlayState::ScenePlayStateFail] = std::make_shared<ScenePlayStateFail>();
    table[ScenePlayState::ScenePlayStateSuccess] = std::make_shared<ScenePlayStateSuccess>();
    table[ScenePlayState::ScenePlayStateReadyToNextLevel] =
        std::make_shared<ScenePlayStateReadyToNextLevel>();
    table[ScenePlayState::ScenePlayStateRetry] = std::make_shared<ScenePlayStateRetry>();
    _stateManager->SetStateData(this, std::move(table));
}

void ScenePlayStateManager::SetState(StateValue currentState) {
    if (_stateManager) _stateManager->SetState(currentState);
}

StateValue ScenePlayStateManager::GetState() const {
    return _stateManager ? _stateManager->GetState()
                         : StateValue(ScenePlayState::ScenePlayStateNone);
}

void ScenePlayStateManager::Reset() {
    if (!_stateManager) return;
    // The machine is reset while it still exists; afterwards GetState gives ScenePlayStateNone and
    // SetState does nothing until RegisterState runs again.
    _stateManager->Reset();
    _stateManager.reset();
}

ScenePlayState ScenePlayStateManager::GetScenePlayState() const {
    const StateValue state = GetState();
    // A StateValue is not bound to this enum, so its type is tested before As reads it.
    return state.Is<ScenePlayState>() ? state.As<ScenePlayState>()
                                      : ScenePlayState::ScenePlayStateNone;
}

void ScenePlayStateManager::ReceviedMessage(Message message, const std::any&) {
    switch (message) {
        case Message::LevelClear:
            SetState(ScenePlayState::ScenePlayStateSuccess);
            break;
        case Message::PlayerDie:
            SetState(ScenePlayState::ScenePlayStateFail);
            break;
        default:
            break;
    }
}

void ScenePlayStateManager::RequestPlay() {
    // From the success state play is not entered directly: closing the results leads on to the
    // ready state, and the flag carries the request there.
    if (GetScenePlayState() != ScenePlayState::ScenePlayStateSuccess) {
        SetState(ScenePlayState::ScenePlayStatePlay);
        return;
    }
    // Set before the close, whose completion may already enter the ready state.
    isPlayRequested = true;
    // The flag stays up when the results are already closing or when OnButton_LevelClear returns
    // true; a missing component or a false takes it back. IsClosing is asked first, so a close
    // under way is not pressed again.
    auto* results = UIManager::Instance()->LevelClear.GetComponent<UILevelClear>();
    // Already closing (a tap came first): the request still holds for the level it prepares.
    if (!results || !(results->IsClosing() || results->OnButton_LevelClear()))
        isPlayRequested = false;
}

bool ScenePlayStateManager::IsPointerOverUIObject(engine::Vector2 screenPosition) const {
    StateActionDelegate* forwarder =
        _stateManager ? _stateManager->GetStateActionDelegate() : nullptr;
    if (!forwarder || !forwarder->IsPointerOverUIObject(screenPosition)) return false;
    // The start area is the play field made touchable, not an element above it.
    engine::Graphic* hit = engine::UIHitTest::Raycast(screenPosition);
    engine::GameObject* area = UIManager::Instance()->Swipe.gameObject();
    // Climbs from the hit element through its parents: a label inside the swipe panel reaches
    // `area` and counts as play field, while an element elsewhere runs out of parents and blocks
    // the touch. With no hit or no area the loop is skipped and the forwarder's answer stands.
    for (engine::Transform* t = hit ? &hit->transform() : nullptr; t && area; t = t->parent())
        if (t->gameObject() == area) return false;
    return true;
}

bool ScenePlayStateManager::CanTouchStartPlay() const {
    const std::shared_ptr<FSMBase> state =
        _stateManager ? _stateManager->currentFSMBase() : nullptr;
    if (auto* lobby = dynamic_cast<const ScenePlayStateLobby*>(state.get()))
        return lobby->CanTouchStartPlay();
    if (auto* ready = dynamic_cast<const ScenePlayStateReadyToNextLevel*>(state.get()))
        return ready->CanTouchStartPlay();
    // The other states, and a flow without a machine, set no touch rule of their own here.
    return true;
}

void ScenePlayStateManager::UnlockAchievements(std::initializer_list<int> groups) {
    for (int group : groups)
        if (std::optional<std::string> key = TableManager::GetAchievementkey(group))
            Kel_GoogleManager::Instance()->UnlockAchievement(*key);
}

void ScenePlayStateManager::ShowInterstitial(bool isCoolTime) {
    // Without the hook the request is dropped and the caller is not told.
    if (const auto& show = Hooks().ShowInterstitial) show(isCoolTime);
}
