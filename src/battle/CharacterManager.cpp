/*
 * Turns table rows into load requests for cannons and bullet images, and follows a cannon switch
 * through its two loads. ChangeToCannon makes a record, then LoadCharacterAsync clears the old
 * cannon and hands both loads one callback, which leads to ChangeToCannonCompleted. Only the
 * record still held in _currentChange may touch the battle, the account index and the saved
 * profile. The shop displays take a separate route with one queue of waiting callbacks.
 * Kel_OnAwake has to run first, because the other methods use the two parts it makes without a
 * null check.
 */
#include "battle/CharacterManager.h"

#include <string>
#include <utility>

#include "battle/BattleInfo.h"
#include "battle/Player.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/BackGroundManager.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

namespace {

constexpr int kLoadsPerChange = 2;  // the cannon and its bullet images

// The folder only; the template's name travels separately, so a resourcesPath of "A" gives
// "Prefabs/A".
std::string GamePath(const TblCharacter& row) {
    return "Prefabs/" + row.resourcesPath;
}

std::string ShopPath(const TblCharacter& row) {
    return "Prefabs/" + row.uiResourcesPath + "/UI_Cannon";
}

void WarnLoaded(int characterIndex) {
    MnDebug::LogWarning("[CharacterManager] characterIndex : " + std::to_string(characterIndex) +
                        " is already exists. ");
}

// A null return has already been logged, so callers simply leave.
const TblCharacter* RowOrError(int characterIndex) {
    const TblCharacter* row = TableManager::GetTblCharacter(characterIndex);
    if (!row)
        MnDebug::LogError("[CharacterManager] Can't find a character. characterIndex : " +
                          std::to_string(characterIndex));
    return row;
}

}  // namespace

// One switch's own count and callback, shared by its two load callbacks. Overlapping switches
// therefore never add to each other's count.
struct CharacterManager::CannonChange {
    int cannonIndex = 0;
    int loadedCount = 0;
    std::function<void()> completed;
};

void CharacterManager::Kel_OnAwake() {
    DontDestroyOnLoad();
    characterDataManager = std::make_shared<CharacterDataManager>();
    bulletResourcesData = std::make_unique<BulletResourcesData>();
    engine::GameObject* parent = Kel_Utils::CreateGameObject("Characters");
    Kel_Utils::ResetWithTransform(parent);
    _parent = parent;
}

void CharacterManager::LoadCharacterAsync(int characterIndex) {
    if (characterDataManager->ContainsKey(characterIndex)) {
        WarnLoaded(characterIndex);
        return;
    }
    const TblCharacter* row = RowOrError(characterIndex);
    if (!row) return;
    characterDataManager->LoadAsync(GamePath(*row), row->resourcesName, _parent.Get(), *row, false);
    bulletResourcesData->LoadBulletResourcesAsync(characterIndex, nullptr);
}

void CharacterManager::LoadCharacterAsync(int characterIndex, std::function<void()> callback) {
    if (characterDataManager->ContainsKey(characterIndex)) {
        WarnLoaded(characterIndex);
        // This run stands in for the cannon load, so a caller counting two runs still gets both.
        if (callback) callback();
        bulletResourcesData->LoadBulletResourcesAsync(characterIndex, std::move(callback));
        return;
    }
    const TblCharacter* row = RowOrError(characterIndex);
    // The row is checked before anything is torn down: without one the cannon in play stays, and
    // the callback never runs.
    if (!row) return;
    BattleInfo& battle = BattleInfo::Current();
    if (Player* inPlay = battle.player.Get()) inPlay->GetScene().Destroy(inPlay->gameObject());
    battle.player = nullptr;
    // Has to come before the request below, since a game cannon requested before the last Reset is
    // thrown away when it arrives.
    characterDataManager->Reset();
    // The callback is copied here and moved only into the second request; the other way round,
    // this load would get an emptied function.
    characterDataManager->LoadAsync(GamePath(*row), row->resourcesName, _parent.Get(), *row, false,
                                    callback);
    bulletResourcesData->LoadBulletResourcesAsync(characterIndex, std::move(callback));
}

