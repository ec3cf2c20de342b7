/*
 * Runs the popup that settles which of two disagreeing profiles stays in GameInfo::account. Show
 * leads to Initialize, which resets the state and fills both panels; Pick only marks a choice, and
 * OnButton_Confirm copies the chosen profile into selectedPlayerInfo. Hide then branches on that
 * copy: without it KeepDeviceProfile runs and the popup closes at once, with it
 * InstallChosenProfile starts three changes and the popup closes after the third report.
 * _isClosing blocks the buttons from Hide onwards, and _showCount lets late reports of an earlier
 * showing be told apart.
 */
#include "screens/UIAccount.h"

#include <string>
#include <utility>

#include "battle/CharacterManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/Trace.h"
#include "engine/render/Tween.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/FontManager.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "screens/MenuType.h"
#include "screens/UICoinLife.h"
#include "screens/UIManager.h"
#include "screens/UITitle.h"
#include "screens/UIUpgrade.h"
#include "services/FirebaseManager.h"
#include "services/Kel_GoogleManager.h"

namespace {

constexpr float kMarkTime = 0.1f;
// End scales of the two marks. Both start at 1, so the selected mark grows to 1.3 while the
// deleted mark shrinks to 0.7.
constexpr float kSelectedScale = 1.3f;
constexpr float kDeletedScale = 0.7f;
// The cannon, the background and the ball looks.
constexpr int kChangeCount = 3;

// The account keeps "null" or an empty text for "none".
bool IsNone(const std::string& text) {
    return text.empty() || text == "null";
}

// Null when there is no FirebaseManager or it has no Auth. Callers take that as "no backend":
// KeepDeviceProfile saves straight away and OnBackgroundLoadCompleted skips the link.
std::shared_ptr<Platform::Auth> BackendAuth() {
    FirebaseManager* firebase = FirebaseManager::ExistingInstance();
    return firebase ? firebase->GetAuth() : nullptr;
}

// Signs out and in anonymously again; the profile in force is saved once the new user is
// there. Until then a save stays on the device (no uid), and the next start would restore it.
void ContinueAsNewAnonymousUser(const std::shared_ptr<Platform::Auth>& auth) {
    // The handler ids exist only after each Add returns, yet the handlers need all three to remove
    // themselves. Sharing the struct lets the copies of drop see ids that are filled in later.
    struct Handlers {
        int signedIn = 0, canceled = 0, faulted = 0;
    };
    auto handlers = std::make_shared<Handlers>();
    // Held weakly because auth stores these handlers; a shared pointer inside them would keep auth
    // alive through itself. Whichever outcome comes first removes all three handlers, so one call
    // saves at most once.
    const auto drop = [weak = std::weak_ptr<Platform::Auth>(auth), handlers] {
        std::shared_ptr<Platform::Auth> alive = weak.lock();
        if (!alive) return;
        alive->OnStateChanged.Remove(handlers->signedIn);
        alive->OnSignInAnonymouslyCancel.Remove(handlers->canceled);
        alive->OnSignInAnonymouslyFault.Remove(handlers->faulted);
    };
    handlers->signedIn = auth->OnStateChanged.Add([drop](const Platform::AuthArgs& args) {
        // Returning before drop keeps the handlers in place for the sign-in that follows.
        if (!args.IsSigIn || !args.User) return;  // the sign-out's own notice
        drop();
        LocalDataStorage::SavePlayerData(args.User->UserId());
    });
    handlers->canceled =
        auth->OnSignInAnonymouslyCancel.Add([drop](const Platform::AuthNotice&) { drop(); });
    handlers->faulted =
        auth->OnSignInAnonymouslyFault.Add([drop](const sdk::backend::TaskError&) { drop(); });
    // Both calls come after the handlers are added, so an outcome reported during the call itself
    // is not missed.
    auth->SignOut();
    auth->SignInAnonymously();
}

// A number without a string gives an empty text, so callers can append to the result without
// checking for null.
std::string Text(int textNumber, engine::Text* text) {
    const std::string* found = TableManager::GetString(textNumber, text);
    return found ? *found : std::string();
}

// Stops a running tween first, since it would go on changing the scale set here. The scale is
// reset even when switching off, so an object left half-grown starts clean the next time.
void SetOn(engine::GameObject* object, bool on, float scale = 1.0f) {
    if (!object) return;
    engine::Tween::Stop(object);
    object->transform().SetLocalScale({scale, scale, 1.0f});
    object->SetActive(on);
}

// Switches the object on at the scale from, then tweens it to the scale to. It shrinks as well:
// the deleted mark goes from 1.0 to 0.7.
void Grow(engine::GameObject* object, float from, float to) {
    if (!object) return;
    SetOn(object, true, from);
    engine::Tween::Scale(object, {to, to, 1.0f}, kMarkTime);
}

}  // namespace

