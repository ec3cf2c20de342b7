#include "screens/UIStaticText.h"

#include <vector>

#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/render/PropertyReader.h"
#include "engine/ui/Text.h"
#include "framework/MnDebug.h"

namespace {
std::vector<engine::Ref<UIStaticText>>& Labels() {
    static std::vector<engine::Ref<UIStaticText>> labels;
    return labels;
}
}  // namespace

void UIStaticText::Kel_OnAwake() {
    _text = GetComponent<engine::Text>();
    std::erase_if(Labels(), [](const engine::Ref<UIStaticText>& r) { return !r; });
    Labels().emplace_back(this);
    ChangeFont();
}

void UIStaticText::ChangeFont() {
    if (!_text) {
        MnDebug::LogError("[UIStaticText] No Text to set. object : " + gameObject()->name());
        return;
    }
    const std::string* value = languageIndex ? TableManager::GetLanguage(languageIndex, _text)
                                             : TableManager::GetString(textId, _text);
    if (value) _text->text = *value;
}

void UIStaticText::ChangeFonts() {
    std::erase_if(Labels(), [](const engine::Ref<UIStaticText>& r) { return !r; });
    // A copy: a label may be made or destroyed while the texts change.
    const std::vector<engine::Ref<UIStaticText>> labels = Labels();
    for (const auto& label : labels)
        if (label) label->ChangeFont();
}

bool UIStaticText::Configure(const nlohmann::json& properties, std::string* error) {
    engine::PropertyReader read(properties, "UIStaticText");
    read.Int("textId", textId);
    read.Int("languageIndex", languageIndex);
    if (read.ok() && textId <= 0 && languageIndex <= 0)
        read.Fail("needs \"textId\" or \"languageIndex\" above 0");
    return read.Finish(error);
}
