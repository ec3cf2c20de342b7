#pragma once
// A fixed label of a screen template: its Text shows text `textId` of the language table in
// the current language, with that language's look (font, line spacing). With `languageIndex`
// it shows that language's own name instead (the language list). ChangeFont applies it again,
// and ChangeFonts does so for every label, after the language changes.
//
// Template JSON (on an object with a "Text"): {"type": "UIStaticText", "textId": 30}
// or {"type": "UIStaticText", "languageIndex": 23}
#include <nlohmann/json.hpp>
#include <string>

#include "framework/MnExtention.h"

namespace engine {
class Text;
}

class UIStaticText : public MnExtention {
public:
    int textId = 0;
    int languageIndex = 0;

    void Kel_OnAwake() override;
    // Sets the text from the table; a missing text or Text component is reported and leaves
    // the label as it is.
    void ChangeFont();
    // ChangeFont on every label that exists, in creation order.
    static void ChangeFonts();

    bool Configure(const nlohmann::json& properties, std::string* error);

private:
    engine::Text* _text = nullptr;
};
