/*
 * Runs two independent flows over the screen descriptors: a back-key check each frame that works
 * on a stack of popups, and a chain of event popups that can pause at each popup until the player
 * closes it. The chain stores no position: every popup's completion names the step to resume from,
 * and OnSearchingFinished is what travels between popups. Descriptors exist before their screens
 * have loaded, so the chain checks for loading before it shows a popup and then waits on it.
 */
#include "screens/UIManager.h"

#include <algorithm>
#include <optional>

#include "data/AchievementManager.h"
#include "data/GameInfo.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "framework/MnDebug.h"
#include "screens/ScreenComponents.h"
#include "screens/UIHooks.h"
#include "screens/UIUpgrade.h"
#include "screens/UpdateManager.h"

void UIManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    // Templates name the screen types; they must be known before the first screen loads.
    RegisterScreenComponents();
    engine::Scene& scene = GetScene();
    goRoot = scene.Find("Canvas");
    uiRoot = goRoot ? goRoot->GetComponent<engine::Canvas>() : nullptr;
    if (!uiRoot) MnDebug::LogError("[UIManager] Can't find the interface root \"Canvas\".");
    engine::GameObject* cameraObject = scene.Find("UICamera");
    uiCamera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    if (!uiCamera) MnDebug::LogWarning("[UIManager] Can't find the interface camera \"UICamera\".");
    uiEntites.clear();
    uiEntitesForLastActive.clear();
    uiEntitiesForEsc.clear();
}

void UIManager::Kel_OnUpdate(float) {
    if (engine::Input::GetBackKeyDown()) PopUIEntityForClosedWithEsc(nullptr);
}

std::vector<UIEntity*> UIManager::AllUIEntities() {
    return {&Top,        &Upgrade, &ScoreBoard,  &AskExtraLife, &LevelClear,  &Swipe,    &Blur,
            &Pause,      &Cannon,  &Title,       &Menu,         &Skin,        &SkinInfo, &Option,
            &Language,   &GDPR,    &CoinCollect, &Review,       &Account,     &Reward,   &Common,
            &SpeedLevel, &Loading, &Close,       &CoinLife,     &PauseButton, &Update};
}

void UIManager::PushUIEntity(UIEntity* uiEntity) {
    if (uiEntity) uiEntites.push_back(uiEntity);
}

// --- Back key ---

void UIManager::PushUIEntityForClosedWithEsc(UIBase* uiBase) {
    if (!uiBase) return;
    // Removing first keeps one entry per screen and brings a screen shown again to the top:
    // pushing A onto [A, B] gives [B, A].
    RemoveFromEscStack(uiBase);
    uiEntitiesForEsc.emplace_back(uiBase);
}

void UIManager::RemoveFromEscStack(const UIBase* uiBase) {
    // The topmost entry of that screen; a screen is on the stack once at most.
    for (auto it = uiEntitiesForEsc.rbegin(); it != uiEntitiesForEsc.rend(); ++it) {
        if (it->Get() == uiBase) {
            // A reverse iterator's base() points one element past the one it refers to, so the
            // step to the next one is needed to erase the match itself. The erase invalidates the
            // iterators, hence the return straight after it.
            uiEntitiesForEsc.erase(std::next(it).base());
            return;
        }
    }
}

void UIManager::DropClosedScreens() {
    while (!uiEntitiesForEsc.empty()) {
        UIBase* top = uiEntitiesForEsc.back().Get();
        // Stops at the first entry from the top that still exists and is switched on. Closed
        // entries further down stay until they reach the top, so only the top may be relied on
        // after this call.
        if (top && top->gameObject()->activeSelf()) return;
        uiEntitiesForEsc.pop_back();
    }
}

bool UIManager::IsUpgradeTutorialShowing() {
    auto* upgrade = Upgrade.GetComponent<UIUpgrade>();
    return upgrade && Upgrade.IsShow() && upgrade->IsTutorialShowing();
}

void UIManager::ToggleCloseScreen() {
    if (Close.IsShow()) {
        // No caller has taken the quit confirmation off the stack on this path, so its entry goes
        // here; when it has none, the removal does nothing.
        RemoveFromEscStack(Close.uiBase.Get());
        Close.Hide();
    } else {
        Close.Show();
    }
}

