/*
 * Runs the options popup: two toggles that act at once, and buttons whose action waits for the end
 * of their press clip. Delayed work is guarded by _showCount, which tells a completion that the
 * popup has been shown again, and by _isClosing, which turns presses away once Hide has begun.
 * Toggles change OptionInfo in memory, and Hide saves it. The popup also installs the hooks
 * through which the games-service manager reaches the screens, so the results of linking and
 * signing in come back without holding on to this object.
 */
#include "screens/UIOption.h"

#include <algorithm>
#include <utility>

#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/OptionInfo.h"
#include "data/Settings.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/presentation/FontManager.h"
#include "flow/presentation/SoundManager.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/SafetyAreaController.h"
#include "screens/UICommon.h"
#include "screens/UIManager.h"
#include "services/FirebaseManager.h"
#include "services/Kel_GoogleManager.h"
#include "services/OpenURL.h"

namespace {

constexpr const char* kPressClip = "UI_Button";
// Canvas units kept free on each side of the grown panel.
constexpr float kSideMargin = 24.0f;

void ShowCommon(int textNumber) {
    UIManager::Instance()->Common.Show(UICustomData(textNumber));
}

void ShowLoading() {
    UIManager::Instance()->Loading.Show();
}

// The backend user, or null before the backend has started and signed in.
sdk::backend::UserPtr CurrentUser() {
    FirebaseManager* firebase = FirebaseManager::ExistingInstance();
    // Null has two causes, no manager or no signed-in user, and callers treat them alike by doing
    // nothing.
    return firebase ? firebase->GetFirebaseUser() : nullptr;
}

void LinkWithGoogle() {
    FirebaseManager* firebase = FirebaseManager::ExistingInstance();
    std::shared_ptr<Platform::Auth> auth = firebase ? firebase->GetAuth() : nullptr;
    if (!auth) {
        MnDebug::LogError("[UIOption] No backend to link with.");
        return;
    }
    // The callback captures nothing, so it does not matter whether the options popup still exists
    // when the answer arrives. The games-service manager takes the link from there.
    auth->LinkWithGoogle([](Platform::Auth::STATUS status) {
        Kel_GoogleManager::Instance()->OnAccountLinkedCompleted(status);
    });
}

// The network check of the online buttons: popup 138 when there is none.
bool Connected() {
    if (Kel_Utils::IsNetworkConnected()) return true;
    ShowCommon(TextNo::NoNetwork);
    return false;
}

}  // namespace

void UIOption::Kel_OnAwake() {
    animOption = GetComponent<AnimationCustom>();
    goSoundOff = FindPart("Panel/Button_Sound/Off");
    goVibrationOff = FindPart("Panel/Button_Vibration/Off");
    txtAccount = FindPart<engine::Text>("Panel/Text_Account");
    // Each row ties a button's path to the member that receives its clip player and to its click
    // handler, so a new button needs one row here besides its member and handler.
    const struct {
        const char* path;
        AnimationCustom** anim;
        void (UIOption::*onClick)();
    } buttons[] = {
        {"Panel/Button_Sound", &animSound, &UIOption::OnButton_Sound},
        {"Panel/Button_Vibration", &animVibration, &UIOption::OnButton_Vibration},
        {"Panel/Button_Language", &animLanguage, &UIOption::OnButton_Language},
        {"Panel/Button_Account", &animAccount, &UIOption::OnButton_AccountLinked},
        {"Panel/Button_Leaderboard", &animLeaderboard, &UIOption::OnButton_ShowLeaderboard},
        {"Panel/Button_Achievement", &animAchievement, &UIOption::OnButton_ShowAhcievement},
        {"Panel/Button_RateUs", &animRateUs, &UIOption::OnButton_RateUs},
        {"Panel/Button_Help", &animHelp, &UIOption::OnButton_Help},
        {"Panel/Button_Confirm", &animConfirm, &UIOption::OnButton_Confirm},
    };
    for (const auto& button : buttons) {
        *button.anim = FindPart<AnimationCustom>(button.path);
        // The handler is copied into the closure because the table is a local and is gone by the
        // time a button is pressed.
        BindButton(button.path, [this, onClick = button.onClick] { (this->*onClick)(); });
    }
    RegisterComponent();
    InstallGoogleHooks();
}

void UIOption::Kel_OnDestroy() {
    // The font manager was given this object's pointer, so the object has to be withdrawn before
    // it goes. Only an existing manager is asked; there is nothing to withdraw from otherwise.
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->RemoveFontComponent(this);
}

void UIOption::RegisterComponent() {
    // Made without a font manager (a tool, a test), the screen keeps the language it shows.
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->AddFontComponent(this);
}

