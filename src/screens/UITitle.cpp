/*
 * Shows the account's best score and level, and plays the opening and closing clips. Show leads
 * through Open to Refresh, which writes the score and leaves the level text to ChangeFont, the
 * same method a language change uses.
 */
#include "screens/UITitle.h"

#include <string>

#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "flow/presentation/FontManager.h"
#include "framework/AnimationCustom.h"

void UITitle::Kel_OnAwake() {
    animTitle = GetComponent<AnimationCustom>();
    txtScore = FindPart<engine::Text>("Text_Score");
    txtLevel = FindPart<engine::Text>("Text_Level");
    // Comes after the lookups, so that txtLevel is set before the font manager can call
    // ChangeFont.
    RegisterComponent();
}

void UITitle::Kel_OnDestroy() {
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->RemoveFontComponent(this);
}

void UITitle::RegisterComponent() {
    // The font manager is made at start-up, before any screen; a title made without one (a
    // tool, a test) keeps the language it was shown in.
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->AddFontComponent(this);
}

void UITitle::Show(const UICustomData&) {
    Open();
}

void UITitle::Show(UIAction) {
    Open();
}

void UITitle::Show(const UICustomData&, UIAction) {
    Open();
}

void UITitle::Open() {
    ++_showCount;
    PlayAnimation(animTitle, "Main_Open", {});
    PlayOneShot("title_rogo");
    Refresh();
}

void UITitle::Refresh() {
    if (txtScore) txtScore->text = std::to_string(GameInfo::account.bestScore());
    ChangeFont();
}

void UITitle::ChangeFont() {
    if (!txtLevel) return;
    const std::string* word = TableManager::GetString(TextNo::LevelLabel, txtLevel);
    // A missing word still leaves the number: level 7 then reads as a space and 7.
    txtLevel->text =
        (word ? *word : std::string()) + " " + std::to_string(GameInfo::account.level());
}

void UITitle::Hide() {
    if (!gameObject()->activeSelf()) return;
    // Open raises the count, so the callback can tell whether the title was shown again after this
    // close began.
    const int shown = _showCount;
    PlayAnimation(animTitle, "Main_Close", [this, shown] {
        // Shown again while it closed: it stays.
        if (shown == _showCount) gameObject()->SetActive(false);
    });
}
