#pragma once
// The language picker of the options screen: one entry per language of the language table,
// each showing the language's own name, with a check mark on the chosen one and the title
// showing the chosen language's own name. Confirming puts the language in force, has every
// text re-labelled and saves the options; the back key closes it with the language unchanged.
// Parts: "Panel/Text_Title", "Panel/List/<code>" (one Button per language, named by its language
// code in decimal, each with a "Check"), "Panel/Button_Confirm" (with the press clip
// "UI_Pause_press"); the root plays "UI_Popup_top_Open" and "UI_Popup_top_close".
#include <map>

#include "screens/UIBase.h"

class UIOptionLanguage : public UIBase {
public:
    engine::Text* txtTitle = nullptr;
    AnimationCustom* animLanguage = nullptr;
    AnimationCustom* animConfirm = nullptr;
    // The check mark of each entry, by language code.
    std::map<int, engine::GameObject*> checks;
    // The language code chosen on the screen.
    int selectedLanguageindex = 0;

    void Kel_OnAwake() override;

    // Every form: joins the back-key stack, plays the opening clip and selects the language in
    // force. Data and completions are not used.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // The closing clip, then off; the language in force stays.
    void Hide() override;

    // Only that entry's check mark; the title becomes the language's own name.
    void OnButton_Language(int languageIndex);
    // Leaves the back-key stack, plays the press clip, then puts the chosen language in force,
    // re-labels every text through the font manager, saves the options and closes.
    void OnButton_Confirm();
    // Every check mark off.
    void ResetCheck();

private:
    bool _isClosing = false;
    int _showCount = 0;
};
