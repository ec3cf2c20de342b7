/*
 * Shows one background with its goal, either to look up progress from the carousel or as a reward
 * that grants the background. Both openings pass through Begin, TakeCard, FillTexts and
 * PlayOpenClips, but a reward waits in Kel_OnUpdate until OpenReward shows and grants it. The card
 * is borrowed from the carousel if the hook supplies one and loaded otherwise; ReturnCard gives
 * back a borrowed card and destroys a loaded one. Closing goes through Hide and FinishHide, which
 * runs the waiting action last. _showCount ties clips and loads to the opening that started them.
 */
#include "screens/UISkinInfo.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/AssetOperation.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"
#include "services/Kel_GoogleManager.h"

namespace {

// The background-achievement type that counts consecutive days; a cannon of the background's
// number stands in for it.
constexpr int kTypeContinueDay = 6;

// One set shared by the whole program and made at first use, so hooks can be installed before a
// popup exists.
UISkinInfo::Hooks& InstalledHooks() {
    static UISkinInfo::Hooks hooks;
    return hooks;
}

void SetText(engine::Text* text, std::string value) {
    if (text) text->text = std::move(value);
}

}  // namespace

// An empty set is valid: TakeCard and FinishHide test a hook before calling it, and TakeCard then
// loads a card of its own.
void UISkinInfo::SetHooks(Hooks hooks) {
    InstalledHooks() = std::move(hooks);
}

const UISkinInfo::Hooks& UISkinInfo::GetHooks() {
    return InstalledHooks();
}

void UISkinInfo::Kel_OnAwake() {
    goDim = FindPart("Dim");
    goPanel = FindPart("Panel");
    goIcon = FindPart("Panel/Icon");
    txtSkinInfo = FindPart<engine::Text>("Panel/Text_SkinInfo");
    txtCurrentValue = FindPart<engine::Text>("Panel/Text_CurrentValue");
    txtMaxValue = FindPart<engine::Text>("Panel/Text_MaxValue");
    imgGauge = FindPart<engine::Image>("Panel/Gauge");
    btnOk = FindPart<engine::Button>("Panel/Button_OK");
    animSkinInfo = GetComponent<AnimationCustom>();
    animDim = FindPart<AnimationCustom>("Dim");
    animIcon = FindPart<AnimationCustom>("Panel/Icon");
    animOk = FindPart<AnimationCustom>("Panel/Button_OK");
    if (btnOk) btnOk->onClick.push_back([this] { OnButton_Confirm(); });
}

// Adds up frame times until a waiting reward has reached kRewardDelay. The flag drops before
// OpenReward, so the grant happens once per opening.
void UISkinInfo::Kel_OnUpdate(float deltaTime) {
    if (!isSkinInfoShow) return;
    skinInfoTimer += deltaTime;
    if (skinInfoTimer < kRewardDelay) return;
    isSkinInfoShow = false;
    OpenReward();
}

// The common start of both openings. The old card has to go back before TakeCard runs, because
// TakeCard overwrites the _borrowed record that the return needs. The new _showCount makes earlier
// loads and clips stale, and the OK button is enabled again because FinishHide leaves it off.
void UISkinInfo::Begin(int backgroundIndex) {
    // A card still here from an opening that never closed goes back before the next one.
    ReturnCard();
    ++_showCount;
    _isHiding = false;
    isSkinInfoShow = false;
    skinInfoTimer = 0.0f;
    currentbackgroundIndex = backgroundIndex;
    if (btnOk) btnOk->interactable = true;
}

// --- Openings ---

void UISkinInfo::Show(const UICustomData& customData) {
    const int* index = customData.As<int>();
    if (!index) {
        MnDebug::LogError("[UISkinInfo] Show needs a background index.");
        gameObject()->SetActive(false);
        return;
    }
    Begin(*index);
    isSkinShop = true;
    // An action left from a reward that did not finish closing must not run when this card closes.
    OnHideCompleted = nullptr;
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayOneShot("popup_nomal");
    SetActive(goDim, true);
    PlayAnimation(animDim, "UI_SkinInfo_Dim", {});
    SetActive(goPanel, true);
    const bool owned = IsOwned();
    // An owned background gets the normal look with the shine, a locked one the grey look without
    // it.
    TakeCard(owned, owned);
    FillTexts();
    PlayOpenClips(owned);
}

