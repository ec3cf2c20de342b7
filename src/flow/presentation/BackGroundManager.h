#pragma once
// Loads and switches the play field's background, and loads the previews of the skin screens.
// Exactly one play-field background is in play after the intro; a change loads the new one
// before the old one is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "flow/presentation/BackGroundDataManager.h"
#include "framework/MnSingleton.h"

namespace engine {
class GameObject;
}
class BackGround;

class BackGroundManager : public MnSingleton<BackGroundManager> {
public:
    static constexpr const char* kFolderName = "BackGrounds";
    // The background an account-link change always goes to.
    static constexpr int kAccountLinkedBackground = 1;

    std::unique_ptr<BackGroundDataManager> backGroundDataManager;

    // The battle record holds the background in play (GameInfo::battleInfo). The battle layer
    // installs these two so that a change can replace it there; without them the manager keeps
    // the background in play itself.
    static inline std::function<BackGround*()> getBattleBackground;
    static inline std::function<void(BackGround*)> setBattleBackground;

    void Kel_OnAwake() override;

    // Loads background `backgroundIndex` as the current play-field background, switched off,
    // then calls OnCompleted. A missing record loads nothing and never calls back.
    void LoadBackgroundAsync(int backgroundIndex, std::function<void()> OnCompleted);
    // Makes `backgroundIndex` the background in play, switched on, and calls
    // OnBackgroundLoadCompleted; at once when it is already the profile's background. The
    // caller updates the profile's index. Each call completes on its own load, so changes asked
    // in quick succession each complete once and the last to load stays in play.
    void ChangeToBackground(int backgroundIndex, std::function<void()> OnBackgroundLoadCompleted);
    // The same, always to background 1 (after an account link brings another profile).
    void ChangeToBackgroundForAccountLinked(std::function<void()> OnBackgroundLoadCompleted);
    // The play-field background loaded last.
    BackGround* GetBackGround() const;
    // The background the battle plays on.
    BackGround* GetBackGroundInPlay() const;

    // Loads the preview of every background record that has none yet and calls OnCompleted once
    // all are in (at once when they already are). Calls made while loading wait for the same
    // loads.
    void LoadUIBackgroundAsync(std::function<void()> OnCompleted);
    engine::GameObject* GetUIBackground(int backgroundIndex) const;

    engine::GameObject* GetParent() const { return _parent.Get(); }

private:
    void ReplaceInPlay(BackGround* next);
    void OnUIBackgroundLoaded();
    void FinishUIBackgrounds();

    engine::Ref<engine::GameObject> _parent;
    engine::Ref<BackGround> _inPlay;
    // Previews: loaded so far and the number of records asked for.
    int _uiLoadedCount = 0;
    int _uiTotalCount = 0;
    std::vector<std::function<void()>> _uiCompletions;
};
