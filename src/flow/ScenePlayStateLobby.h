#pragma once
// Scene-flow state: the lobby. The cannon stands on the profile's background, the lobby
// screens are up (a new player sees only the swipe panel and the title), the lobby's event
// popups run, and holding a finger on the play field for 0.2 s starts the level. Entered after
// the intro, after a failed level that was not continued, and from the pause screen.
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class ScenePlayStateLobby : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateLobby, FSMBase, MN_HANDLER(ScenePlayStateLobby_EnterState),
                    MN_HANDLER(ScenePlayStateLobby_OnUpdate),
                    MN_HANDLER(ScenePlayStateLobby_ExitState))

public:
    // How long a touch must wait after entering (or after the last start) before it plays.
    static constexpr float kTouchDelay = 0.2f;  // seconds

    float touchTimer = 0.0f;  // seconds the play field could have been touched
    int loadCompletedCount = 0;
    bool isloadCompleted = false;  // background and ball art of the background are in place

    // The background music for a level: BGM2 when it ends in 5, BGM3 when it ends in 0,
    // otherwise BGM1.
    static int MusicIndexForLevel(int level);
    // Plays the music of that level, looping, unless its index is the one playing already;
    // the index is kept in the battle record. Shared with the next-level state.
    static void ChangeToSound(int level);

    // Whether a touch on the play field may leave for play now: the delay has passed, the
    // background is in place and no shop or options screen is open. The start area asks this
    // before it starts a level, so its own touch obeys the same rule.
    bool CanTouchStartPlay() const;

    // The two-callback gate of the background change: background, then ball resources, in
    // either order.
    void AllChangeCompleted();

private:
    engine::Routine ScenePlayStateLobby_EnterState();
    void ScenePlayStateLobby_OnUpdate(float deltaTime);
    engine::Routine ScenePlayStateLobby_ExitState();

    void ChangeToBackground();
    // The music index kept without a battle record.
    static int& LastSoundIndex();
};