void UISkinInfo::Show(const UICustomData& customData, UIAction OnFunction) {
    PlayOneShot("popup");
    const int* index = customData.As<int>();
    if (!index) MnDebug::LogError("[UISkinInfo] Show needs a background index.");
    const auto& owned = GameInfo::account.playerInfo.skins;
    // The null test comes first and guards the dereference after it. An owned background ends here
    // as well, with its action run at once instead of after a closing clip.
    if (!index || std::find(owned.begin(), owned.end(), *index) != owned.end()) {
        // Nothing to announce; the chain must not wait for a popup nobody sees.
        gameObject()->SetActive(false);
        if (OnFunction) OnFunction();
        return;
    }
    Begin(*index);
    isSkinShop = false;
    OnHideCompleted = std::move(OnFunction);
    // The backdrop takes the touches at once but stays clear until the card opens.
    SetActive(goDim, true);
    if (animDim) animDim->Reset("UI_SkinInfo_Dim");
    SetActive(goPanel, false);
    // Fetched now, so that a card made for the popup has arrived when the panel opens.
    TakeCard(true, true);
    // From here Kel_OnUpdate counts the delay, and OnButton_Confirm is ignored until it is over.
    // The card has its normal look already, although the background is granted later.
    isSkinInfoShow = true;
}

void UISkinInfo::OpenReward() {
    // The popup joins the back-key stack now and not in Show, so it has no entry there while the
    // panel is still hidden.
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    PlayAnimation(animDim, "UI_SkinInfo_Dim", {});
    SetActive(goPanel, true);
    FillTexts();
    // Granted as the panel opens and not on confirm, so the background is saved whichever way the
    // popup is closed afterwards.
    Grant();
    PlayOpenClips(true);
}

void UISkinInfo::PlayOpenClips(bool withCardClip) {
    if (!withCardClip) {
        PlayAnimation(animSkinInfo, "UI_Popup_top_Open", {});
        return;
    }
    // The card's clip follows the panel's clip and is skipped if the popup is closing or has been
    // opened again by then.
    const int shown = _showCount;
    PlayAnimation(animSkinInfo, "UI_Popup_top_Open", [this, shown] {
        if (shown == _showCount && !_isHiding) PlayAnimation(animIcon, "UI_Skin_Open", {});
    });
}

void UISkinInfo::Grant() {
    Account& account = GameInfo::account;
    const int index = currentbackgroundIndex;
    // Added before the log and the save, so both include it: with 4 backgrounds owned before, the
    // log reports 5.
    account.AddSkin(index);
    UIManager* ui = UIManager::Instance();
    if (ui->Menu.IsShow())
        if (auto* menu = ui->Menu.GetComponent<UIMenu>()) menu->RefreshSkinNewIcon();
    using Analytics = Kel_FirebaseAnalyticsManager;
    Analytics::Instance()->LogEventItemInOut(
        account.uid, Analytics::ItemType::skin, "skin" + std::to_string(index),
        Analytics::TansType::get, Analytics::FreeType::free_mission,
        static_cast<std::int64_t>(account.playerInfo.skins.size()), 1, "n");
    if (std::optional<std::string> key =
            TableManager::GetAchievementkey(kBackgroundAchievementGroup))
        Kel_GoogleManager::Instance()->UnlockAchievement(*key);
    LocalDataStorage::SavePlayerData(account.uid);
}

// --- Texts ---