void UIAccount::Kel_OnAwake() {
    animAccount = GetComponent<AnimationCustom>();
    txtMessage1 = FindPart<engine::Text>("Panel/Text_Message1");
    txtMessage2 = FindPart<engine::Text>("Panel/Text_Message2");
    goConfirm = FindPart("Panel/Button_Confirm");
    animConfirm = FindPart<AnimationCustom>("Panel/Button_Confirm");
    // The table holds references, so the loop below fills data1 and data2 themselves. The panels
    // differ only in path and button name: "Panel/Data1/" and "Button_Data1Ok" join to
    // "Panel/Data1/Button_Data1Ok".
    const struct {
        DataPanel& panel;
        const char* path;
        const char* button;
    } panels[] = {{data1, "Panel/Data1/", "Button_Data1Ok"},
                  {data2, "Panel/Data2/", "Button_Data2Ok"}};
    for (const auto& p : panels) {
        const std::string at = p.path;
        p.panel.txtUser = FindPart<engine::Text>(at + "Text_User");
        p.panel.txtLevel = FindPart<engine::Text>(at + "Text_Level");
        p.panel.txtPlayTime = FindPart<engine::Text>(at + "Text_PlayTime");
        p.panel.txtUpgrade = FindPart<engine::Text>(at + "Text_Upgrade");
        p.panel.txtCannons = FindPart<engine::Text>(at + "Text_Cannons");
        p.panel.goSelected = FindPart(at + "Selected");
        p.panel.goDeleted = FindPart(at + "Deleted");
        p.panel.animOk = FindPart<AnimationCustom>(at + p.button);
    }
    BindButton("Panel/Data1/Button_Data1Ok", [this] { OnButton_Data1Ok(); });
    BindButton("Panel/Data2/Button_Data2Ok", [this] { OnButton_Data2Ok(); });
    BindButton("Panel/Button_Confirm", [this] { OnButton_Confirm(); });
    BindButton("Panel/Button_Cancel", [this] { OnButton_Cancel(); });
    RegisterComponent();
}

// Takes back what RegisterComponent handed out: FontManager was given a plain this, which must not
// stay there after destruction.
void UIAccount::Kel_OnDestroy() {
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->RemoveFontComponent(this);
}

void UIAccount::RegisterComponent() {
    if (FontManager* fonts = FontManager::ExistingInstance()) fonts->AddFontComponent(this);
}

// Clears the completion so that one left from an earlier showing can't run when this one closes.
void UIAccount::Show(const UICustomData&) {
    OnClosedCompleted = nullptr;
    Initialize();
}

void UIAccount::Show(UIAction OnFunction) {
    OnClosedCompleted = std::move(OnFunction);
    Initialize();
}

void UIAccount::Initialize() {
    // Raised before anything else, so reports still on their way from an earlier showing no longer
    // match and can't count towards this one.
    ++_showCount;
    _isClosing = false;
    loadCompletedCount = 0;
    PlayAnimation(animAccount, "UI_Popup_top_Open", {});
    playerSelectedNumber = 0;
    selectedPlayerInfo.reset();
    SetData1();
    SetData2();
    // Switching off through SetOn also ends a tween that was still running on the button or the
    // marks when the popup was last used.
    SetOn(goConfirm, false);
    for (DataPanel* panel : {&data1, &data2}) {
        SetOn(panel->goSelected, false);
        SetOn(panel->goDeleted, false);
    }
    SetMessage(txtMessage1, TextNo::AccountLinked);
    SetMessage(txtMessage2, TextNo::ChooseDataToKeep);
    // Reads the finished texts back from the components, so it must come after SetData1 and
    // SetData2.
    TracePanels();
}

