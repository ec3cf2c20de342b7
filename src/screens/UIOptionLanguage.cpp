/*
 * Holds a language choice on the popup until it is confirmed. Waking builds the map from language
 * code to check mark out of the list's child names. Showing selects the language in force, and a
 * press on an entry moves only the selection. Confirm writes the selection to the options once its
 * press clip has ended, while Hide closes without writing it. Both ways of closing set a flag that
 * makes presses do nothing, and a show count tells a finished clip whether the popup was shown
 * again meanwhile.
 */
#include "screens/UIOptionLanguage.h"

#include <charconv>
#include <string>
#include <utility>

#include "data/LocalDataStorage.h"
#include "data/OptionInfo.h"
#include "data/TableManager.h"
#include "data/tables/TblLanguage.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "flow/presentation/FontManager.h"
#include "framework/AnimationCustom.h"
#include "framework/MnDebug.h"
#include "screens/UIManager.h"

namespace {

// The language code an entry is named by; 0 for a name that is not a number.
int CodeOf(const std::string& name) {
    int code = 0;
    // The whole name must be the number: "10" gives 10, while "10a" stops before its end and gives
    // 0, as does a value too large for int.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), code);
    return error == std::errc() && end == name.data() + name.size() ? code : 0;
}

}  // namespace

void UIOptionLanguage::Kel_OnAwake() {
    txtTitle = FindPart<engine::Text>("Panel/Text_Title");
    animLanguage = GetComponent<AnimationCustom>();
    animConfirm = FindPart<AnimationCustom>("Panel/Button_Confirm");
    BindButton("Panel/Button_Confirm", [this] { OnButton_Confirm(); });
    engine::GameObject* list = FindPart("Panel/List");
    if (!list) return;
    for (engine::GameObject* entry : list->children()) {
        const int code = CodeOf(entry->name());
        if (code == 0) {
            MnDebug::LogError(
                Tag() + " A language entry is not named by its code. name : " + entry->name());
            continue;
        }
        // The code is entered even when no "Check" is found, so the language stays selectable;
        // code that uses the map tests the pointer.
        checks[code] = FindPart("Panel/List/" + entry->name() + "/Check");
        BindButton("Panel/List/" + entry->name(), [this, code] { OnButton_Language(code); });
    }
}

void UIOptionLanguage::Show(const UICustomData&) {
    Show(UIAction{});
}

void UIOptionLanguage::Show(const UICustomData&, UIAction OnFunction) {
    Show(std::move(OnFunction));
}

void UIOptionLanguage::Show(UIAction) {
    // Clips of an earlier showing compare against this. A close begun at count 1 finds 2 and does
    // not switch the reopened popup off.
    ++_showCount;
    _isClosing = false;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayAnimation(animLanguage, "UI_Popup_top_Open", {});
    // A language the list has no entry for shows as English, which is what its texts use.
    const int current = OptionInfo::Language;
    OnButton_Language(checks.count(current) ? current : TblLanguage::kEnglish);
}

void UIOptionLanguage::ResetCheck() {
    for (auto& [code, check] : checks)
        if (check) check->SetActive(false);
}

void UIOptionLanguage::OnButton_Language(int languageIndex) {
    if (_isClosing) return;
    // The marks are cleared before the lookup, so an unknown code leaves them all off and the
    // earlier selection in place.
    ResetCheck();
    const auto entry = checks.find(languageIndex);
    if (entry == checks.end()) {
        MnDebug::LogError(Tag() +
                          " No entry for the language. code : " + std::to_string(languageIndex));
        return;
    }
    if (entry->second) entry->second->SetActive(true);
    if (txtTitle) {
        const std::string* name = TableManager::GetLanguage(languageIndex, txtTitle);
        txtTitle->text = name ? *name : std::string();
    }
    selectedLanguageindex = languageIndex;
}

void UIOptionLanguage::OnButton_Confirm() {
    if (_isClosing) return;
    // Set before the press clip, so a second press, another entry or Hide does nothing until the
    // closing clip has ended.
    _isClosing = true;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    const int shown = _showCount;
    PlayAnimation(animConfirm, "UI_Pause_press", [this, shown] {
        if (shown != _showCount) return;
        // 0 means no entry was ever selected, and the language then stays. The new one is set
        // first so that ChangeFonts and SaveOptionData run with it in place.
        if (selectedLanguageindex != 0) OptionInfo::Language = selectedLanguageindex;
        if (FontManager* fonts = FontManager::ExistingInstance()) fonts->ChangeFonts();
        LocalDataStorage::SaveOptionData();
        PlayAnimation(animLanguage, "UI_Popup_top_close", [this, shown] {
            if (shown != _showCount) return;
            _isClosing = false;
            gameObject()->SetActive(false);
        });
    });
}

void UIOptionLanguage::Hide() {
    if (_isClosing || !gameObject()->activeSelf()) return;
    _isClosing = true;
    const int shown = _showCount;
    PlayAnimation(animLanguage, "UI_Popup_top_close", [this, shown] {
        if (shown != _showCount) return;
        _isClosing = false;
        gameObject()->SetActive(false);
    });
}
