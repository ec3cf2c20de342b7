/*
 * Runs the cannon shop's window: opening, the focused cannon's figures and buttons, the unlock
 * purchase, the selection and the close. Opening reuses the built carousel or waits for the card
 * templates, and both paths end in OnCarouselReady. The carousel then reports the focused card
 * through RefreshCannon, which sets currentCannonIndex, the value the buttons, Select and Hide
 * work from. A purchase names the bought cannon as a target, and the physics step glides there
 * before refreshing the window. Closing takes two passes through Hide: the first changes the
 * cannon, and that change's completion calls Hide again with isSelected set.
 */
#include "screens/UICannon.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "battle/BattleInfo.h"
#include "battle/Bullet.h"
#include "battle/CharacterManager.h"
#include "battle/GuidedMissile.h"
#include "battle/Player.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/IAchievementSink.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "flow/presentation/MainCamera.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/SafetyAreaController.h"
#include "screens/CannonShopParts.h"
#include "screens/UICoinLife.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"
#include "screens/UIUpgrade.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;
using namespace cannon_shop;

constexpr const char* kOwnedColor = "4672C2";
constexpr const char* kLockedColor = "822B46";
constexpr const char* kUnusableColor = "787878";
// Rows with this flag stay out of the unlock draw, yet ShopCannons still lists them when the
// configuration does.
constexpr int kHiddenFlag = 3;
constexpr int kUnlockAchievementGroup = 13;
// The camera's lobby height after the shop.
constexpr float kLobbyCameraY = -0.8f;

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->text = value;
}

// A number without a string blanks the label, so text from the previous state does not linger.
void SetLabel(engine::Text* text, int number) {
    if (!text) return;
    const std::string* s = TableManager::GetString(number, text);
    text->text = s ? *s : std::string();
}

// Counts through IsOwned, so a cash cannon adds to the total even when the account does not hold
// it.
int OwnedCount(const std::vector<int>& cannons) {
    return static_cast<int>(
        std::count_if(cannons.begin(), cannons.end(), [](int c) { return UICannon::IsOwned(c); }));
}

}  // namespace

// Slots {3, 0, 7} give {3, 7}, so a position in this list is not the slot number in the
// configuration.
std::vector<int> UICannon::ShopCannons() {
    std::vector<int> cannons;
    for (int c : GameInfo::configInfo.update.viewCannons)
        if (c != 0) cannons.push_back(c);
    return cannons;
}

bool UICannon::IsOwned(int c) {
    const TblCharacter* row = TableManager::GetTblCharacter(c);
    return GameInfo::account.IsHaveCannon(c) || (row && row->flag == kCashFlag);
}

// The price follows the number of coin cannons owned, so it moves to another row as soon as one is
// added; a purchase has to read it before AddCannon.
std::int64_t UICannon::UnlockPrice() {
    return TableManager::GetTblBuyGold(GameInfo::account.GetMyNoCashCannonCount());
}

// Worked out afresh on each call. An empty result means coins can unlock nothing more, which
// RefreshBuyButton shows as Max.
std::vector<int> UICannon::UnlockCandidates() {
    std::vector<int> candidates;
    for (int c : ShopCannons()) {
        const TblCharacter* row = TableManager::GetTblCharacter(c);
        // Without a row the flag cannot be read, so such a cannon is never drawn.
        if (!row || row->flag == kCashFlag || row->flag == kHiddenFlag) continue;
        if (!GameInfo::account.IsHaveCannon(c)) candidates.push_back(c);
    }
    return candidates;
}

