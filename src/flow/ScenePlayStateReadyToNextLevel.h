#pragma once
// Scene-flow state: the next level is prepared and waits for a touch. Entering it plays the new
// level's music and, when random use is on, switches to a random other owned cannon and a random
// other selected background (not on the first next level after a start or a hand-picked
// choice). Once the cannon (one completion) and the background with its ball art (two) are in
// place, a held touch on the play field, or the back key, after 0.2 s starts the level; when the
// play button over the results asked for it (ScenePlayStateManager::RequestPlay), it starts at
// once.
#include <vector>

#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateReadyToNextLevel : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateReadyToNextLevel, FSMBase,
                    MN_HANDLER(ScenePlayStateReadyToNextLevel_EnterState),
                    MN_HANDLER(ScenePlayStateReadyToNextLevel_OnUpdate),
                    MN_HANDLER(ScenePlayStateReadyToNextLevel_ExitState))

public:
    static constexpr int kGateCount = 3;
    static constexpr float kTouchDelay = 0.2f;  // seconds after the level is ready

    int loadCompletedCount = 0;   // completions of the three-callback gate
    float nextStateTimer = 0.0f;  // seconds since the next level became ready
    bool isNextState = false;     // the next level is ready

    // One completion of the gate; the third places the cannon and shows the start area and the
    // top bar.
    void AllChangeCompleted();
    // A touch may start the level: the gate is complete, 0.2 s have passed since, and neither a
    // shop nor the options are open.
    bool CanTouchStartPlay() const;

    // The candidates of a random switch: `owned` without `current` when more than one is owned,
    // shuffled; the first entry is the choice (none when nothing is owned).
    static std::vector<int> RandomChoices(std::vector<int> owned, int current);

private:
    engine::Routine ScenePlayStateReadyToNextLevel_EnterState();
    void ScenePlayStateReadyToNextLevel_OnUpdate(float deltaTime);
    engine::Routine ScenePlayStateReadyToNextLevel_ExitState();

    void ChangeCannon();
    void ChangeBackground();
    bool IsGateCompleted() const { return loadCompletedCount >= kGateCount; }
};
