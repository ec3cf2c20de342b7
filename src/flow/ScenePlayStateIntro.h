#pragma once
// Scene-flow state: the intro, entered once per run when every table has loaded. It loads
// everything the game shows (the cannon, the background, the sounds, every screen, every pool,
// the fonts) while the loading bar runs, then fades the intro picture in over the splash and
// hands over to the lobby. A resource that never loads keeps the game on the loading screen.
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "engine/Routine.h"
#include "framework/FSMBase.h"

class UIEntity;
class UIManager;

class ScenePlayStateIntro : public FSMBase {
    MN_FSM_HANDLERS(ScenePlayStateIntro, FSMBase, MN_HANDLER(ScenePlayStateIntro_EnterState),
                    MN_HANDLER(ScenePlayStateIntro_ExitState))

public:
    // The screens the intro loads, in loading order; the consent screen only when it may open.
    static std::vector<UIEntity*> ScreensToLoad(UIManager& ui, bool withGDPR);
    // The consecutive-day count after a start at `startDateTime`: one more when the day of the
    // month of the last play date plus one day is the start's day of the month (only the day
    // is compared, as the count has always done). A date that does not parse changes nothing.
    static int ContinueDayAfterStart(const std::string& lastPlayDate, DateTime startDateTime,
                                     int continueDay);

private:
    engine::Routine ScenePlayStateIntro_EnterState();
    engine::Routine ScenePlayStateIntro_ExitState();

    static void LoadScreens();
    static void CreatePools();
    // Steps after every resource has loaded; false when the cannon or background is missing.
    static bool PrepareBattle();
    static void FadeToLobby();
};