void CharacterManager::LoadUICharacterAsync(std::function<void()> callback) {
    // Queued before the loading check, so a call made during a load is still answered when that
    // load ends.
    if (callback) _uiCompletions.push_back(std::move(callback));
    if (_uiLoading) return;
    // Collected first because each request must carry the full count: with three displays missing,
    // all three are sent with 3.
    std::vector<const TblCharacter*> missing;
    for (const TblCharacter& row : TableManager::GetAllTblCharacters())
        if (!characterDataManager->ContainsUIKey(row.index)) missing.push_back(&row);
    if (missing.empty()) {
        OnUICannonsLoaded();
        return;
    }
    _uiLoading = true;
    const int count = static_cast<int>(missing.size());
    for (const TblCharacter* row : missing)
        characterDataManager->LoadAsyncForUICannons(ShopPath(*row), row->uiResourcesName,
                                                    _parent.Get(), *row, true, count,
                                                    [this] { OnUICannonsLoaded(); });
}

void CharacterManager::OnUICannonsLoaded() {
    _uiLoading = false;
    // The queue is emptied before the callbacks run, so one that calls LoadUICharacterAsync again
    // adds to a fresh list and not to the one being walked.
    std::vector<std::function<void()>> completions = std::exchange(_uiCompletions, {});
    for (auto& completed : completions) completed();
}

void CharacterManager::ChangeToCannon(int cannonIndex, std::function<void()> callback) {
    changedCannonIndex = cannonIndex;
    OnChangedCannonCompleted = callback;
    currentLoadedCount = 0;
    auto change = std::make_shared<CannonChange>();
    change->cannonIndex = cannonIndex;
    change->completed = std::move(callback);
    // Set before the load starts: for a cannon already loaded the first completion runs inside the
    // call below and must find its own record current.
    _currentChange = change;
    LoadCharacterAsync(cannonIndex, [this, change] { ChangeToCannonCompleted(change); });
}

// Runs once per finished load, in either order. The first call brings the count to 1 and stops at
// the kLoadsPerChange test; the second brings it to 2 and reports the end.
void CharacterManager::ChangeToCannonCompleted(const std::shared_ptr<CannonChange>& change) {
    ++change->loadedCount;
    // A switch overtaken by a newer one only reports its own end; the newer one decides which
    // cannon plays.
    if (change == _currentChange) {
        currentLoadedCount = change->loadedCount;
        BattleInfo& battle = BattleInfo::Current();
        // Null when the bullet images finish before the cannon; the cannon's own completion then
        // does the placing.
        if (Player* player = FindPlayer(change->cannonIndex)) {
            battle.player = player;
            BackGround* background = battle.background.Get();
            if (!background)
                if (BackGroundManager* manager = BackGroundManager::ExistingInstance())
                    background = manager->GetBackGroundInPlay();
            if (background) {
                const engine::Vector2 spawn = background->GetCharSpawnPosition();
                player->SetPlayerPosition(engine::Vector3(spawn.x, spawn.y, 0.0f));
            }
            player->gameObject()->SetActive(true);
        }
        GameInfo::SetCharacterIndex(change->cannonIndex);
        LocalDataStorage::SavePlayerData(GameInfo::account.uid);
    }
    if (change->loadedCount != kLoadsPerChange) return;
    if (change == _currentChange) OnChangedCannonCompleted = nullptr;
    // Taken out of the record before it is called, so it cannot run a second time, and it may
    // itself start another switch.
    if (auto completed = std::exchange(change->completed, nullptr)) completed();
}

void CharacterManager::ChangeToBullet(int cannonIndex, std::function<void()> callback) {
    bulletResourcesData->LoadBulletResourcesAsync(cannonIndex, std::move(callback));
}

Player* CharacterManager::GetPlayer(int characterIndex) const {
    return characterDataManager->GetPlayer(characterIndex);
}

engine::GameObject* CharacterManager::GetUIPlayer(int characterIndex) const {
    return characterDataManager->GetUIPlayer(characterIndex);
}

Player* CharacterManager::FindPlayer(int characterIndex) const {
    // Asking ContainsKey first keeps GetPlayer from logging an error for a cannon that is not
    // loaded.
    return characterDataManager->ContainsKey(characterIndex)
               ? characterDataManager->GetPlayer(characterIndex)
               : nullptr;
}

const std::shared_ptr<engine::Sprite>& CharacterManager::GetBulletImage() const {
    return bulletResourcesData->GetBulletImage();
}

const std::shared_ptr<engine::Sprite>& CharacterManager::GetBandImage() const {
    return bulletResourcesData->GetBandImage();
}
