#pragma once
// Owns every screen (one UIEntity each), keeps the stack of popups the back key closes, and
// runs the chain of event popups the lobby and a cleared level go through.
//
// Back key (every frame): the top popup of the stack is closed; with no popup open, the
// intro and lobby offer the quit confirmation, while the play states handle the key
// themselves. A screen that closes through its own button leaves the stack with
// PopUIEntityForClosedWithEsc(itself).
//
// Event-popup chain: SearchingForEventPopupOpen examines the steps of EventPopupType from the
// given one on and shows the first popup that is due, handing it a completion that continues
// the chain after it; so one popup shows at a time. Conditions owned by managers of other
// layers come through UIHooks and are "not due" until installed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "framework/MnSingleton.h"
#include "screens/EventPopupType.h"
#include "screens/UIEntity.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
}  // namespace engine

class UIManager : public MnSingleton<UIManager> {
public:
    // The interface root (the object named "Canvas"), its canvas, and the interface camera
    // (on the object named "UICamera"); null when the scene has none.
    engine::GameObject* goRoot = nullptr;
    engine::Canvas* uiRoot = nullptr;
    engine::Camera* uiCamera = nullptr;

    // Descriptors whose screens have loaded, in completion order.
    std::vector<UIEntity*> uiEntites;
    // Screens switched off by EnableUIEntites.
    std::vector<UIEntity*> uiEntitesForLastActive;
    // Popups the back key closes; the top is the last entry.
    std::vector<engine::Ref<UIBase>> uiEntitiesForEsc;
    // Called when the event-popup chain ends.
    UIAction OnSearchingFinished;

    // One descriptor per screen, in creation order.
    UIEntity Top{"Top", "UI_Top"};
    UIEntity Upgrade{"Upgrade", "UI_Upgrade"};
    UIEntity ScoreBoard{"ScoreBoard", "UI_ScoreBoard"};
    UIEntity AskExtraLife{"AskExtraLife", "UI_AskExtraLife"};
    UIEntity LevelClear{"LevelClear", "UI_LevelClear"};
    UIEntity Swipe{"Swipe", "UI_Swipe"};
    UIEntity Blur{"Blur", "UI_Blur"};
    UIEntity Pause{"Pause", "UI_Pause"};
    UIEntity Cannon{"Cannon", "UI_Cannon"};
    UIEntity Title{"Title", "UI_Title"};
    UIEntity Menu{"Menu", "UI_Menu"};
    UIEntity Skin{"Skin", "UI_Skin"};
    UIEntity SkinInfo{"SkinInfo", "UI_SkinInfo"};
    UIEntity Option{"Option", "UI_Option"};
    UIEntity Language{"Language", "UI_OptionLanguage"};
    UIEntity GDPR{"GDPR", "UI_GDPR"};
    UIEntity CoinCollect{"CoinCollect", "UI_CoinCollect"};
    UIEntity Review{"Review", "UI_Review"};
    UIEntity Account{"Account", "UI_Account"};
    UIEntity Reward{"Reward", "UI_Reward"};
    UIEntity Common{"Common", "UI_Common"};
    UIEntity SpeedLevel{"SpeedLevel", "UI_SpeedLevel"};
    UIEntity Loading{"Loading", "UI_Loading"};
    UIEntity Close{"Close", "UI_Close"};
    UIEntity CoinLife{"CoinLife", "UI_CoinLife"};
    UIEntity PauseButton{"PauseButton", "UI_PauseButton"};
    UIEntity Update{"Update", "UI_Update"};

    // Finds the interface root and camera and makes the screen types known to templates.
    // Loads nothing: the intro starts the loads.
    void Kel_OnAwake() override;
    // Watches the back key.
    void Kel_OnUpdate(float deltaTime) override;

    // Every descriptor, loaded or not, in creation order.
    std::vector<UIEntity*> AllUIEntities();

    // Adds a loaded descriptor to uiEntites (null is ignored).
    void PushUIEntity(UIEntity* uiEntity);
    // Puts a popup on top of the back-key stack; one already on it moves to the top.
    void PushUIEntityForClosedWithEsc(UIBase* uiBase);
    // With a screen: that screen leaves the stack (it closes itself). Without one, the back
    // key's action: close the top popup, or offer the quit confirmation (see the file
    // comment); while the upgrade tutorial shows, the key toggles the quit confirmation.
    void PopUIEntityForClosedWithEsc(UIBase* uiBase = nullptr);

    // Runs the chain from `eventPopupType` on. With isAlone, the search ends after the first
    // examined step that has a popup of its own when that popup is not due. onFinished is
    // called when the chain ends without a popup waiting on it, or handed to the review
    // popup as its completion.
    void SearchingForEventPopupOpen(EventPopupType eventPopupType, bool isAlone,
                                    UIAction onFinished = {});

    // Debug tools: switch every shown screen off and remember them; switch them on again.
    void EnableUIEntites();
    void ShowLastEnableUIEntites();

    // Completions handed to the chain's popups; each continues the chain after its step.
    void OnGDPRClosedCompleted();
    void OnAccountClosedCompleted();
    void OnUpdateClosedCompleted();
    void OnTutorialsClosedCompleted();
    void OnOfflineGoldClosedCompleted();
    void OnSkinInfoClosedCompleted();
    void OnRewardClosedCompleted();

private:
    // Shows the step's popup when it is due; true when one was shown.
    bool OpenEventPopup(EventPopupType step, bool isAlone);
    // Shows a chain popup with its completion, with data (even empty) when the popup's Show
    // takes data; false when its screen has not loaded.
    bool ShowChainPopup(UIEntity& entity, const std::optional<UICustomData>& data,
                        UIAction completion);
    void FinishSearching();
    void Continue(EventPopupType from);
    void RemoveFromEscStack(const UIBase* uiBase);
    // Back-key entries whose screen went off some other way are dropped before the key acts.
    void DropClosedScreens();
    bool IsUpgradeTutorialShowing();
    void ToggleCloseScreen();
};
