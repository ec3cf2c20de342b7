/*
 * Writes a language-table text into a Text component whenever FontManager asks for it. Waking
 * finds the Text and joins the manager's list, ChangeFont looks up number, and destruction leaves
 * the list. Joining writes nothing by itself: the words stay as they are until ChangeFont is
 * called.
 */
#include "flow/presentation/FontChange.h"

#include <string>

#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/PropertyReader.h"
#include "engine/ui/Text.h"
#include "flow/presentation/FontManager.h"
#include "framework/MnDebug.h"

void FontChange::Kel_OnAwake() {
    _txtStringComponent = GetComponent<engine::Text>();
    RegisterComponent();
}

void FontChange::Kel_OnDestroy() {
    // The manager holds a raw pointer to this object, so it has to be taken off the list before
    // the object goes. The manager may be gone first, hence the null check.
    if (FontManager* manager = FontManager::ExistingInstance()) manager->RemoveFontComponent(this);
}

void FontChange::RegisterComponent() {
    FontManager::Instance()->AddFontComponent(this);
}

void FontChange::ChangeFont() {
    if (!_txtStringComponent) {
        MnDebug::LogError("[FontChange] Can't find a Text component. object : " +
                          gameObject()->name());
        return;
    }
    const std::string* text = TableManager::GetString(number, _txtStringComponent);
    if (!text) {
        MnDebug::LogError("[FontChange] Can't find a text. number : " + std::to_string(number) +
                          ", object : " + gameObject()->name());
        return;
    }
    _txtStringComponent->text = *text;
}

void FontChange::RegisterTemplateType() {
    engine::ComponentRegistry::Register(
        "FontChange",
        [](engine::GameObject& owner, const nlohmann::json& properties,
           std::string* error) -> engine::Component* {
            auto* change = owner.AddComponent<FontChange>();
            engine::PropertyReader read(properties, "FontChange");
            read.Int("number", change->number);
            return read.Finish(error) ? change : nullptr;
        });
}
