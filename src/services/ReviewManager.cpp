/*
 * Decides whether the review prompt may open and hands the showing of it to an installed screen.
 * Both steps read one static table of sources, while the level last prompted lives in the
 * instance.
 */
#include "services/ReviewManager.h"

#include "data/GameInfo.h"
#include "framework/MnDebug.h"

ReviewManager::Sources& ReviewManager::Installed() {
    static Sources sources;
    return sources;
}

void ReviewManager::SetSources(Sources sources) {
    Installed() = std::move(sources);
}

bool ReviewManager::CanReviewPopupOpened() const {
    const Sources& s = Installed();
    if ((s.reviewOpen ? s.reviewOpen() : 0) == 1) return false;
    const int level = GameInfo::account.level();
    if (level == currentLevelReviewPopupActive || level <= 9) return false;
    const ScenePlayState state = s.sceneState ? s.sceneState() : ScenePlayState::ScenePlayStateNone;
    if (state == ScenePlayState::ScenePlayStateLobby) return false;
    if (level == 11) return true;
    const int reReview = GameInfo::configInfo.balance.selectedConfig.reReview;
    // Zero is tested first because the remainder would divide by it. With reReview 10, level 21
    // qualifies (20 % 10 is 0) and level 20 does not.
    return reReview != 0 && (level - 1) % reReview == 0;
}

void ReviewManager::Open(std::function<void()> OnClosedCompleted) {
    const Sources& s = Installed();
    if (s.openReviewScreen) {
        s.openReviewScreen(std::move(OnClosedCompleted));
        return;
    }
    MnDebug::LogWarning("[ReviewManager] No review screen installed");
    if (OnClosedCompleted) OnClosedCompleted();
}