void UICannon::Kel_OnAwake() {
    if (engine::GameObject* scroll = FindPart("Scroll View")) {
        m_scrolling = scroll->GetComponent<UICannonScrolling>();
        // A template without the component gets one here; the owner link below lets the carousel
        // call RefreshCannon and SetSelectUsable on this screen.
        if (!m_scrolling) m_scrolling = scroll->AddComponent<UICannonScrolling>();
        m_scrolling->SetOwner(this);
    }
    _txtSpeed = FindPart<engine::Text>("Info/Speed/Text_Speed");
    _txtPower = FindPart<engine::Text>("Info/Power/Text_Power");
    _txtCoins = FindPart<engine::Text>("Info/Coins/Text_Coins");
    _txtName = FindPart<engine::Text>("Info/Text_Name");
    _txtPrice = FindPart<engine::Text>("Button_Unlock/Text_Price");
    _txtUnlockPrice = FindPart<engine::Text>("Button_Unlock_Unable/Text_UnlockPrice");
    _txtCannonCount = FindPart<engine::Text>("Count/Text_Count");
    _btnOk = FindPart("Button_OK");
    _btnOkCenter = FindPart("Button_OK_Center");
    _btnUnlock = FindPart("Button_Unlock");
    _btnUnlock_Unable = FindPart("Button_Unlock_Unable");
    _imgCheck = FindPart("Button_Random/Check");
    _unlockBadge = FindPart("UnlockBadge");
    if (engine::GameObject* end = FindPart("BulletEnd")) _bulletEnd = &end->transform();
    _animCannon = GetComponent<AnimationCustom>();
    BindButton("Button_OK", [this] { OnButton_Select(); });
    BindButton("Button_OK_Center", [this] { OnButton_SelectOnCenter(); });
    BindButton("Button_Unlock", [this] { OnButton_BuyCannons(); });
    BindButton("Button_Random", [this] { OnButton_RandomUse(); });
}

void UICannon::Show(const UICustomData&) {
    Open();
}

void UICannon::Show(UIAction) {
    Open();
}

void UICannon::Show(const UICustomData&, UIAction) {
    Open();
}

void UICannon::Open() {
    // Moving the count on makes a closing clip that is still playing skip FinishHide at its end.
    ++_showCount;
    UIManager* ui = UIManager::Instance();
    ui->Loading.Show();
    // The cards are built once. Later openings find isInitialized set and go straight to the ready
    // step.
    if (m_scrolling && m_scrolling->isInitialized) {
        ui->Loading.Hide();
        OnCarouselReady();
        return;
    }
    // A second Show during the load must not start another one, since OnLoadCompleted appends and
    // would add each card twice. The pending load serves both.
    if (_building) return;
    _building = true;
    engine::Ref<UICannon> self(this);
    CharacterManager::Instance()->LoadUICharacterAsync([self] {
        UICannon* shop = self.Get();
        if (!shop) return;
        shop->_building = false;
        if (shop->m_scrolling) shop->m_scrolling->OnLoadCompleted(ShopCannons());
        UIManager::Instance()->Loading.Hide();
        // If the screen was switched off during the load, the cards stay built but the opening
        // steps are left out; the next Show takes the short path above.
        if (shop->gameObject()->activeSelf()) shop->OnCarouselReady();
    });
}

// The shared end of both opening paths. It undoes what closing left behind: the carousel's isHide
// and isStartScroll, this screen's isSelected and the layer of the pooled shots.
void UICannon::OnCarouselReady() {
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    const bool notched = KelSafety::SafetyAreaController::Instance()->IsDeviceHaveNotchArea();
    const float scale = notched ? Kel_Utils::UIScalarForNotch() : Kel_Utils::UIScalar();
    transform().SetLocalScale({scale, scale, 1.0f});
    MoveShotsToLayer(true, BulletEndY());
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToShop();
    const int selected = GameInfo::GetCharacterIndex();
    if (m_scrolling) {
        // SetInfo loads the firing figures of the cannon in use and clears old shots, then the
        // content jumps to its card. The two flags come last because they let the carousel's
        // physics step run.
        m_scrolling->SetInfo(selected);
        m_scrolling->CenterOn(m_scrolling->CardOf(selected));
        m_scrolling->isHide = false;
        m_scrolling->isStartScroll = true;
    }
    currentCannonIndex = selected;
    isMoveRect = false;
    RefreshCannonCount();
    RefreshPrice();
    RefreshCannon(selected);
    RefreshRandomCheck();
    // Cleared so that the next Hide goes through its selecting pass again.
    isSelected = false;
    PlayAnimation(_animCannon, "UI_Cannon_Open", {});
}