void UIOption::InstallGoogleHooks() {
    // Every hook goes through the manager's entities, so it stays valid whichever screen
    // objects exist when the games service answers.
    Kel_GoogleManager::Hooks hooks;
    hooks.ShowCommonPopup = [](int textNumber) { ShowCommon(textNumber); };
    hooks.ShowGameCenterPopup = [](int textNumber) {
        UIEntity& common = UIManager::Instance()->Common;
        // Nothing is shown before the screen has loaded. Once it has, a screen without the
        // UICommon component falls back to the plain popup with the same text.
        if (!common.IsLoaded()) return;
        if (auto* popup = common.GetComponent<UICommon>())
            popup->ShowGooglePopup(textNumber);
        else
            common.Show(UICustomData(textNumber));
    };
    hooks.HideLoading = [] {
        UIEntity& loading = UIManager::Instance()->Loading;
        if (loading.IsShow()) loading.Hide();
    };
    hooks.RefreshOptions = [] {
        UIEntity& option = UIManager::Instance()->Option;
        // A popup that is not shown needs no update here, because Show refreshes it anyway.
        if (auto* screen = option.GetComponent<UIOption>(); screen && option.IsShow())
            screen->Refresh();
    };
    hooks.RunEventPopupFromBgAchievement = [] {
        // Not a lone search: once no background is due, the chain goes on through the later steps.
        UIManager::Instance()->SearchingForEventPopupOpen(EventPopupType::BgAchievement, false);
    };
    hooks.ShowAccountChoice = [] {
        // The link put the loading screen up; it covers the screens and would take the
        // player's touches on the choice.
        UIManager* ui = UIManager::Instance();
        if (ui->Loading.IsShow()) ui->Loading.Hide();
        ui->Account.Show();
    };
    Kel_GoogleManager::SetHooks(std::move(hooks));
}

// Custom data is ignored; the overloads taking it lead to the one that does the work.
void UIOption::Show(const UICustomData&) {
    Show(UIAction{});
}

void UIOption::Show(const UICustomData&, UIAction OnFunction) {
    Show(std::move(OnFunction));
}

void UIOption::Show(UIAction) {
    // The new count outdates completions left from the previous showing. A closing clip outdated
    // this way returns before it clears _isClosing, so the flag has to be cleared here or the
    // buttons would stay dead.
    ++_showCount;
    _isClosing = false;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    const bool notched = KelSafety::SafetyAreaController::Instance()->IsDeviceHaveNotchArea();
    float scale = notched ? Kel_Utils::UIScalarForNotch(this) : Kel_Utils::UIScalar(this);
    // The scalars grow with the screen's height, but the canvas is always as wide: on a tall
    // screen without a notch the grown panel would be cut off at both sides.
    engine::Canvas::UpdateAllLayouts();
    auto* root = GetComponent<engine::RectTransform>();
    auto* panel = FindPart<engine::RectTransform>("Panel");
    // A root 1080 wide and a panel 900 wide allow at most (1080 - 48) / 900, about 1.147, so a
    // scalar of 1.3 is cut to that while 1.1 stays. The width test also prevents a division by
    // zero before the panel has a size.
    if (root && panel && panel->rect().width > 0)
        scale = std::min(scale, (root->rect().width - 2 * kSideMargin) / panel->rect().width);
    gameObject()->transform().SetLocalScale({scale, scale, 1.0f});
    PlayAnimation(animOption, "UI_Cannon_Open", {});
    Refresh();
}

void UIOption::Refresh() {
    if (goSoundOff) goSoundOff->SetActive(OptionInfo::Sound != 0);
    if (goVibrationOff) goVibrationOff->SetActive(OptionInfo::Vibration != 0);
    ChangeFont();
}

void UIOption::ChangeFont() {
    if (!txtAccount) return;
    if (GameInfo::IsAccountLinked()) {
        // An id or an address: the current language's look, but no words to look up.
        TableManager::GetString(TextNo::Guest, txtAccount);
        txtAccount->text = GameInfo::GetUserId();
        return;
    }
    // GetString is given the label as well as the number, and the words are assigned separately.
    // Without an entry for the number the label is emptied, so no earlier user id stays visible.
    const std::string* guest = TableManager::GetString(TextNo::Guest, txtAccount);
    txtAccount->text = guest ? *guest : std::string();
}

void UIOption::AfterPress(AnimationCustom* button, UIAction action) {
    const int shown = _showCount;
    PlayAnimation(button, kPressClip, [this, shown, action = std::move(action)] {
        // Drops the action when the popup is closing or has been shown again since the press.
        // Pressing the language button and closing before its clip ends therefore opens nothing.
        if (shown != _showCount || _isClosing) return;
        action();
    });
}

