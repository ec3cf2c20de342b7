/*
 * Owns the ad wrapper and the ad units that depend on it. Initialize must come first, because a
 * unit is built with a raw pointer to the wrapper. Units are then added under unique names, looked
 * up by name and advanced together by OnUpdate. The map owns them, and the pointers handed out are
 * valid until it is cleared.
 */
#include "ads/XAdmobManager.h"

#include <stdexcept>

#include "framework/MnDebug.h"

namespace XLib {

void XAdmobManager::Kel_OnDestroy() {
    admobUnitDictionary.clear();
    admobInstance.reset();
}

void XAdmobManager::Initialize(const std::string& appId) {
    if (admobInstance) {
        MnDebug::LogWarning("[XAdmobManager] Initialize called again; ignored.");
        return;
    }
    admobInstance = std::make_unique<Platform::AdMob>();
    admobInstance->Initialize(appId);
    admobUnitDictionary.clear();
}

AdmobAdUnit* XAdmobManager::AddNewAdUnit(const std::string& name, IAdmobAdUnit* listener,
                                         AdmobAdUnit::Type type, const std::string& identifier,
                                         float coolTimeOriginal) {
    if (!admobInstance)
        throw std::logic_error("[XAdmobManager] AddNewAdUnit called before Initialize.");
    if (admobUnitDictionary.contains(name))
        throw std::logic_error("[XAdmobManager] An ad unit of this name already exists : " + name);
    auto unit = std::make_unique<AdmobAdUnit>(admobInstance.get(), name, listener, type, identifier,
                                              coolTimeOriginal);
    // Taken before the move, which leaves `unit` empty. The object itself stays where it is, so
    // the pointer remains good once the map owns it.
    AdmobAdUnit* added = unit.get();
    admobUnitDictionary.emplace(name, std::move(unit));
    return added;
}

// For names that must exist, so a misspelt one fails at once; FindAdUnit is the variant for a name
// that may be missing.
AdmobAdUnit* XAdmobManager::GetAdUnit(const std::string& name) const {
    AdmobAdUnit* unit = FindAdUnit(name);
    if (!unit) throw std::logic_error("[XAdmobManager] No ad unit of this name : " + name);
    return unit;
}

AdmobAdUnit* XAdmobManager::FindAdUnit(const std::string& name) const {
    auto it = admobUnitDictionary.find(name);
    return it == admobUnitDictionary.end() ? nullptr : it->second.get();
}

void XAdmobManager::OnUpdate(float deltaTime) {
    for (auto& [name, unit] : admobUnitDictionary) unit->Update(deltaTime);
}

}  // namespace XLib
