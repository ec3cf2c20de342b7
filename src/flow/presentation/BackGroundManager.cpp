/*
 * Decides which loaded background is in play and when the previews are complete, leaving the
 * loading itself to BackGroundDataManager. A change of background loads first and swaps in the
 * load's callback, so the old one stays until the new one exists. The background in play is read
 * and set through the battle hooks when they are installed, with _inPlay as the manager's own
 * record. Preview requests made during a batch join it, and their callbacks wait in
 * _uiCompletions.
 */
#include "flow/presentation/BackGroundManager.h"

#include <string>

#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/presentation/BackGround.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

void BackGroundManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    backGroundDataManager = std::make_unique<BackGroundDataManager>();
    _parent = Kel_Utils::CreateGameObject(kFolderName);
}

void BackGroundManager::LoadBackgroundAsync(int backgroundIndex,
                                            std::function<void()> OnCompleted) {
    const TblBackGround* row = TableManager::GetTblBackGround(backgroundIndex);
    // An unknown index is logged and ends here, without a call to OnCompleted.
    if (!row) {
        MnDebug::LogError("[BackGroundManager] Can't find a background.  backgroundIndex : " +
                          std::to_string(backgroundIndex));
        return;
    }
    auto loaded = [this, done = std::move(OnCompleted)] {
        // The first background loaded (the intro's) is in play until a change replaces it.
        if (!_inPlay) _inPlay = GetBackGround();
        if (done) done();
    };
    backGroundDataManager->LoadAsync({_parent, *row, false, std::move(loaded)});
}

void BackGroundManager::ChangeToBackground(int backgroundIndex,
                                           std::function<void()> OnBackgroundLoadCompleted) {
    // Asking for the index already in use loads nothing; the callback runs at once, before this
    // call returns.
    if (backgroundIndex == GameInfo::GetBackgroundIndex()) {
        if (OnBackgroundLoadCompleted) OnBackgroundLoadCompleted();
        return;
    }
    LoadBackgroundAsync(backgroundIndex, [this, done = std::move(OnBackgroundLoadCompleted)] {
        ReplaceInPlay(GetBackGround());
        if (done) done();
    });
}

void BackGroundManager::ChangeToBackgroundForAccountLinked(
    std::function<void()> OnBackgroundLoadCompleted) {
    ChangeToBackground(kAccountLinkedBackground, std::move(OnBackgroundLoadCompleted));
}

void BackGroundManager::ReplaceInPlay(BackGround* next) {
    BackGround* old = GetBackGroundInPlay();
    // When nothing was in play, the load's wrapper has already put the new background in _inPlay,
    // so old can equal next; without the comparison this would destroy the object it is about to
    // show.
    if (old && old != next) GetScene().Destroy(old->gameObject());
    _inPlay = next;
    if (setBattleBackground) setBattleBackground(next);
    if (next) next->gameObject()->SetActive(true);
}

BackGround* BackGroundManager::GetBackGround() const {
    return backGroundDataManager ? backGroundDataManager->background.Get() : nullptr;
}

BackGround* BackGroundManager::GetBackGroundInPlay() const {
    return getBattleBackground ? getBattleBackground() : _inPlay.Get();
}

void BackGroundManager::LoadUIBackgroundAsync(std::function<void()> OnCompleted) {
    if (OnCompleted) _uiCompletions.push_back(std::move(OnCompleted));
    if (_uiTotalCount > 0) return;  // loading: completes with those loads

    std::vector<const TblBackGround*> missing;
    for (const TblBackGround& row : TableManager::GetAllTblBackGround())
        if (!GetUIBackground(row.index)) missing.push_back(&row);
    if (missing.empty()) {
        FinishUIBackgrounds();
        return;
    }
    // Both counters are set before the first load starts, because each load's callback compares
    // them and a total above 0 marks the batch as running.
    _uiTotalCount = static_cast<int>(missing.size());
    _uiLoadedCount = 0;
    for (const TblBackGround* row : missing)
        backGroundDataManager->LoadAsync({_parent, *row, true, [this] { OnUIBackgroundLoaded(); }});
}

void BackGroundManager::OnUIBackgroundLoaded() {
    if (++_uiLoadedCount < _uiTotalCount) return;
    // With a total of 3 the first two calls return above. Clearing the counters before the
    // callbacks run lets one of them start a new batch.
    _uiLoadedCount = 0;
    _uiTotalCount = 0;
    FinishUIBackgrounds();
}

void BackGroundManager::FinishUIBackgrounds() {
    // Taken out of the member first, so a callback that queues another one does not change the
    // list being walked.
    std::vector<std::function<void()>> completions = std::move(_uiCompletions);
    _uiCompletions.clear();
    for (auto& done : completions) done();
}

engine::GameObject* BackGroundManager::GetUIBackground(int backgroundIndex) const {
    return backGroundDataManager ? backGroundDataManager->GetUIBackground(backgroundIndex)
                                 : nullptr;
}