// Without the marker, shots end 5 units above the screen's own position.
float UICannon::BulletEndY() const {
    return _bulletEnd ? _bulletEnd->position().y : transform().position().y + 5.0f;
}

// Reaches the pools' inactive shots only. A shot that a pool creates later is switched when it is
// fired, in FireVolley or LaunchMissile.
void UICannon::MoveShotsToLayer(bool preview, float endY) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools->CanPoolLoad(kBulletPool))
        for (MnIPools* each : pools->GetDeactiveObject(kBulletPool))
            if (auto* bullet = dynamic_cast<Bullet*>(each))
                bullet->SetBulletAllLayerChange(preview, endY);
    if (pools->CanPoolLoad(kMissilePool))
        for (MnIPools* each : pools->GetDeactiveObject(kMissilePool))
            if (auto* missile = dynamic_cast<GuidedMissile*>(each))
                missile->SetBulletAllLayerChange(preview, endY);
}

void UICannon::RefreshCannonCount() {
    const std::vector<int> cannons = ShopCannons();
    SetText(_txtCannonCount, std::to_string(OwnedCount(cannons)) + "/" +
                                 std::to_string(GameInfo::configInfo.GetViewCannonCount()));
}

// Both labels get the same price because affordability decides which of the two buttons is on.
void UICannon::RefreshPrice() {
    const std::string price = Kel_Utils::ExchangeNumberForCoins(static_cast<double>(UnlockPrice()));
    SetText(_txtPrice, price);
    SetText(_txtUnlockPrice, price);
}

// The carousel calls this on every physics step while a loaded card holds the focus, so it has to
// stay cheap and repeatable. A cannon without a row keeps the previous figures on show.
void UICannon::RefreshCannon(int c) {
    currentCannonIndex = c;
    if (const TblCharacter* row = Row(c)) {
        SetText(_txtSpeed, row->bps != 0 ? "+" + std::to_string(row->bps) : "-");
        // Power and coin are stored in tenths: 3 reads "+30%", and 0 reads "-".
        SetText(_txtPower, row->power != 0 ? "+" + std::to_string(row->power * 10) + "%" : "-");
        SetText(_txtCoins, row->coin != 0 ? "+" + std::to_string(row->coin * 10) + "%" : "-");
        SetLabel(_txtName, row->characterName);
    }
    RefreshBuyButton();
}

// Sets the buttons for one of three cases: a cash cannon, coin cannons still to unlock, or none
// left. The select button is switched on first and the cash case takes it back.
void UICannon::RefreshBuyButton() {
    const int c = currentCannonIndex;
    const bool owned = IsOwned(c);
    SetActive(_btnOk, true);
    SetActive(_btnOkCenter, false);
    if (_btnOk) {
        auto* label = _btnOk->Find("Text");
        SetLabel(label ? label->GetComponent<engine::Text>() : nullptr,
                 owned ? TextNo::Select : TextNo::Locked);
        if (auto* image = _btnOk->GetComponent<engine::Image>())
            image->color = Kel_Utils::HexToRGBColor(owned ? kOwnedColor : kLockedColor);
    }
    const TblCharacter* row = Row(c);
    // A cash cannon is not bought with coins here, so both unlock buttons go and the centred
    // select button replaces the usual one.
    if (row && row->flag == kCashFlag) {
        SetActive(_btnUnlock, false);
        SetActive(_btnUnlock_Unable, false);
        SetActive(_btnOk, false);
        SetActive(_btnOkCenter, true);
        return;
    }
    // This asks about the whole shop, not the focused cannon, so the unlock button is offered on
    // an owned card too. With a price of 300, 300 coins are enough and 299 show the other button.
    const bool lacking = !UnlockCandidates().empty();
    if (lacking) {
        const bool affordable = GameInfo::GetGold() >= UnlockPrice();
        SetActive(_btnUnlock, affordable);
        SetActive(_btnUnlock_Unable, !affordable);
        // This label also carries the Max text, so the price is written again whenever its button
        // shows a price.
        if (!affordable) RefreshPrice();
        if (_btnUnlock_Unable) SetActive(_btnUnlock_Unable->Find("Coin"), true);
        return;
    }
    // Nothing is left to unlock: the unavailable button turns into a Max plate and loses its coin,
    // which the branch above switches back on.
    SetActive(_btnUnlock, false);
    SetActive(_btnUnlock_Unable, true);
    SetLabel(_txtUnlockPrice, TextNo::Max);
    if (_btnUnlock_Unable) SetActive(_btnUnlock_Unable->Find("Coin"), false);
}

