/*
 * Loads cannon objects asynchronously and files the copies by character index in two dictionaries:
 * play cannons, which get a Player set up from their table row, and bare copies for display in the
 * interface. Each request carries a CustomClass with its parent, row and completion, which returns
 * in operation.customData, so overlapping loads do not mix. The shop's batch instead shares one
 * counter and one completion. Reset() forgets the play cannons and raises _generation, which makes
 * play loads still under way discard their copies.
 */
#include "battle/CharacterDataManager.h"

#include <any>
#include <utility>

#include "battle/Player.h"
#include "battle/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"

void CharacterDataManager::LoadAsync(const std::string& path, const std::string& name,
                                     engine::GameObject* parent, const TblCharacter& tblCharacter,
                                     bool isUICharacter) {
    LoadAsync(path, name, parent, tblCharacter, isUICharacter, nullptr);
}

void CharacterDataManager::LoadAsync(const std::string& path, const std::string& name,
                                     engine::GameObject* parent, const TblCharacter& tblCharacter,
                                     bool isUICharacter, std::function<void()> callback) {
    Request(path, name, CustomClass{parent, tblCharacter, isUICharacter, std::move(callback)},
            false);
}

void CharacterDataManager::LoadAsyncForUICannons(const std::string& path, const std::string& name,
                                                 engine::GameObject* parent,
                                                 const TblCharacter& tblCharacter,
                                                 bool isUICharacter, int maxCount,
                                                 std::function<void()> callback) {
    // The target and the completion belong to the whole batch and each call overwrites them, so
    // every call of a batch should pass the same values. With maxCount 3, the third copy made runs
    // the completion.
    loadMaxCountForUICannons = maxCount;
    OnCompleted = std::move(callback);
    Request(path, name, CustomClass{parent, tblCharacter, isUICharacter, nullptr}, true);
}

void CharacterDataManager::Request(const std::string& path, const std::string& name,
                                   CustomClass load, bool forShop) {
    // Stamped at the request and compared on arrival, which is how a Reset() in between is
    // noticed.
    load.generation = _generation;
    std::weak_ptr<int> alive = _alive;
    ResourcesLoader::Instance()->LoadRscAsync(
        path, name,
        [this, alive, forShop](AssetOperation& operation) {
            // The manager may be gone when the asset arrives, so this test must come before any
            // use of its members.
            if (!alive.lock()) return;
            if (forShop)
                OnCreateFinishedForUICannons(operation);
            else
                OnCreateFinished(operation);
        },
        std::move(load));
}

engine::GameObject* CharacterDataManager::CreateCopy(AssetOperation& operation,
                                                     const CustomClass& load) const {
    engine::GameObject* copy = operation.Create();
    if (!copy) {
        MnDebug::LogError("[CharacterDataManager] Don't create Character. resouresName : " +
                          operation.rscName);
        return nullptr;
    }
    // The copy is switched off before it is attached and nothing in this class switches it on, so
    // whoever shows the cannon has to activate it.
    copy->SetActive(false);
    // The parent is looked up only now, since it may have disappeared during the load. Without one
    // the copy stays unparented with its transform reset.
    if (engine::GameObject* parent = load.parent.Get())
        Kel_Utils::AttachTo(parent, copy);
    else
        Kel_Utils::ResetWithTransform(copy);
    return copy;
}

void CharacterDataManager::OnCreateFinished(AssetOperation& operation) {
    // The pointer form of any_cast yields null for data of another type instead of throwing.
    auto* load = std::any_cast<CustomClass>(&operation.customData);
    if (!load) return;
    engine::GameObject* copy = CreateCopy(operation, *load);
    if (!copy) return;
    const TblCharacter& row = load->tblCharacter;
    // Interface copies skip the generation test, because Reset() concerns play cannons only.
    if (load->isUICharacter) {
        uiPlayerDictionary[row.index] = copy;
        return;
    }
    // A load asked at generation 3 that arrives after a Reset() finds 4, and its copy is destroyed
    // without being filed.
    if (load->generation != _generation) {
        // A replacement was asked after this load began: only the newest cannon may exist.
        copy->GetScene().Destroy(copy);
    } else {
        Player* player = copy->AddComponent<Player>();
        player->SetPlayerData(PlayerData::FromTable(row));
        player->Set(row.bulletPadding, row.startBulletPadding, row.fireCooltimeSeconds,
                    row.startHeightInterval, row.bulletStartSpeed, row.bulletSpeed,
                    row.respawn_game);
        playerDictionary[row.index] = player;
    }
    // Also runs after an outdated copy was destroyed, so its requester is not left waiting. A
    // completion therefore cannot take it for granted that its cannon was filed.
    if (auto completed = std::exchange(load->completed, nullptr)) completed();
}

void CharacterDataManager::OnCreateFinishedForUICannons(AssetOperation& operation) {
    auto* load = std::any_cast<CustomClass>(&operation.customData);
    if (!load) return;
    engine::GameObject* copy = CreateCopy(operation, *load);
    if (!copy) return;
    uiPlayerDictionary[load->tblCharacter.index] = copy;
    ++loadCurrentCountForUICannons;
    if (loadCurrentCountForUICannons != loadMaxCountForUICannons || !OnCompleted) return;
    // Counters and completion are cleared before the call, so the callback can start a new batch
    // without its values being wiped afterwards.
    loadCurrentCountForUICannons = 0;
    loadMaxCountForUICannons = 0;
    std::exchange(OnCompleted, nullptr)();
}

Player* CharacterDataManager::GetPlayer(int index) const {
    auto found = playerDictionary.find(index);
    // An entry whose reference has become empty is treated and reported like a missing one.
    Player* player = found != playerDictionary.end() ? found->second.Get() : nullptr;
    if (!player)
        MnDebug::LogError("[CharacterDataManager] Error!! Can't find a player. characterIndex : " +
                          std::to_string(index));
    return player;
}

engine::GameObject* CharacterDataManager::GetUIPlayer(int index) const {
    auto found = uiPlayerDictionary.find(index);
    engine::GameObject* object = found != uiPlayerDictionary.end() ? found->second.Get() : nullptr;
    if (!object)
        MnDebug::LogError("[CharacterDataManager] Error!! Can't find a player. characterIndex : " +
                          std::to_string(index));
    return object;
}

// Asks the same question as GetPlayer() without logging an error, which suits a check made before
// loading.
bool CharacterDataManager::ContainsKey(int index) const {
    auto found = playerDictionary.find(index);
    return found != playerDictionary.end() && found->second;
}

bool CharacterDataManager::ContainsUIKey(int index) const {
    auto found = uiPlayerDictionary.find(index);
    return found != uiPlayerDictionary.end() && found->second;
}

void CharacterDataManager::Reset() {
    // Drops the entries without destroying the cannon objects themselves. Interface copies and the
    // shop's counters are untouched.
    playerDictionary.clear();
    ++_generation;
}
