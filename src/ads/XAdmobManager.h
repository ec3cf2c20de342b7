#pragma once
// Makes the ad wrapper, keeps the ad units by name and advances them when told to (the game's
// ad manager does, every frame).
#include <map>
#include <memory>
#include <string>

#include "ads/AdMob.h"
#include "ads/AdmobAdUnit.h"
#include "framework/MnSingleton.h"

namespace XLib {

class XAdmobManager : public MnSingleton<XAdmobManager> {
public:
    void Kel_OnAwake() override { DontDestroyOnLoad(); }
    // Units before the wrapper whose events they follow.
    void Kel_OnDestroy() override;

    // Makes and initialises the wrapper with `appId`, with no units yet. Once; a second call
    // is ignored with a warning.
    void Initialize(const std::string& appId);
    // The new unit under `name`. Throws std::logic_error for a name already taken or before
    // Initialize (wiring errors).
    AdmobAdUnit* AddNewAdUnit(const std::string& name, IAdmobAdUnit* listener,
                              AdmobAdUnit::Type type, const std::string& identifier,
                              float coolTimeOriginal);
    // Throws std::logic_error for a name it does not know.
    AdmobAdUnit* GetAdUnit(const std::string& name) const;
    // The unit, or null.
    AdmobAdUnit* FindAdUnit(const std::string& name) const;
    // Update(deltaTime) on every unit.
    void OnUpdate(float deltaTime);

    std::unique_ptr<Platform::AdMob> admobInstance;
    std::map<std::string, std::unique_ptr<AdmobAdUnit>> admobUnitDictionary;
};

}  // namespace XLib