void UIAccount::TracePanels() {
    // The two panels as the player reads them, for runs checked from their trace.
    const auto lines = [](const DataPanel& panel) {
        nlohmann::ordered_json texts = nlohmann::ordered_json::array();
        // A missing text adds an empty string instead of being skipped, which keeps five entries
        // in a fixed order for each panel.
        for (const engine::Text* text :
             {panel.txtUser, panel.txtLevel, panel.txtPlayTime, panel.txtUpgrade, panel.txtCannons})
            texts.push_back(text ? text->text : std::string());
        return texts;
    };
    engine::Trace::Emit("accountChoice", {{"device", lines(data1)}, {"account", lines(data2)}});
}

void UIAccount::SetData1() {
    const Account& account = GameInfo::account;
    // Shown only while the two profiles disagree; without the device's copy the one in force
    // is what the device has.
    const PlayerInfo& local =
        account.PlayerInfoInLocal ? *account.PlayerInfoInLocal : account.playerInfo;
    FillPanel(data1, local, Text(TextNo::Guest, data1.txtUser));
}

// Shows the profile in force under the Firebase address, or under account.email when that address
// is empty or "null". If the device's copy is missing, SetData1 falls back to the same profile and
// both panels show equal values.
void UIAccount::SetData2() {
    const Account& account = GameInfo::account;
    FillPanel(data2, account.playerInfo,
              IsNone(account.emailWithFirebase) ? account.email : account.emailWithFirebase);
}

// The user goes in as given; the other four lines are label, " : " and value, so a label "Level"
// with level 12 reads "Level : 12". Missing texts are skipped one by one.
void UIAccount::FillPanel(DataPanel& panel, const PlayerInfo& profile, const std::string& user) {
    if (panel.txtUser) panel.txtUser->text = user;
    const auto line = [](engine::Text* text, int label, const std::string& value) {
        if (text) text->text = Text(label, text) + " : " + value;
    };
    line(panel.txtLevel, TextNo::LevelLabel, std::to_string(profile.level));
    line(panel.txtPlayTime, TextNo::PlayTimeLabel,
         Kel_Utils::ExchangeNumberForTime(profile.accTime));
    line(panel.txtUpgrade, TextNo::UpgradesLabel, std::to_string(profile.upgradeInfo.GetSum()));
    line(panel.txtCannons, TextNo::CannonsLabel, std::to_string(profile.cannons.size()));
}

void UIAccount::SetMessage(engine::Text* text, int textNumber) {
    // Only the first message changes while the popup is open, so only its number is remembered for
    // ChangeFont.
    if (text == txtMessage1) _message1 = textNumber;
    if (text) text->text = Text(textNumber, text);
}

void UIAccount::ChangeFont() {
    // A hidden popup needs no update, because Initialize fills every text again on the next
    // showing.
    if (!gameObject()->activeSelf()) return;
    SetData1();
    SetData2();
    // Repeats the message last set, so a language change after a pick keeps the warning about the
    // deleted data. 0 means none was set yet.
    SetMessage(txtMessage1, _message1 ? _message1 : TextNo::AccountLinked);
    SetMessage(txtMessage2, TextNo::ChooseDataToKeep);
}

void UIAccount::OnButton_Data1Ok() {
    Pick(1);
}

void UIAccount::OnButton_Data2Ok() {
    Pick(2);
}

