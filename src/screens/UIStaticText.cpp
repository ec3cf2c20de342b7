/*
 * Fills a Text from the language table when it awakes and again whenever ChangeFont is called.
 * Registration and removal go through an existing FontManager, so a label also works without one.
 */
#include "screens/UIStaticText.h"

#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/render/PropertyReader.h"
#include "engine/ui/Text.h"
#include "flow/presentation/FontManager.h"
#include "framework/MnDebug.h"

void UIStaticText::Kel_OnAwake() {
    _text = GetComponent<engine::Text>();
    // _text is looked up before this, so the label can already answer a ChangeFont call once it is
    // registered.
    RegisterComponent();
    ChangeFont();
}

void UIStaticText::Kel_OnDestroy() {
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->RemoveFontComponent(this);
}

void UIStaticText::RegisterComponent() {
    // The font manager is made at start-up, before any screen; a label made without one (a
    // tool, a test) keeps the language it was shown in.
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->AddFontComponent(this);
}

void UIStaticText::ChangeFont() {
    if (!_text) {
        MnDebug::LogError("[UIStaticText] No Text to set. object : " + gameObject()->name());
        return;
    }
    // A languageIndex other than 0 wins over textId. The Text goes along with the lookup, and its
    // string changes only when one is found.
    const std::string* value = languageIndex ? TableManager::GetLanguage(languageIndex, _text)
                                             : TableManager::GetString(textId, _text);
    if (value) _text->text = *value;
}

bool UIStaticText::Configure(const nlohmann::json& properties, std::string* error) {
    engine::PropertyReader read(properties, "UIStaticText");
    read.Int("textId", textId);
    read.Int("languageIndex", languageIndex);
    if (read.ok() && textId <= 0 && languageIndex <= 0)
        read.Fail("needs \"textId\" or \"languageIndex\" above 0");
    return read.Finish(error);
}