std::int64_t UISkinInfo::CurrentValue(int backgroundIndex, int type, int condition) {
    const Account& account = GameInfo::account;
    // Owning the cannon of the same number counts as having met the goal, so the condition itself
    // is returned. For a condition of 7 the popup shows 7 / 7 and a full gauge, whatever the
    // achievement count is.
    if (type == kTypeContinueDay && account.IsHaveCannon(backgroundIndex)) return condition;
    return account.GetAchievementForRewardBackground(type);
}

void UISkinInfo::FillTexts() {
    const TblBgAchievement* row = TableManager::GetTblBgAchievement(currentbackgroundIndex);
    // Without a goal row the texts and gauge are emptied, since they may still hold those of an
    // earlier opening.
    if (!row) {
        SetText(txtSkinInfo, {});
        SetText(txtCurrentValue, {});
        SetText(txtMaxValue, {});
        if (imgGauge) imgGauge->fillAmount = 0.0f;
        return;
    }
    const std::string* description = TableManager::GetString(row->text, txtSkinInfo);
    SetText(txtSkinInfo, description ? *description : std::string());
    const std::int64_t value = CurrentValue(currentbackgroundIndex, row->type, row->condition);
    // The text is not capped but the gauge is: 15 for a goal of 10 reads 15 / 10 with a full
    // gauge, while 3 fills it to 0.3.
    SetText(txtCurrentValue, std::to_string(value));
    SetText(txtMaxValue, "/ " + std::to_string(row->condition));
    // A goal of 0 or less is reached from the start.
    const double fill =
        row->condition > 0 ? static_cast<double>(value) / static_cast<double>(row->condition) : 1.0;
    if (imgGauge) imgGauge->fillAmount = static_cast<float>(std::clamp(fill, 0.0, 1.0));
}

// --- The card ---

bool UISkinInfo::IsOwned() const {
    const std::vector<int>& skins = GameInfo::account.playerInfo.skins;
    return std::find(skins.begin(), skins.end(), currentbackgroundIndex) != skins.end();
}

// The look is stored first, because a loaded card arrives later and PlaceCard reads it then. A
// carousel card's parent, order, x, active state and shine are noted before PlaceCard changes
// them, for ReturnCard to restore.
void UISkinInfo::TakeCard(bool showNormal, bool showShine) {
    _cardNormal = showNormal;
    _cardShine = showShine;
    if (const auto& lookup = GetHooks().GetCarouselCard) {
        if (engine::GameObject* card = lookup(currentbackgroundIndex)) {
            engine::Transform& t = card->transform();
            lastBackgroundParent = card->parent();
            _borrowed.siblingIndex = t.GetSiblingIndex();
            _borrowed.x = t.localPosition().x;
            _borrowed.wasActive = card->activeSelf();
            for (std::size_t i = 0; i < kShineEffects.size(); ++i) {
                engine::GameObject* fx = card->Find(kShineEffects[i]);
                // An effect the card lacks is noted as off.
                _borrowed.shine[i] = fx && fx->activeSelf();
            }
            PlaceCard(card);
            return;
        }
    }
    // Reached when no hook is installed, as after UISkin is destroyed, or when the hook has no
    // card for this background.
    const TblBackGround* row = TableManager::GetTblBackGround(currentbackgroundIndex);
    if (!row || row->uiResourcesName.empty()) {
        MnDebug::LogError("[UISkinInfo] No card for background " +
                          std::to_string(currentbackgroundIndex));
        return;
    }
    // The load can outlast both the popup and this opening, so it carries a Ref and the opening's
    // number.
    engine::Ref<UISkinInfo> self(this);
    const int request = _showCount;
    ResourcesLoader::Instance()->LoadRscAsync(kCardPath, row->uiResourcesName,
                                              [self, request](AssetOperation& operation) {
                                                  if (self) self->OnCardLoaded(operation, request);
                                              });
}

void UISkinInfo::OnCardLoaded(AssetOperation& operation, int request) {
    // A card for an opening that has closed (or is closing) is not made at all.
    if (request != _showCount || _isHiding || !gameObject()->activeSelf()) return;
    engine::GameObject* card = operation.Create();
    if (!card) {
        MnDebug::LogError("[UISkinInfo] The card can't be made. rscName : " + operation.rscName);
        return;
    }
    // Marks the card as made here, which tells ReturnCard to destroy it instead of handing it
    // back.
    uiBackgroundInstance = card;
    PlaceCard(card);
}

