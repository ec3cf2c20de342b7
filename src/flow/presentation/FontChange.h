#pragma once
// On a static text of a template: the text shows language-table text `number` in the current
// language, with that language's font and spacing, and follows language changes
// (FontManager::ChangeFonts).
//
// Template JSON: {"type": "FontChange", "number": 16} on an object that has a Text.
#include "engine/Object.h"
#include "flow/presentation/IFont.h"
#include "framework/MnExtention.h"

namespace engine {
class Text;
}

class FontChange : public MnExtention, public IFont {
public:
    int number = 0;
    engine::Text* _txtStringComponent = nullptr;

    // Finds its text and registers with FontManager.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    void RegisterComponent() override;
    // A missing text component or text number is reported and leaves the text as it is.
    void ChangeFont() override;

    static void RegisterTemplateType();
};