void UIManager::PopUIEntityForClosedWithEsc(UIBase* uiBase) {
    // A screen closing itself only leaves the stack; the tutorial toggle and the quit
    // confirmation belong to the back key alone.
    if (uiBase) {
        RemoveFromEscStack(uiBase);
        return;
    }
    DropClosedScreens();
    if (!uiEntitiesForEsc.empty()) {
        // This test sits before the pop, so the upgrade screen keeps its stack entry while its
        // tutorial shows. It is reached only with a popup on the stack; with an empty one the play
        // state decides.
        if (IsUpgradeTutorialShowing()) {
            ToggleCloseScreen();
            return;
        }
        UIBase* top = uiEntitiesForEsc.back().Get();
        // The entry leaves the stack before Hide runs, so whatever Hide does to the stack meets
        // one without this screen. The pointer is valid here because DropClosedScreens has removed
        // null and switched-off entries from the top.
        uiEntitiesForEsc.pop_back();
        top->Hide();
        return;
    }
    switch (UIHooks::CurrentScenePlayState()) {
        case ScenePlayState::ScenePlayStateNone:
        case ScenePlayState::ScenePlayStateIntro:
        case ScenePlayState::ScenePlayStateLobby:
            Close.Show();
            break;
        default:
            // The play states handle the back key themselves.
            break;
    }
}

// --- Event-popup chain ---

void UIManager::SearchingForEventPopupOpen(EventPopupType eventPopupType, bool isAlone,
                                           UIAction onFinished) {
    // Replaces whatever function was stored before. Continue therefore takes the old one out first
    // and hands it back in as the argument.
    OnSearchingFinished = std::move(onFinished);
    for (int step = static_cast<int>(eventPopupType); step < static_cast<int>(EventPopupType::End);
         ++step) {
        const auto current = static_cast<EventPopupType>(step);
        // A shown popup suspends the search: the function returns without finishing, and the
        // popup's completion picks it up later.
        if (OpenEventPopup(current, isAlone)) return;
        const bool hasOwnPopup = current != EventPopupType::Start &&
                                 current != EventPopupType::Tutoria &&
                                 current != EventPopupType::Review;
        // The three steps excluded above let a lone search move on to the next step. A lone search
        // from BgAchievement with nothing to show ends here, while one from Tutoria goes on.
        if (isAlone && hasOwnPopup) break;
    }
    FinishSearching();
}

bool UIManager::ShowChainPopup(UIEntity& entity, const std::optional<UICustomData>& data,
                               UIAction completion) {
    // A step whose screen never loaded is passed over: showing nothing would stop the chain
    // for good, since only the popup's completion continues it.
    if (!entity.IsLoaded()) {
        MnDebug::LogError("[UIManager] Event popup is not loaded. screen : " + entity.name);
        return false;
    }
    if (data)
        entity.Show(*data, std::move(completion));
    else
        entity.Show(std::move(completion));
    return true;
}