// Can be called again to change the pick, since each call sets the marks of both panels. After
// Pick(1), Pick(2) brings up Selected on data2 and Deleted on data1 and switches the opposite
// marks off. No profile is copied yet; that waits for OnButton_Confirm.
void UIAccount::Pick(int number) {
    if (_isClosing) return;
    DataPanel& chosen = number == 1 ? data1 : data2;
    DataPanel& other = number == 1 ? data2 : data1;
    PlayAnimation(chosen.animOk, "UI_Pause_press", {});
    playerSelectedNumber = number;
    Grow(chosen.goSelected, 1.0f, kSelectedScale);
    SetOn(other.goSelected, false);
    Grow(other.goDeleted, 1.0f, kDeletedScale);
    SetOn(chosen.goDeleted, false);
    Grow(goConfirm, 0.0f, 1.0f);
    SetMessage(txtMessage1, TextNo::OtherDataDeleted);
}

void UIAccount::OnButton_Cancel() {
    if (_isClosing) return;
    // Remembered before the reset below, because it decides between the two meanings of cancel:
    // take back the pick, or leave.
    const bool picked = playerSelectedNumber != 0;
    playerSelectedNumber = 0;
    // Must be empty before Hide, which reads an empty value as keeping the device's profile.
    selectedPlayerInfo.reset();
    SetMessage(txtMessage1, TextNo::AccountLinked);
    if (!picked) {
        Hide();
        return;
    }
    for (DataPanel* panel : {&data1, &data2}) {
        SetOn(panel->goSelected, false);
        SetOn(panel->goDeleted, false);
    }
    if (!goConfirm) return;
    // The button stays active while it shrinks, but a press then does nothing because
    // playerSelectedNumber is already 0. The Ref covers the button being destroyed before the
    // tween ends.
    engine::Tween::Scale(goConfirm, {0.0f, 0.0f, 1.0f}, kMarkTime,
                         [confirm = engine::Ref(goConfirm)] {
                             if (confirm) confirm->SetActive(false);
                         });
}

void UIAccount::OnButton_Confirm() {
    if (_isClosing || playerSelectedNumber == 0) return;
    PlayAnimation(animConfirm, "UI_Pause_press", {});
    const Account& account = GameInfo::account;
    // Picking the device without a device copy falls through to the profile in force, matching
    // what SetData1 showed. The value is copied, so it survives account.playerInfo being
    // overwritten later.
    if (playerSelectedNumber == 1 && account.PlayerInfoInLocal)
        selectedPlayerInfo = *account.PlayerInfoInLocal;
    else
        selectedPlayerInfo = account.playerInfo;
    Hide();
}

void UIAccount::Hide() {
    if (_isClosing || !gameObject()->activeSelf()) return;
    // Set before either branch. For an installed profile it also covers the wait for the three
    // changes, during which buttons and further Hide calls are ignored.
    _isClosing = true;
    if (!selectedPlayerInfo) {
        KeepDeviceProfile();
        Close();
        return;
    }
    InstallChosenProfile();
}

// Without a device copy, account.playerInfo stays as it is and is what gets saved.
void UIAccount::KeepDeviceProfile() {
    Account& account = GameInfo::account;
    if (account.PlayerInfoInLocal) {
        account.playerInfo = *account.PlayerInfoInLocal;
        account.playerInfo.upgradeInfo.LoadNumberGuard();
    }
    // The link's sign-in moved the session to the Google account's user, whose cloud profile
    // the player did not give up, and ended the session of the user the device had: neither
    // may take the device's profile. It goes on under a new anonymous user, as at a first start.
    account.email.clear();
    account.uidWithFirebase.clear();
    account.emailWithFirebase.clear();
    if (Kel_GoogleManager* google = Kel_GoogleManager::ExistingInstance()) google->LogOut();
    if (std::shared_ptr<Platform::Auth> auth = BackendAuth()) {
        // Cleared before the new sign-in so that the device's profile isn't tied to the previous
        // user. Saving is left to ContinueAsNewAnonymousUser, which does it under the new user's
        // id.
        account.uid.clear();
        ContinueAsNewAnonymousUser(auth);
    } else {
        // With no backend there is no sign-in to wait for, so the profile is saved at once under
        // the current uid.
        LocalDataStorage::SavePlayerData(account.uid);
    }
    // Settled: the chain must not ask again.
    account.PlayerInfoInLocal.reset();
    GameInfo::isDifferentAccount = false;
}

