#pragma once
// Loads the cannons by character index, keeps them (CharacterDataManager) under the object
// "Characters" at the world origin, switches the cannon in play when the player picks
// another one, and owns the bullet images of the current cannon (BulletResourcesData).
//
// A cannon switch completes once, after both the new cannon and its bullet images are in
// place. Switches asked while an earlier one is still loading each complete once, after their
// own two loads; the newest one is the cannon left in play.
#include <functional>
#include <memory>
#include <vector>

#include "battle/BulletResourcesData.h"
#include "battle/CharacterDataManager.h"
#include "engine/Object.h"
#include "framework/MnSingleton.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine
class Player;

class CharacterManager : public MnSingleton<CharacterManager> {
public:
    std::shared_ptr<CharacterDataManager> characterDataManager;
    std::unique_ptr<BulletResourcesData> bulletResourcesData;
    // Loads finished for the newest ChangeToCannon, its callback and its cannon.
    int currentLoadedCount = 0;
    std::function<void()> OnChangedCannonCompleted;
    int changedCannonIndex = 0;

    // Marks itself persistent and makes its parts and the "Characters" object.
    void Kel_OnAwake() override;

    // The start-up load of a game cannon and its bullet images; a cannon already loaded, or
    // one without a table row, loads nothing (with a diagnostic).
    void LoadCharacterAsync(int characterIndex);
    // Replaces the game cannon: callback runs twice, once per finished load (the cannon, the
    // bullet images). For the cannon already loaded the first run is at once.
    void LoadCharacterAsync(int characterIndex, std::function<void()> callback);
    // Loads the shop display of every cannon that has none yet; callback runs once when all
    // are in (at once when they already are; calls made while loading wait for the same
    // loads).
    void LoadUICharacterAsync(std::function<void()> callback);
    // Makes cannonIndex the cannon in play and the account's cannon, placed on the background's
    // cannon spawn point and switched on, and saves the profile; callback runs once, when the
    // cannon and its bullet images are both in place.
    void ChangeToCannon(int cannonIndex, std::function<void()> callback);
    // Loads only the bullet images of a cannon (the shop's preview shooting).
    void ChangeToBullet(int cannonIndex, std::function<void()> callback);

    // The loaded cannon, or null with an error.
    Player* GetPlayer(int characterIndex) const;
    engine::GameObject* GetUIPlayer(int characterIndex) const;
    // The loaded cannon, or null, without a diagnostic.
    Player* FindPlayer(int characterIndex) const;

    const std::shared_ptr<engine::Sprite>& GetBulletImage() const;
    const std::shared_ptr<engine::Sprite>& GetBandImage() const;

    engine::GameObject* GetParent() const { return _parent.Get(); }

private:
    struct CannonChange;
    // One finished load of a switch.
    void ChangeToCannonCompleted(const std::shared_ptr<CannonChange>& change);
    void OnUICannonsLoaded();

    engine::Ref<engine::GameObject> _parent;
    std::shared_ptr<CannonChange> _currentChange;
    std::vector<std::function<void()>> _uiCompletions;
    bool _uiLoading = false;
};