bool UIManager::OpenEventPopup(EventPopupType step, bool isAlone) {
    switch (step) {
        case EventPopupType::Start:
        case EventPopupType::Tutoria:
        case EventPopupType::End:
            return false;
        case EventPopupType::GDPR:
            return UIHooks::Holds(UIHooks::canGDPRPopupOpen) &&
                   ShowChainPopup(GDPR, std::nullopt, [this] { OnGDPRClosedCompleted(); });
        case EventPopupType::Account:
            return GameInfo::isDifferentAccount &&
                   ShowChainPopup(Account, std::nullopt, [this] { OnAccountClosedCompleted(); });
        case EventPopupType::Update: {
            UpdateManager* updates = UpdateManager::Instance();
            // The update popup is shown by its manager and not through ShowChainPopup, so the
            // loading check is made here. Without it the chain could wait on a popup that is not
            // there.
            if (!updates->CanUpdatePopupOpen() || !Update.IsLoaded()) return false;
            updates->ShowUpdatePopup([this] { OnUpdateClosedCompleted(); });
            return true;
        }
        case EventPopupType::OfflineGold:
            return UIHooks::Holds(UIHooks::canOfflineGetCoinPopupOpen) &&
                   ShowChainPopup(CoinCollect, UICustomData{},
                                  [this] { OnOfflineGoldClosedCompleted(); });
        case EventPopupType::BgAchievement: {
            AchievementManager* achievements = AchievementManager::Instance();
            const std::vector<int>& owned = GameInfo::account.playerInfo.skins;
            // The waiting list can hold a background granted since it was pushed (each check
            // pushes every earned one again); such an entry is passed over, as its popup
            // would close at once without continuing the chain.
            while (achievements->CanSkinInfoPopupOpen()) {
                // The loop relies on each call taking an entry off the waiting list; an owned one
                // left on it would come up again without end. With 3 and 5 waiting and 3 already
                // owned, 3 is passed over and 5 is shown.
                const int index = achievements->GetBackgroundIndex();
                if (std::find(owned.begin(), owned.end(), index) != owned.end()) continue;
                if (!ShowChainPopup(SkinInfo, UICustomData(index),
                                    [this] { OnSkinInfoClosedCompleted(); }))
                    break;
                return true;
            }
            // Reached when no entry is left to show or the screen has not loaded. A lone search
            // leaves the achievement manager's state as it is.
            if (!isAlone) achievements->Reset();
            return false;
        }
        case EventPopupType::Reward:
            return UIHooks::Holds(UIHooks::canInBoxPopupOpen) &&
                   ShowChainPopup(Reward, UICustomData{}, [this] { OnRewardClosedCompleted(); });
        case EventPopupType::Review: {
            if (!UIHooks::Holds(UIHooks::canReviewPopupOpen) || !Review.IsLoaded()) return false;
            // The review popup takes over the finishing function as its own completion, so the
            // chain does not resume after it. The member is emptied before Show, which keeps the
            // function from being called a second time by a later search.
            UIAction finished = std::move(OnSearchingFinished);
            OnSearchingFinished = nullptr;
            if (finished)
                Review.Show(std::move(finished));
            else
                Review.Show();
            return true;
        }
    }
    return false;
}

void UIManager::FinishSearching() {
    // The function is taken out of the member before the call because it may start a new search,
    // which stores its own function there. Clearing the member afterwards would wipe that one.
    UIAction finished = std::move(OnSearchingFinished);
    OnSearchingFinished = nullptr;
    if (finished) finished();
}

void UIManager::Continue(EventPopupType from) {
    // The finishing function travels with the chain from popup to popup.
    UIAction finished = std::move(OnSearchingFinished);
    OnSearchingFinished = nullptr;
    // Resumes with isAlone off, so closing a popup that a lone search opened carries on through
    // all the remaining steps.
    SearchingForEventPopupOpen(from, false, std::move(finished));
}

void UIManager::OnGDPRClosedCompleted() {
    Continue(EventPopupType::Account);
}

void UIManager::OnAccountClosedCompleted() {
    Continue(EventPopupType::Update);
}

void UIManager::OnUpdateClosedCompleted() {
    Continue(EventPopupType::Tutoria);
}

void UIManager::OnTutorialsClosedCompleted() {
    Continue(EventPopupType::OfflineGold);
}

void UIManager::OnOfflineGoldClosedCompleted() {
    Continue(EventPopupType::BgAchievement);
}

void UIManager::OnSkinInfoClosedCompleted() {
    // Returns to the same step, so several waiting backgrounds show one after another; the chain
    // moves on when none is left to show.
    Continue(EventPopupType::BgAchievement);
}

void UIManager::OnRewardClosedCompleted() {
    // Also repeats its own step: rewards keep coming up until the hook reports that none is due.
    Continue(EventPopupType::Reward);
}

// --- Debug tools ---

void UIManager::EnableUIEntites() {
    for (UIEntity* entity : uiEntites) {
        if (!entity->IsShow()) continue;
        // The object is switched off directly, without the screen's Hide, so no closing clip or
        // completion runs. The list is not cleared first: a second call adds to the screens
        // remembered by the first.
        entity->gameObject()->SetActive(false);
        uiEntitesForLastActive.push_back(entity);
    }
}

void UIManager::ShowLastEnableUIEntites() {
    for (UIEntity* entity : uiEntitesForLastActive)
        if (engine::GameObject* object = entity->gameObject()) object->SetActive(true);
    uiEntitesForLastActive.clear();
}
