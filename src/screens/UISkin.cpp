/*
 * Runs the background picker, from loading its previews to applying a choice. An opening goes
 * through Open, which builds the carousel once the previews have loaded, and Present, which fills
 * in the current state; a choice goes through OnButton_Select, OnChangeCompleted and PressAndClose
 * to Hide and FinishHide. Background indexes count from 1 and carousel positions from 0, so Build,
 * Present and RefreshCards shift by one between them. Clips and loads carry the _showCount they
 * started under, so a late one does not disturb a newer opening.
 */
#include "screens/UISkin.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BattleInfo.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/ScenePlayStateManager.h"
#include "flow/presentation/BackGroundManager.h"
#include "flow/presentation/MainCamera.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/SafetyAreaController.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"
#include "screens/UISkinInfo.h"
#include "screens/UISkinScrolling.h"
#include "screens/UIStaticText.h"

void UISkin::Kel_OnAwake() {
    m_scrolling = FindPart<UISkinScrolling>("Panel/Scroll View");
    if (m_scrolling) m_scrolling->uiSkin = this;
    txtNumber = FindPart<engine::Text>("Panel/Count/Text_Number");
    // The same path is looked up several times because the button, its image and its press clip
    // sit on one object.
    btnOK = FindPart<engine::Button>("Panel/Button_OK");
    okText = FindPart<UIStaticText>("Panel/Button_OK/Text");
    imgOk = FindPart<engine::Image>("Panel/Button_OK");
    btnInfo = FindPart<engine::Button>("Panel/Button_Info");
    imgInfo = FindPart<engine::Image>("Panel/Button_Info");
    btnCenterInfo = FindPart<engine::Button>("Panel/Scroll View/Button_CenterInfo");
    imgCheck = FindPart("Panel/Button_Random/Check");
    animSkin = GetComponent<AnimationCustom>();
    animOk = FindPart<AnimationCustom>("Panel/Button_OK");
    animInfo = FindPart<AnimationCustom>("Panel/Button_Info");
    if (btnOK) btnOK->onClick.push_back([this] { OnButton_Select(); });
    if (btnInfo) btnInfo->onClick.push_back([this] { OnButton_Info(); });
    if (btnCenterInfo) btnCenterInfo->onClick.push_back([this] { OnButton_Info(); });
    BindButton("Panel/Button_Random", [this] { OnButton_RandomUse(); });

    // The hooks are kept outside this object, so they hold a Ref and return null or do nothing if
    // the screen is gone when they are called.
    engine::Ref<UISkin> self(this);
    UISkinInfo::Hooks hooks;
    hooks.GetCarouselCard = [self](int backgroundIndex) -> engine::GameObject* {
        return self && self->m_scrolling ? self->m_scrolling->GetCard(backgroundIndex) : nullptr;
    };
    hooks.SetCenterInfoUsable = [self] {
        if (!self) return;
        // The flag is cleared first, because SetCenterInfoUsable keeps the tap area unusable while
        // it is set.
        self->_isInfoOpened = false;
        self->SetCenterInfoUsable(true);
    };
    UISkinInfo::SetHooks(std::move(hooks));
}

void UISkin::Kel_OnDestroy() {
    // The goal card must not reach a carousel that is gone.
    UISkinInfo::SetHooks({});
}

// --- Opening ---

void UISkin::Show(const UICustomData&) {
    Open();
}

void UISkin::Show(UIAction) {
    Open();
}

void UISkin::Show(const UICustomData&, UIAction) {
    Open();
}

// Raising _showCount makes the callbacks of an earlier opening stale. The flags are cleared before
// Present, since a leftover isSelected would make ButtonActive return without doing anything.
void UISkin::Open() {
    ++_showCount;
    _isHiding = false;
    _isInfoOpened = false;
    isSelected = false;
    UIManager* ui = UIManager::Instance();
    ui->Loading.Show();
    if (m_scrolling && m_scrolling->isInitialized) {
        ui->Loading.Hide();
        Present();
        return;
    }
    engine::Ref<UISkin> self(this);
    const int shown = _showCount;
    BackGroundManager::Instance()->LoadUIBackgroundAsync([self, shown] {
        if (!self) return;
        // Two openings during one load both end up here; this check keeps the second from building
        // the carousel again.
        if (!self->m_scrolling || !self->m_scrolling->isInitialized) self->Build();
        // The overlay comes down before the check below, so a screen closed while it was loading
        // does not leave it standing.
        UIManager::Instance()->Loading.Hide();
        if (shown == self->_showCount && !self->_isHiding && self->gameObject()->activeSelf())
            self->Present();
    });
}

