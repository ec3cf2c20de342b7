#pragma once
// The lobby's title: the logo, the best score and the level about to be played.
// Parts: "Text_Score" and "Text_Level" (Texts); the root plays "Main_Open" and "Main_Close".
// The level text follows the language: the title is a font user of FontManager.
#include "flow/presentation/IFont.h"
#include "screens/UIBase.h"

class UITitle : public UIBase, public IFont {
public:
    AnimationCustom* animTitle = nullptr;
    engine::Text* txtScore = nullptr;
    engine::Text* txtLevel = nullptr;

    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // Every form: the opening clip, the sound "title_rogo", both texts. Data and completions
    // are not used.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // The closing clip, then off.
    void Hide() override;
    // The best score as a plain integer, and the level text.
    void Refresh();

    // --- IFont ---
    void RegisterComponent() override;
    // The level text: the word for "Level" in the current language, a space, the level.
    void ChangeFont() override;

private:
    void Open();
    int _showCount = 0;
};
