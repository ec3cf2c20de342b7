/*
 * Turns a template name into a live screen and passes shows and hides on to it. LoadAsync gives
 * the loader a callback that leads to OnCompleted, which creates the object, puts it under the
 * manager's root, finds its UIBase and hands the entity to the manager. Everything else depends on
 * uiBase: while it is empty, Show and Hide log an error and return, and the queries answer false
 * or null.
 */
#include "screens/UIEntity.h"

#include "data/Defines.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIManager.h"

namespace {
constexpr const char* kNotLoaded = "[UIEntity] Error!! UIBase is not found.";
constexpr const char* kNotLoadedOther = "[UIEntity] Error!! UIBase is not found. ";
}  // namespace

void UIEntity::LoadAsync(const UICustomData& customData) {
    if (_requested) {
        MnDebug::LogWarning("[UIEntity] Already loading or loaded. ResourcesName : " + rscName);
        return;
    }
    // Set before the request goes out, so a second call is refused even while the first is still
    // waiting for its answer.
    _requested = true;
    // The screen goes to the manager; an answer arriving after the manager is gone is dropped.
    engine::Ref<UIManager> owner = UIManager::Instance();
    ResourcesLoader::Instance()->LoadRscAsync(
        std::string(Defines::PATH_UI), rscName,
        [this, owner](AssetOperation& operation) {
            // The entity is captured as a plain pointer, so owner is tested before any member is
            // touched.
            if (owner) OnCompleted(operation);
        },
        customData);
}

void UIEntity::OnCompleted(AssetOperation& operation) {
    engine::GameObject* object = operation.Create();
    if (!object) {
        MnDebug::LogError("[UIEntity] UI Created Error!! ResourcesName : " + rscName);
        return;
    }
    // The template keeps the screen position it was authored with.
    const engine::Vector3 authored = object->transform().localPosition();
    UIManager* manager = UIManager::Instance();
    Kel_Utils::AttachTo(manager->goRoot, object);
    // With a RectTransform the authored x and y become the anchored position and z is dropped; a
    // plain transform takes all three.
    if (auto* rect = object->GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({authored.x, authored.y});
    else
        object->transform().SetLocalPosition(authored);

    auto* screen = object->GetComponent<UIBase>();
    if (!screen) {
        MnDebug::LogError("[UIEntity] Error!! UIBase Component is not Found.  ResourcesName : " +
                          rscName);
        // A screen nobody can show or hide must not stay on the canvas.
        object->SetActive(false);
        object->GetScene().Destroy(object);
        return;
    }
    // Filled in only once a UIBase has been found, and before PushUIEntity, so the manager
    // receives an entity that already counts as loaded.
    uiBase = screen;
    object->SetActive(false);
    // Named after the switch-off, so the trace shows only real shows and hides.
    screen->SetScreenName(name);
    manager->PushUIEntity(this);
}

bool UIEntity::Loaded(const char* diagnostic) const {
    if (uiBase) return true;
    MnDebug::LogError(diagnostic);
    return false;
}

void UIEntity::Show(const UICustomData& customData) {
    if (!Loaded(kNotLoaded)) return;
    // Switched on before Show, because a screen such as UICommon does not do it in its own Show,
    // and its Hide ignores an object that is off.
    uiBase->gameObject()->SetActive(true);
    uiBase->Show(customData);
}

void UIEntity::Show(UIAction OnFunction) {
    if (!Loaded(kNotLoadedOther)) return;
    uiBase->gameObject()->SetActive(true);
    uiBase->Show(std::move(OnFunction));
}

void UIEntity::Show(const UICustomData& customData, UIAction OnFunction) {
    if (!Loaded(kNotLoadedOther)) return;
    uiBase->gameObject()->SetActive(true);
    uiBase->Show(customData, std::move(OnFunction));
}

void UIEntity::Hide() {
    if (!Loaded(kNotLoadedOther)) return;
    // The object is not switched off here. UICommon, for one, does that at the end of its closing
    // clip, so IsShow stays true until then.
    uiBase->Hide();
}

bool UIEntity::IsShow() const {
    return uiBase && uiBase->gameObject()->activeSelf();
}

engine::GameObject* UIEntity::gameObject() const {
    return uiBase ? uiBase->gameObject() : nullptr;
}