// Makes one card per table row by asking for backgrounds 1 to the row count: with 3 rows it asks
// for 1, 2 and 3. RefreshCards relies on this order when it takes position i as background i + 1,
// so the table's indexes must run from 1 without gaps.
void UISkin::Build() {
    if (!m_scrolling) return;
    BackGroundManager* backgrounds = BackGroundManager::Instance();
    const std::size_t rows = TableManager::GetAllTblBackGround().size();
    std::vector<engine::GameObject*> cards;
    cards.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i)
        cards.push_back(backgrounds->GetUIBackground(static_cast<int>(i) + 1));
    m_scrolling->Build(cards);
    RefreshCards();
}

void UISkin::Present() {
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    const bool notched = KelSafety::SafetyAreaController::Instance()->IsDeviceHaveNotchArea();
    const float scale = notched ? Kel_Utils::UIScalarForNotch() : Kel_Utils::UIScalar();
    // Lasts for one showing; FinishHide sets the scale back to 1.
    gameObject()->transform().SetLocalScale({scale, scale, 1.0f});
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToShop();
    PlayAnimation(animSkin, "UI_Cannon_Open", {});

    if (txtNumber)
        txtNumber->text = std::to_string(OwnedCount()) + "/" +
                          std::to_string(TableManager::GetAllTblBackGround().size());
    SetActive(imgCheck, LocalDataStorage::BackgroundRandomUse() == 0);

    const int selected = GameInfo::GetBackgroundIndex();
    // CenterAt takes a position, so background 4 is asked for as 3.
    if (m_scrolling) m_scrolling->CenterAt(selected - 1);
    RefreshCards();
    // The carousel confirms this at its next step; until then the buttons already fit.
    SetSkinIndex(selected);
    // Looks up ownership for the focused index, so SetSkinIndex has to come before it.
    ButtonActive(true);
    SetCenterInfoUsable(true);
    if (m_scrolling) m_scrolling->isStartScroll = true;
}

// Reads the account's current lists, so it can be repeated after Build. The new marks are read at
// the same positions as the cards, so newMark must be at least as long as instPans.
void UISkin::RefreshCards() {
    if (!m_scrolling) return;
    const std::vector<int>& seen = GameInfo::account.playerInfo.selectedSkins;
    for (std::size_t i = 0; i < m_scrolling->instPans.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const bool owned = IsOwned(index);
        if (engine::GameObject* card = m_scrolling->instPans[i].Get()) {
            SetActive(card->Find("Normal"), owned);
            SetActive(card->Find("Gray"), !owned);
        }
        // Also on every opening: a background earned or chosen since the carousel was built
        // must show its mark as it is now.
        SetActive(m_scrolling->newMark[i].Get(),
                  std::find(seen.begin(), seen.end(), index) == seen.end());
    }
}

// --- Buttons ---

void UISkin::SetSkinIndex(int i) {
    currentFocusingSkinIndex = i;
}

void UISkin::ButtonActive(bool active) {
    if (isSelected) return;
    if (active) {
        const bool owned = IsOwned(currentFocusingSkinIndex);
        if (okText) {
            const int label = owned ? kTextSelect : kTextLocked;
            // A label that already fits is left alone, so ChangeFont runs only when the text id
            // changes.
            if (okText->textId != label) {
                okText->textId = label;
                okText->ChangeFont();
            }
        }
        if (imgOk) imgOk->color = Kel_Utils::HexToRGBColor(owned ? kOwnedColor : kLockedColor);
        if (imgInfo) imgInfo->color = Kel_Utils::HexToRGBColor(kInfoColor);
    } else {
        if (imgOk) imgOk->color = Kel_Utils::HexToRGBColor(kInactiveColor);
        if (imgInfo) imgInfo->color = Kel_Utils::HexToRGBColor(kInactiveColor);
    }
    if (btnOK) btnOK->interactable = active;
    // An open goal card overrides the argument: a call with true during that time still leaves the
    // info button unusable.
    if (btnInfo) btnInfo->interactable = active && !_isInfoOpened;
}

void UISkin::SetCenterInfoUsable(bool usable) {
    if (btnCenterInfo) btnCenterInfo->interactable = usable && !_isInfoOpened;
}

void UISkin::OnButton_Info() {
    if (isSelected || _isHiding || _isInfoOpened || !gameObject()->activeSelf()) return;
    // Both stay unusable until the goal card has closed (its hook frees them).
    _isInfoOpened = true;
    if (btnInfo) btnInfo->interactable = false;
    SetCenterInfoUsable(false);
    // Taken at the press, so the goal card opens for the background centred then, even if the
    // focus moves while the press clip plays.
    const int index = currentFocusingSkinIndex;
    const int shown = _showCount;
    PlayAnimation(animInfo, "UI_Pause_press", [this, shown, index] {
        // Closing or reopening the screen during the press clip drops the request. The flag needs
        // no reset here, because Open clears it.
        if (shown != _showCount || _isHiding) return;
        UIManager::Instance()->SkinInfo.Show(UICustomData(index));
    });
}