void UICannon::RefreshRandomCheck() {
    // The stored value runs opposite to what its name suggests: 0 shows the tick and any other
    // value hides it.
    SetActive(_imgCheck, LocalDataStorage::CannonRandomUse() == 0);
}

// Both select buttons are blocked or freed, but only the usual one is recoloured. On release its
// colour is worked out again from the ownership of the focused cannon.
void UICannon::SetSelectUsable(bool usable) {
    for (engine::GameObject* button : {_btnOk, _btnOkCenter}) {
        if (!button) continue;
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = usable;
    }
    if (!_btnOk) return;
    auto* image = _btnOk->GetComponent<engine::Image>();
    if (!image) return;
    if (!usable)
        image->color = Kel_Utils::HexToRGBColor(kUnusableColor);
    else
        image->color =
            Kel_Utils::HexToRGBColor(IsOwned(currentCannonIndex) ? kOwnedColor : kLockedColor);
}

// --- Unlocking ---

void UICannon::OnButton_BuyCannons() {
    // The sound and the press clip come before the checks, so a refused press still answers the
    // player.
    PlayOneShot(std::string(Defines::LoadSoundForUpgrade) + "1");
    if (_btnUnlock)
        PlayAnimation(_btnUnlock->GetComponent<AnimationCustom>(), "UI_Upgrade_Button_Press", {});
    // Read once, before the cannon is added: the same amount is checked, charged and logged,
    // though UnlockPrice gives the next row's price afterwards.
    const std::int64_t price = UnlockPrice();
    // isMoveRect refuses a second purchase until the glide to the first has ended. The button's
    // look is not enough, because the carousel may refresh the buttons on the way.
    if (GameInfo::GetGold() < price || isMoveRect) return;
    std::vector<int> candidates = UnlockCandidates();
    // Checked before any gold is taken, so a full collection costs nothing.
    if (candidates.empty()) return;
    Account& account = GameInfo::account;
    account.DecreaseGold(price);
    // Shuffling and taking the front makes the draw random among the candidates.
    Kel_Utils::Shuffle(candidates);
    const int c = candidates.front();
    account.AddCannon(c);

    Analytics* analytics = Analytics::Instance();
    analytics->LogEventCurrencyInOut(account.uid, Analytics::TansType::use,
                                     Analytics::CurrencyInOutlogType::cannon,
                                     "cannon " + std::to_string(c), price);
    // The logged size is read after AddCannon, so it includes the new cannon.
    analytics->LogEventItemInOut(
        account.uid, Analytics::ItemType::cannon, "cannon" + std::to_string(c),
        Analytics::TansType::get, Analytics::FreeType::paid_coin,
        static_cast<std::int64_t>(account.playerInfo.cannons.size()), 1, "y");
    if (std::optional<std::string> key = TableManager::GetAchievementkey(kUnlockAchievementGroup))
        IAchievementSink::Instance().UnlockAchievement(*key);
    // Saved once both the gold and the cannon have changed, so the two are stored together.
    LocalDataStorage::SavePlayerData(account.uid);

    // The new card shows its coloured body at once.
    if (engine::GameObject* card = CharacterManager::Instance()->GetUIPlayer(c)) {
        SetActive(Child(card, "Tank"), true);
        SetActive(Child(card, "TankGray"), false);
    }
    // Holds a cannon number, not a card position; the physics step translates it with CardOf.
    moveCannonIndex = c;
    isMoveRect = true;
    if (auto* coinLife = UIManager::Instance()->CoinLife.GetComponent<UICoinLife>())
        coinLife->RefreshForCoin();
    SetActive(_btnUnlock, false);
    SetActive(_btnUnlock_Unable, true);
    // The account now owns one more coin cannon, so this already shows the price of the next
    // unlock.
    RefreshPrice();
    SetSelectUsable(false);
}