void UIAccount::InstallChosenProfile() {
    Account& account = GameInfo::account;
    // Read before the profile is replaced and SetBackgroundIndex runs; the ball change below needs
    // the old index as well as the new one.
    const int lastBackground = GameInfo::GetBackgroundIndex();
    account.playerInfo = *selectedPlayerInfo;
    account.playerInfo.upgradeInfo.LoadNumberGuard();
    // The linked user's id comes first, then that of the user Firebase has signed in. With
    // neither, the uid stays unchanged. This must be settled before SavePlayerData below uses it.
    if (!IsNone(account.uidWithFirebase)) {
        account.uid = account.uidWithFirebase;
    } else if (FirebaseManager* firebase = FirebaseManager::ExistingInstance()) {
        if (const sdk::backend::UserPtr user = firebase->GetFirebaseUser())
            account.uid = user->UserId();
    }

    // These screens are refreshed only now that account.playerInfo holds the chosen profile.
    UIManager* ui = UIManager::Instance();
    if (auto* upgrade = ui->Upgrade.GetComponent<UIUpgrade>()) upgrade->OnButton_Tap(0);
    if (auto* coinLife = ui->CoinLife.GetComponent<UICoinLife>()) {
        coinLife->RefreshForCoinWithLinkedAccount();
        coinLife->RefreshForExtraLife();
    }
    if (auto* title = ui->Title.GetComponent<UITitle>()) title->Refresh();
    ui->Menu.Show(UICustomData(MenuType::Lobby));

    // The profile's indices first: a change that completes at once already sees them.
    GameInfo::SetCharacterIndex(1);
    GameInfo::SetBackgroundIndex(BackGroundManager::kAccountLinkedBackground);
    LocalDataStorage::SavePlayerData(account.uid);
    // Captured by value: if the popup is shown again before a change finishes, _showCount has
    // moved on and the old report is dropped. The Ref covers the popup being destroyed meanwhile.
    const int shown = _showCount;
    const auto report = [self = engine::Ref<UIAccount>(this), shown] {
        if (self && shown == self->_showCount) self->OnBackgroundLoadCompleted();
    };
    // A part of the game that is not there (tools, tests) has nothing to change.
    if (CharacterManager* characters = CharacterManager::ExistingInstance())
        characters->ChangeToCannon(1, report);
    else
        report();
    if (BackGroundManager* backgrounds = BackGroundManager::ExistingInstance())
        backgrounds->ChangeToBackgroundForAccountLinked(report);
    else
        report();
    // An unset hook counts as done, like a missing manager above. Each of the three blocks must
    // lead to exactly one report, or the popup would never close or would close early; a further
    // change needs kChangeCount raised too.
    if (const auto& change = ScenePlayStateManager::Hooks().ChangeToBallResources)
        change(lastBackground, BackGroundManager::kAccountLinkedBackground, report);
    else
        report();
}

void UIAccount::OnBackgroundLoadCompleted() {
    // The first two reports return here and the third goes on, in whatever order they arrive. If
    // nothing had to be loaded, all three arrive while InstallChosenProfile is still running.
    if (++loadCompletedCount < kChangeCount) return;
    loadCompletedCount = 0;
    if (std::shared_ptr<Platform::Auth> auth = BackendAuth()) {
        // Captures nothing, because the result may arrive after the popup has closed; it goes to
        // Kel_GoogleManager instead.
        auth->LinkWithGoogle([](Platform::Auth::STATUS status) {
            Kel_GoogleManager::Instance()->OnAccountLinkedCompleted(status);
        });
    }
    // The disagreement counts as settled only here, once all the changes are done.
    GameInfo::account.PlayerInfoInLocal.reset();
    GameInfo::isDifferentAccount = false;
    selectedPlayerInfo.reset();
    playerSelectedNumber = 0;
    Close();
}

// Both outcomes end here: directly after KeepDeviceProfile, or after the third report for an
// installed profile.
void UIAccount::Close() {
    CloseWithClip(animAccount, "UI_Popup_top_close", _showCount, _isClosing, OnClosedCompleted);
}
