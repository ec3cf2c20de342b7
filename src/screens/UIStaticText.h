#pragma once
// A fixed label of a screen template: its Text shows text `textId` of the language table in
// the current language, with that language's look (font, line spacing). With `languageIndex`
// it shows that language's own name instead (the language list), in the current language's
// look. It registers with FontManager when it awakes, so FontManager::ChangeFonts() gives it
// the new language's text and font, and leaves the list when destroyed.
//
// Template JSON (on an object with a "Text"): {"type": "UIStaticText", "textId": 30}
// or {"type": "UIStaticText", "languageIndex": 23}
#include <nlohmann/json.hpp>
#include <string>

#include "flow/presentation/IFont.h"
#include "framework/MnExtention.h"

namespace engine {
class Text;
}

class UIStaticText : public MnExtention, public IFont {
public:
    int textId = 0;
    int languageIndex = 0;

    // Finds its Text, registers and shows its text.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    void RegisterComponent() override;
    // Sets the text from the table; a missing text or Text component is reported and leaves
    // the label as it is.
    void ChangeFont() override;

    bool Configure(const nlohmann::json& properties, std::string* error);

private:
    engine::Text* _text = nullptr;
};