// Glides the content to the bought cannon's card and, on arrival, shows the result: count, price,
// buttons, menu icons, badge and sound. The carousel leaves its own snap off while isMoveRect is
// set.
void UICannon::Kel_OnFixedUpdate(float fixedDeltaTime) {
    if (!isMoveRect || !m_scrolling) return;
    const int card = m_scrolling->CardOf(moveCannonIndex);
    // The cannon got no card, so there is nowhere to glide and the flag is dropped.
    if (card < 0) {
        isMoveRect = false;
        return;
    }
    // Leftover scroll speed would pull against the glide, so it is stopped on each step.
    if (m_scrolling->scrollRect) m_scrolling->scrollRect->StopMovement();
    const float target = m_scrolling->pansPos[static_cast<std::size_t>(card)];
    m_scrolling->SetContentX(
        SmoothStep(m_scrolling->ContentX(), target, m_scrolling->snapSpeed * fixedDeltaTime));
    // Within one unit counts as arrived: for a target of -600, -599.4 ends the glide and -598.5
    // does not. The carousel's snap covers the rest.
    if (std::fabs(m_scrolling->ContentX() - target) > 1.0f) return;
    isMoveRect = false;
    RefreshCannonCount();
    RefreshPrice();
    RefreshBuyButton();
    if (auto* menu = UIManager::Instance()->Menu.GetComponent<UIMenu>()) {
        menu->RefreshCannonNewIcon();
        menu->RefreshUpdateCannons();
    }
    if (_unlockBadge) {
        _unlockBadge->SetActive(true);
        // The badge is held by reference and looked up at the clip's end, in case it is gone by
        // then.
        engine::Ref<engine::GameObject> badge(_unlockBadge);
        PlayAnimation(_unlockBadge->GetComponent<AnimationCustom>(), "UI_Skin_Open", [badge] {
            if (engine::GameObject* b = badge.Get()) b->SetActive(false);
        });
    }
    SetSelectUsable(true);
    PlayOneShot(std::string(Defines::LoadSoundForCannonGet));
}

// --- Selecting ---

void UICannon::OnButton_Select() {
    Select(false);
}

void UICannon::OnButton_SelectOnCenter() {
    Select(true);
}

void UICannon::Select(bool centred) {
    // A second press while the cannon is changing does nothing; OnCarouselReady clears the flag at
    // the next opening.
    if (isSelected) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    isSelected = true;
    int c = currentCannonIndex;
    // A locked cannon cannot be chosen: the one already in use is selected again and the shop
    // closes as usual.
    if (!IsOwned(c)) c = GameInfo::GetCharacterIndex();
    currentCannonIndex = c;
    engine::Ref<UICannon> self(this);
    CharacterManager::Instance()->ChangeToCannon(c, [self, centred] {
        if (UICannon* shop = self.Get()) shop->OnCannonChanged(centred);
    });
}