// A stored value other than 0 counts as off, so a press then stores 0 and shows the check; the
// next press stores 1 and hides it.
void UISkin::OnButton_RandomUse() {
    if (LocalDataStorage::BackgroundRandomUse() != 0) {
        SetActive(imgCheck, true);
        LocalDataStorage::set_BackgroundRandomUse(0);
    } else {
        SetActive(imgCheck, false);
        LocalDataStorage::set_BackgroundRandomUse(1);
    }
}

// --- Selecting ---

bool UISkin::IsOwned(int backgroundIndex) {
    const std::vector<int>& skins = GameInfo::account.playerInfo.skins;
    return std::find(skins.begin(), skins.end(), backgroundIndex) != skins.end();
}

int UISkin::OwnedCount() {
    int owned = 0;
    for (const TblBackGround& row : TableManager::GetAllTblBackGround())
        owned += IsOwned(row.index);
    return owned;
}

void UISkin::OnButton_Select() {
    // isSelected stays set while the art loads and the closing clips play, so further presses are
    // ignored.
    if (isSelected || _isHiding || !gameObject()->activeSelf()) return;
    isSelected = true;
    // Leaves the stack at once, so that the back key does not close the screen while the choice is
    // still loading.
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    const int selected = GameInfo::GetBackgroundIndex();
    const int next = currentFocusingSkinIndex;
    // Nothing to load: the current background stays. A locked card ends here too, so an unowned
    // index goes no further.
    if (next == selected || !IsOwned(next)) {
        GameInfo::account.lastBackgroundIndex = selected;
        PressAndClose();
        return;
    }
    // Reset before either change starts, since a completion may arrive during the calls below, as
    // it does in the branch without a hook.
    loadCompletedCount = 0;
    engine::Ref<UISkin> self(this);
    const int shown = _showCount;
    // Handed to both changes, and each must call it once. Without a ball hook the direct call
    // below counts for that half, so the total still comes to 2.
    auto completed = [self, shown, next] {
        if (self && shown == self->_showCount) self->OnChangeCompleted(next);
    };
    BackGroundManager::Instance()->ChangeToBackground(next, completed);
    if (const auto& change = ScenePlayStateManager::Hooks().ChangeToBallResources)
        change(selected, next, completed);
    else
        completed();  // no ball art to switch: that half is done
}

void UISkin::OnChangeCompleted(int backgroundIndex) {
    // The first completion stops here with the count at 1; the second makes it 2 and goes on. The
    // choice is therefore stored once both halves are in place, whichever finishes first.
    if (++loadCompletedCount != 2) return;
    Account& account = GameInfo::account;
    account.lastBackgroundIndex = backgroundIndex;
    GameInfo::SetBackgroundIndex(backgroundIndex);
    // Recorded before the menu refreshes its icon and before the save, so both come after the list
    // has changed.
    account.AddSelectedSkins(backgroundIndex);
    // A hand-picked background stays for the next level even with random backgrounds on.
    BattleInfo::Current().useRandomSkinCount = 0;
    UIManager* ui = UIManager::Instance();
    if (ui->Menu.IsShow())
        if (auto* menu = ui->Menu.GetComponent<UIMenu>()) menu->RefreshSkinNewIcon();
    LocalDataStorage::SavePlayerData(account.uid);
    using Analytics = Kel_FirebaseAnalyticsManager;
    Analytics::Instance()->LogEventItemInOut(
        account.uid, Analytics::ItemType::skin, "skin" + std::to_string(backgroundIndex),
        Analytics::TansType::use, Analytics::FreeType::skin, OwnedCount(), 0, "n");
    PressAndClose();
}

// Starts the closing after the button's press clip; a clip that ends in a later opening must not
// close that one.
void UISkin::PressAndClose() {
    const int shown = _showCount;
    PlayAnimation(animOk, "UI_Pause_press", [this, shown] {
        if (shown == _showCount) Hide();
    });
}

// --- Closing ---

void UISkin::Hide() {
    // A screen that is inactive or already closing is left alone, so the closing clip is not
    // started twice.
    if (_isHiding || !gameObject()->activeSelf()) return;
    _isHiding = true;
    if (m_scrolling) m_scrolling->Stop();
    const int shown = _showCount;
    PlayAnimation(animSkin, "UI_Cannon_Close", [this, shown] { FinishHide(shown); });
}

void UISkin::FinishHide(int shown) {
    // A reopening during the closing clip has raised the count; going on would switch off the
    // screen that was just opened.
    if (shown != _showCount) return;
    // Back at the start only once the closing clip has hidden the row, so it does not jump.
    if (m_scrolling) m_scrolling->SetContentX(0.0f);
    gameObject()->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    isSelected = false;
    _isHiding = false;
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToSceneLobby(kLobbyCameraY);
    gameObject()->SetActive(false);
}
