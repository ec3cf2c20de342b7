#pragma once
// When the store-review prompt may open. The level memory lasts for one run; the stored flag
// that the player went to the store lasts for good. Main thread only.
#include <functional>

#include "framework/MnSingleton.h"
#include "framework/ScenePlayState.h"

class ReviewManager : public MnSingleton<ReviewManager> {
public:
    // What the manager reads from the layers above; each is installed at start-up. Without
    // them: the stored flag reads 0 and the scene state ScenePlayStateNone.
    struct Sources {
        // The stored LocalDataStorage.ReviewOpen: 1 once the player went to the store.
        std::function<int()> reviewOpen;
        // The scene flow's current state.
        std::function<ScenePlayState()> sceneState;
        // Shows the review screen; the function it is given runs when the screen closes.
        std::function<void(std::function<void()> onClosed)> openReviewScreen;
    };
    static void SetSources(Sources sources);

    // With L the account's level: false once the player went to the store, when the prompt
    // was shown at L in this run, or for L of 9 or less; outside the lobby true at level 11,
    // and when reReview is not 0 and divides L − 1 (−1 makes every level qualify); else false.
    bool CanReviewPopupOpened() const;
    // The review screen calls it each time it opens.
    void SetReviewPopupFlag(int level) { currentLevelReviewPopupActive = level; }
    int GetReviewPopupFlag() const { return currentLevelReviewPopupActive; }
    // Shows the review screen; with none installed the completion runs at once, so the popup
    // chain goes on.
    void Open(std::function<void()> OnClosedCompleted);

    int currentLevelReviewPopupActive = 0;

    void Kel_OnAwake() override {
        DontDestroyOnLoad();
        currentLevelReviewPopupActive = 0;
    }

private:
    static Sources& Installed();
};