// Used for borrowed and loaded cards alike. Normal and Gray are set as opposites, so one look
// shows at a time. The card is switched on because a borrowed one may have been inactive on the
// carousel.
void UISkinInfo::PlaceCard(engine::GameObject* card) {
    Kel_Utils::AttachTo(goIcon, card);
    card->SetActive(true);
    SetActive(card->Find("Normal"), _cardNormal);
    SetActive(card->Find("Gray"), !_cardNormal);
    for (const char* name : kShineEffects) SetActive(card->Find(name), _cardShine);
    currentBackgroundIcon = card;
}

void UISkinInfo::ReturnCard() {
    engine::GameObject* card = currentBackgroundIcon.Get();
    // Cleared before the card is handled, so a second call finds nothing to return.
    currentBackgroundIcon = nullptr;
    if (engine::GameObject* made = uiBackgroundInstance.Get()) {
        uiBackgroundInstance = nullptr;
        lastBackgroundParent = nullptr;
        // Off at once: the next opening may show the popup again within this frame.
        made->SetActive(false);
        made->GetScene().Destroy(made);
        return;
    }
    if (!card) return;
    engine::GameObject* parent = lastBackgroundParent.Get();
    lastBackgroundParent = nullptr;
    // Back in its place on the carousel, with the look it had there; only its Normal/Gray look
    // keeps what the popup showed, which a granted background needs.
    card->transform().SetParent(parent ? &parent->transform() : nullptr, false);
    // Set after the parent, because the index counts among that parent's children; if the
    // carousel's row is gone there is no order to restore.
    if (parent) card->transform().SetSiblingIndex(_borrowed.siblingIndex);
    // Only x comes from the record; y goes back to the fixed height of the carousel's cards and z
    // to 0.
    card->transform().SetLocalPosition({_borrowed.x, kCarouselCardY, 0.0f});
    for (std::size_t i = 0; i < kShineEffects.size(); ++i)
        SetActive(card->Find(kShineEffects[i]), _borrowed.shine[i]);
    card->SetActive(_borrowed.wasActive);
}

// --- Closing ---

void UISkinInfo::OnButton_Confirm() {
    // Ignored while a reward waits for its panel and while the popup is closing, so repeated
    // presses close it once.
    if (_isHiding || isSkinInfoShow || !gameObject()->activeSelf()) return;
    PlayAnimation(animOk, "UI_Pause_press", {});
    // Hide does not touch the back-key stack, so the button has to remove the entry itself.
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    Hide();
}

void UISkinInfo::Hide() {
    // A second call during the closing clip changes nothing, so the clip is not restarted and the
    // action runs once.
    if (_isHiding || !gameObject()->activeSelf()) return;
    _isHiding = true;
    // A reward still waiting to open is dropped; its action still runs below.
    isSkinInfoShow = false;
    const int shown = _showCount;
    PlayAnimation(animSkinInfo, "UI_Popup_top_close", [this, shown] { FinishHide(shown); });
}

void UISkinInfo::FinishHide(int shown) {
    // If the popup was opened again during the closing clip, the old clip must not switch off the
    // new opening or take its card.
    if (shown != _showCount) return;
    if (btnOk) btnOk->interactable = false;
    // The carousel has its card back before the hook below makes its tap area usable again.
    ReturnCard();
    _isHiding = false;
    // Switched off before the action runs, since a switch-off after it would hide a popup the
    // action had just opened.
    gameObject()->SetActive(false);
    if (const auto& usable = GetHooks().SetCenterInfoUsable) usable();
    // Taken out first: the action may open this popup again for the next reward.
    UIAction done = std::move(OnHideCompleted);
    OnHideCompleted = nullptr;
    if (done) done();
}
