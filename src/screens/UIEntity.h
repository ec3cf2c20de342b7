#pragma once
// One screen of UIManager: the template it is made from ("Prefabs/UI/" + rscName) and, once
// loaded, its UIBase. Show and Hide go through here; before the screen has loaded they do
// nothing but report.
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "screens/UIBase.h"

class AssetOperation;

class UIEntity {
public:
    // The property of UIManager that holds this screen ("Top"); names it in the trace.
    std::string name;
    // The template's name under "Prefabs/UI".
    std::string rscName;
    // The loaded screen; empty until loaded.
    engine::Ref<UIBase> uiBase;

    UIEntity() = default;
    UIEntity(std::string propertyName, std::string resourceName)
        : name(std::move(propertyName)), rscName(std::move(resourceName)) {}
    UIEntity(const UIEntity&) = delete;
    UIEntity& operator=(const UIEntity&) = delete;

    // Asks the resource loader for the template; the screen is made in OnCompleted during a
    // later frame. A second call while loading or loaded is refused with a diagnostic.
    void LoadAsync(const UICustomData& customData = {});
    // Makes the screen from the loaded template under the interface root, switched off, and
    // hands it to UIManager.
    void OnCompleted(AssetOperation& operation);

    // Switch the screen on, then call the matching UIBase::Show.
    void Show(const UICustomData& customData);
    void Show(UIAction OnFunction);
    void Show(const UICustomData& customData, UIAction OnFunction);
    void Show() { Show(UICustomData{}); }
    // UIBase::Hide: the screen decides how it closes.
    void Hide();
    // Loaded and switched on.
    bool IsShow() const;
    bool IsLoaded() const { return static_cast<bool>(uiBase); }
    // The screen's object; null before loading.
    engine::GameObject* gameObject() const;
    // A component on the screen's object (how other screens reach a screen's own operations).
    template <class T>
    T* GetComponent() const {
        engine::GameObject* object = gameObject();
        return object ? object->GetComponent<T>() : nullptr;
    }

private:
    bool Loaded(const char* diagnostic) const;
    bool _requested = false;
};
