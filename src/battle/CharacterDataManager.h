#pragma once
// The loaded cannons by character index: the game cannons (a Player each, switched off until
// the flow places them) and the display cannons of the cannon shop. Loads go through the
// resource loader and finish in later frames, in any order.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/tables/TblCharacter.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
class AssetOperation;
class Player;

class CharacterDataManager {
public:
    // What one load carries to its completion.
    struct CustomClass {
        engine::Ref<engine::GameObject> parent;
        TblCharacter tblCharacter;
        bool isUICharacter = false;
        std::function<void()> completed;
        // Reset() calls made before the request; a game cannon requested before the last
        // Reset arrives too late to be kept.
        int generation = 0;
    };

    std::map<int, engine::Ref<Player>> playerDictionary;
    std::map<int, engine::Ref<engine::GameObject>> uiPlayerDictionary;
    // Progress of the pending shop load.
    int loadMaxCountForUICannons = 0;
    int loadCurrentCountForUICannons = 0;
    // Runs once when the pending shop load ends.
    std::function<void()> OnCompleted;

    // Loads template path/name and makes one cannon of it under parent, switched off; the
    // callback runs once when that cannon is made (never when it cannot be).
    void LoadAsync(const std::string& path, const std::string& name, engine::GameObject* parent,
                   const TblCharacter& tblCharacter, bool isUICharacter);
    void LoadAsync(const std::string& path, const std::string& name, engine::GameObject* parent,
                   const TblCharacter& tblCharacter, bool isUICharacter,
                   std::function<void()> callback);
    // One display cannon of a shop load of maxCount; the callback runs once the last arrives.
    void LoadAsyncForUICannons(const std::string& path, const std::string& name,
                               engine::GameObject* parent, const TblCharacter& tblCharacter,
                               bool isUICharacter, int maxCount, std::function<void()> callback);

    // The loaded cannon, or null with an error when it is not loaded.
    Player* GetPlayer(int index) const;
    engine::GameObject* GetUIPlayer(int index) const;
    // A game cannon of that index is loaded.
    bool ContainsKey(int index) const;
    bool ContainsUIKey(int index) const;
    // Forgets the game cannons; the display cannons stay. Game cannons still on their way are
    // thrown away when they arrive (their callbacks still run).
    void Reset();

private:
    void OnCreateFinished(AssetOperation& operation);
    void OnCreateFinishedForUICannons(AssetOperation& operation);
    // Steps shared by both kinds: the copy, switched off, under the load's parent.
    engine::GameObject* CreateCopy(AssetOperation& operation, const CustomClass& load) const;
    void Request(const std::string& path, const std::string& name, CustomClass load, bool forShop);

    // Expires with this object, so a load finishing after it is gone does nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    int _generation = 0;
};