void UIOption::OnButton_Sound() {
    if (_isClosing) return;
    PlayAnimation(animSound, kPressClip, {});
    // Any value other than 0 turns to 0, and 0 turns to 1. The change comes before the sound
    // manager's refresh so that the manager can pick up the new value.
    OptionInfo::Sound = OptionInfo::Sound == 0 ? 1 : 0;
    if (SoundManager* sound = SoundManager::ExistingInstance()) sound->Refresh();
    Refresh();
}

void UIOption::OnButton_Vibration() {
    if (_isClosing) return;
    PlayAnimation(animVibration, kPressClip, {});
    OptionInfo::Vibration = OptionInfo::Vibration == 0 ? 1 : 0;
    Refresh();
}

void UIOption::OnButton_Language() {
    if (_isClosing) return;
    AfterPress(animLanguage, [] { UIManager::Instance()->Language.Show(); });
}

void UIOption::OnButton_AccountLinked() {
    if (_isClosing) return;
    AfterPress(animAccount, [] {
        // The checks run from the outside in: network first, then a backend user, then the kind of
        // user. A failed network check has already told the player, so returning is enough.
        if (!Connected()) return;
        const sdk::backend::UserPtr user = CurrentUser();
        if (!user) return;
        // An anonymous user has to be linked first. A linked one may still be signed out of the
        // games service and is then signed in; only when both are in place does the popup say the
        // account is linked.
        if (user->IsAnonymous()) {
            ShowLoading();
            LinkWithGoogle();
            return;
        }
        Kel_GoogleManager* google = Kel_GoogleManager::Instance();
        if (!google->IsLogIn())
            google->Login(false, false);
        else
            ShowCommon(TextNo::AccountLinked);
    });
}

void UIOption::OnButton_ShowLeaderboard() {
    if (_isClosing) return;
    AfterPress(animLeaderboard, [this] { ShowGamesScreen(true); });
}

void UIOption::OnButton_ShowAhcievement() {
    if (_isClosing) return;
    AfterPress(animAchievement, [this] { ShowGamesScreen(false); });
}

void UIOption::ShowGamesScreen(bool leaderboard) {
    if (!Connected()) return;
    const sdk::backend::UserPtr user = CurrentUser();
    if (!user) return;
    // The sign-in that follows a link, or the one started here, opens the screen once it has
    // succeeded.
    bool& showAfterSignIn = leaderboard ? GameInfo::isShowLeaderboard : GameInfo::isShowAchievement;
    if (user->IsAnonymous()) {
        // Set before the link starts, so that the flag is in place however soon the answer comes.
        showAfterSignIn = true;
        ShowLoading();
        LinkWithGoogle();
        return;
    }
    Kel_GoogleManager* google = Kel_GoogleManager::Instance();
    // Already signed in, the screen opens directly and the flag stays untouched, as no later
    // sign-in has to open it.
    if (google->IsLogIn()) {
        if (leaderboard)
            google->ShowLeaderboard();
        else
            google->ShowAchievement();
        return;
    }
    ShowLoading();
    showAfterSignIn = true;
    google->Login(false, false);
}

void UIOption::OnButton_RateUs() {
    if (_isClosing) return;
    AfterPress(animRateUs, [] { Platform::OpenStorePage(); });
}

void UIOption::OnButton_Help() {
    if (_isClosing) return;
    AfterPress(animHelp, [] {
        Platform::OpenURL(Platform::AddQuery(Settings::Current().supportUrl, "id",
                                             Platform::GetPackageIdentifier()));
    });
}

void UIOption::OnButton_Confirm() {
    if (_isClosing) return;
    // The popup leaves the back-key stack at once, though it stays visible for two more clips. A
    // back key during them acts on what lies below instead of closing this popup again.
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    const int shown = _showCount;
    // _isClosing is set only when Hide runs, so the button can be pressed again during this clip.
    // A further Hide then has no effect because of its own guard.
    PlayAnimation(animConfirm, "UI_Pause_press", [this, shown] {
        if (shown == _showCount) Hide();
    });
}

void UIOption::Hide() {
    // The closing clip leaves the object switched on, so the active test alone would let a second
    // call restart the clip and save again.
    if (_isClosing || !gameObject()->activeSelf()) return;
    _isClosing = true;
    // Saved before the clip, not in its completion, which is skipped when the popup is shown again
    // in the meantime.
    LocalDataStorage::SaveOptionData();
    const int shown = _showCount;
    PlayAnimation(animOption, "UI_Cannon_Close", [this, shown] {
        // An outdated completion must leave everything alone, since scale, flag and active state
        // now belong to the newer showing.
        if (shown != _showCount) return;
        _isClosing = false;
        gameObject()->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
        gameObject()->SetActive(false);
    });
}