// Runs when the cannon change has completed, for a button press as well as for the first pass of
// Hide.
void UICannon::OnCannonChanged(bool centred) {
    UIManager* ui = UIManager::Instance();
    if (auto* upgrade = ui->Upgrade.GetComponent<UIUpgrade>()) upgrade->ReselectSavedTab();
    BattleInfo::Current().useRandomCannonCount = 0;
    if (Player* player = BattleInfo::Current().player.Get()) player->isLobbyIdle = true;
    const Account& account = GameInfo::account;
    // The centred path goes unlogged, and that includes closing through Hide, which passes true
    // whatever cannon is focused.
    if (!centred)
        Analytics::Instance()->LogEventItemInOut(
            account.uid, Analytics::ItemType::cannon, "cannon" + std::to_string(currentCannonIndex),
            Analytics::TansType::use, Analytics::FreeType::cannon,
            static_cast<std::int64_t>(account.playerInfo.cannons.size()), 0, "n");
    engine::GameObject* button = centred ? _btnOkCenter : _btnOk;
    // The wanted button may be off, for example when Hide passes true on a coin cannon, so the
    // press clip goes to the other one.
    if (button && !button->activeInHierarchy()) button = centred ? _btnOk : _btnOkCenter;
    AnimationCustom* press = button ? button->GetComponent<AnimationCustom>() : nullptr;
    PlayAnimation(press, "UI_Pause_press", {});
    // isSelected is set by now, so this call goes past the selecting pass and really closes.
    Hide();
}

void UICannon::OnButton_RandomUse() {
    // Flips the stored value and the tick together, with 0 as the ticked state.
    if (LocalDataStorage::CannonRandomUse() != 0) {
        SetActive(_imgCheck, true);
        LocalDataStorage::set_CannonRandomUse(0);
    } else {
        SetActive(_imgCheck, false);
        LocalDataStorage::set_CannonRandomUse(1);
    }
}

// --- Closing ---

void UICannon::Hide() {
    // Closing an inactive screen does nothing, so the cannon is not changed for it.
    if (!gameObject()->activeSelf()) return;
    if (!isSelected) {
        int c = currentCannonIndex;
        if (!IsOwned(c)) c = GameInfo::GetCharacterIndex();
        currentCannonIndex = c;
        UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
        // Set before the change starts, so the Hide called from its completion takes the closing
        // path even if the completion runs at once.
        isSelected = true;
        engine::Ref<UICannon> self(this);
        CharacterManager::Instance()->ChangeToCannon(c, [self] {
            if (UICannon* shop = self.Get()) shop->OnCannonChanged(true);
        });
        return;
    }
    // The reset comes first because it pushes live shots back, and the layer change below looks
    // only at inactive pool objects.
    if (m_scrolling) m_scrolling->ResetCarousel();
    MoveShotsToLayer(false, 0.0f);
    isMoveRect = false;
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToSceneLobby(kLobbyCameraY);
    // The new cannons are marked as seen before the badges and menu icons are worked out, since
    // those badges read the saved marks.
    for (int c : GameInfo::configInfo.update.newCannons)
        if (c != 0) LocalDataStorage::SaveUpdateSelectedCannons(c);
    for (int c : ShopCannons())
        if (engine::GameObject* card = CharacterManager::Instance()->GetUIPlayer(c))
            SetActive(Child(card, "new"),
                      std::find(GameInfo::configInfo.update.newCannons.begin(),
                                GameInfo::configInfo.update.newCannons.end(),
                                c) != GameInfo::configInfo.update.newCannons.end() &&
                          LocalDataStorage::GetUpdateSelectedCannons(c) == 0);
    if (auto* menu = UIManager::Instance()->Menu.GetComponent<UIMenu>()) {
        menu->RefreshCannonNewIcon();
        menu->RefreshUpdateCannons();
    }
    // The count when the close begins. Closed at 4 and reopened, the count is 5 when the clip
    // ends, so the screen stays on.
    const int shown = _showCount;
    PlayAnimation(_animCannon, "UI_Cannon_Close", [this, shown] {
        // Opened again while closing: that opening stands.
        if (shown == _showCount) FinishHide();
    });
}

void UICannon::FinishHide() {
    // Takes back the device scale that OnCarouselReady applied.
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    gameObject()->SetActive(false);
}
