#pragma once
// The loaded backgrounds: the play-field background (one at a time) and the previews of the
// skin screens by background index. Owned by BackGroundManager.
#include <functional>
#include <map>

#include "data/tables/TblBackGround.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
class AssetOperation;
class BackGround;

class BackGroundDataManager {
public:
    // Template folders: the play field's under "Prefabs/" + resourcesPath, previews here.
    static constexpr const char* kPrefabRoot = "Prefabs";
    static constexpr const char* kUIBackgroundPath = "Prefabs/UI/UI_Skin";

    // One load, carried through the loader as its custom data.
    struct CustomClass {
        engine::Ref<engine::GameObject> parent;
        TblBackGround tblBackGround;
        bool isUIBackground = false;
        // Called once the object exists; never when the template can't be loaded or made.
        std::function<void()> OnCompleted;
    };

    // The play-field background loaded last; switched off until its user switches it on.
    engine::Ref<BackGround> background;
    std::map<int, engine::Ref<engine::GameObject>> uiBackgroundDictionary;

    // Loads the record's template (the play field's or the preview) and files the new object.
    void LoadAsync(CustomClass request);

    // The preview of a background index if it has been loaded.
    engine::GameObject* GetUIBackground(int backgroundIndex) const;

private:
    void OnLoaded(AssetOperation& operation);
};
