/*
 * Loads background templates through ResourcesLoader and files the objects made from them. The
 * request travels with the load as custom data, so OnLoaded learns from it where to attach the
 * object and whether it is a preview or the play field's background. The request's callback runs
 * last, when the new object can already be found here.
 */
#include "flow/presentation/BackGroundDataManager.h"

#include <any>
#include <string>

#include "engine/GameObject.h"
#include "flow/presentation/BackGround.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"

void BackGroundDataManager::LoadAsync(CustomClass request) {
    // Refers into the request, so it must not be used once the request has moved into the loader.
    const TblBackGround& row = request.tblBackGround;
    const std::string path = request.isUIBackground
                                 ? std::string(kUIBackgroundPath)
                                 : std::string(kPrefabRoot) + "/" + row.resourcesPath;
    // Copied: the request moves into the loader below.
    const std::string name = request.isUIBackground ? row.uiResourcesName : row.resourcesName;
    // The manager lives as long as the game; the loader's answer arrives on the main thread.
    ResourcesLoader::Instance()->LoadRscAsync(
        path, name, [this](AssetOperation& operation) { OnLoaded(operation); }, std::move(request));
}

void BackGroundDataManager::OnLoaded(AssetOperation& operation) {
    // The pointer form of any_cast gives null instead of throwing when the data is of another
    // type.
    auto* request = std::any_cast<CustomClass>(&operation.customData);
    if (!request) return;
    engine::GameObject* object = operation.Create();
    if (!object) {
        MnDebug::LogError("[BackGroundDataManager] Don't create a BackGround. resouresName : " +
                          operation.rscName);
        return;
    }
    if (engine::GameObject* parent = request->parent.Get())
        Kel_Utils::AttachTo(parent, object);
    else
        Kel_Utils::ResetWithTransform(object);

    if (request->isUIBackground) {
        object->SetActive(false);
        uiBackgroundDictionary[request->tblBackGround.index] = object;
    } else {
        // Fits itself to the screen as it is added.
        background = object->AddComponent<BackGround>();
        // Switched off only after AddComponent: on an inactive object the waking, and with it the
        // fitting, would be put off.
        object->SetActive(false);
    }
    if (request->OnCompleted) request->OnCompleted();
}

engine::GameObject* BackGroundDataManager::GetUIBackground(int backgroundIndex) const {
    auto it = uiBackgroundDictionary.find(backgroundIndex);
    return it == uiBackgroundDictionary.end() ? nullptr : it->second.Get();
}
