/*
 * Lets the player browse cannons as a scrolling row of cards, watch the focused one fire, unlock a
 * random one for gold and choose one to use. Opening builds the cards once through an asynchronous
 * load, then OnCarouselReady centres the cannon in use and releases the carousel's fixed tick.
 * That tick finds the focused card and passes it to the shop, which refreshes the info panel and
 * buttons from it. Two shop flags steer both classes: isMoveRect hands the content's movement to
 * the shop after a purchase, and isSelected freezes the carousel once a choice is made. Closing
 * takes two steps: the cannon change must complete first, then Hide resets the carousel and plays
 * the closing clip.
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
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "flow/presentation/MainCamera.h"
#include "framework/AnimationCustom.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/SafetyAreaController.h"
#include "screens/UICoinLife.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "screens/UIMenu.h"
#include "screens/UIUpgrade.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

constexpr const char* kBulletPool = "TankBullet";
constexpr const char* kMissilePool = "GuidedBullet";
constexpr const char* kOwnedColor = "4672C2";
constexpr const char* kLockedColor = "822B46";
constexpr const char* kUnusableColor = "787878";
// Cannons with this flag count as owned without being in the account, and can't come out of a
// random unlock.
constexpr int kCashFlag = 2;
constexpr int kCoinFlag = 1;
// Cannons with this flag are left out of the random unlock, though they still get a card if the
// configuration lists them.
constexpr int kHiddenFlag = 3;
constexpr int kUnlockAchievementGroup = 13;
// The camera's lobby height after the shop.
constexpr float kLobbyCameraY = -0.8f;

// Blends with the curve 3t² - 2t³, clamping t so the result can't overshoot. For example, from 0
// to 100 with t = 0.25 gives 15.625. Callers pass the current value as `from` on each tick, so a
// constant t covers the same share of the remaining distance each time and the movement slows as
// it nears the target.
float SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

engine::GameObject* Child(engine::GameObject* card, const std::string& path) {
    return card ? card->Find(path) : nullptr;
}

AnimationCustom* CardAnimation(engine::GameObject* card) {
    return card ? card->GetComponent<AnimationCustom>() : nullptr;
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->text = value;
}

// A number without a string blanks the label, so text from an earlier cannon doesn't stay behind.
void SetLabel(engine::Text* text, int number) {
    if (!text) return;
    const std::string* s = TableManager::GetString(number, text);
    text->text = s ? *s : std::string();
}

// Replaces just the first "{0}": "+{0}%" with 30 becomes "+30%". A string without the placeholder
// comes back unchanged, and a missing one comes back empty.
std::string FormatNumber(int number, int value) {
    const std::string* s = TableManager::GetString(number);
    std::string text = s ? *s : std::string();
    const std::size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(value));
    return text;
}

const TblCharacter* Row(int c) {
    return TableManager::GetTblCharacter(c);
}

// Uses the shop's rule of ownership, so cash cannons are counted even when the account doesn't
// hold them.
int OwnedCount(const std::vector<int>& cannons) {
    return static_cast<int>(
        std::count_if(cannons.begin(), cannons.end(), [](int c) { return UICannon::IsOwned(c); }));
}

}  // namespace

// --- Carousel ---

void UICannonScrolling::Kel_OnAwake() {
    scrollRect = GetComponent<engine::ScrollRect>();
    if (!scrollRect) return;
    contentRect = scrollRect->content();
    // Dragging is tracked apart from velocity, because a finger holding the row still gives no
    // velocity but must still block firing, loading and snapping.
    scrollRect->onBeginDrag.push_back([this] { Scrollings(true); });
    scrollRect->onEndDrag.push_back([this] { Scrollings(false); });
}

void UICannonScrolling::Scrollings(bool scroll) {
    isScrolling = scroll;
}

float UICannonScrolling::ContentX() const {
    return contentRect ? contentRect->anchoredPosition().x : 0.0f;
}

void UICannonScrolling::SetContentX(float x) {
    if (!contentRect) return;
    contentRect->SetAnchoredPosition({x, contentRect->anchoredPosition().y});
}

// Appends to parallel arrays that share one card index, so each pass of the loop must push to all
// of them or to none. Cannons without a card or table row are skipped, which means a card index
// may differ from the position in `shopCannons`; use CardOf to translate. Nothing is cleared
// first, so this must run once; Open ensures that with isInitialized and _building.
void UICannonScrolling::OnLoadCompleted(const std::vector<int>& shopCannons) {
    CharacterManager* characters = CharacterManager::Instance();
    const std::vector<int>& newCannons = GameInfo::configInfo.update.newCannons;
    float firstWidth = 0.0f;
    float previousX = 0.0f;
    for (int c : shopCannons) {
        engine::GameObject* card = characters->GetUIPlayer(c);
        const TblCharacter* row = Row(c);
        if (!card || !row) continue;
        const bool cash = row->flag == kCashFlag;
        const bool owned = cash || GameInfo::account.IsHaveCannon(c);
        SetActive(Child(card, "Tank"), owned);
        SetActive(Child(card, "TankGray"), !owned);
        SetActive(Child(card, "premium"), cash);
        if (cash) {
            auto* badge = Child(card, "premium/Text");
            engine::Text* text = badge ? badge->GetComponent<engine::Text>() : nullptr;
            if (text) {
                TableManager::GetString(TextNo::CoinBonusBadge, text);
                // Reward 2 gets the offline bonus text and amount; any other reward value gets the
                // coin bonus.
                text->text =
                    row->reward == 2
                        ? FormatNumber(
                              TextNo::OfflineBonusBadge,
                              GameInfo::configInfo.cashCannonRewarded.cashCannonOfflineReward)
                        : FormatNumber(
                              TextNo::CoinBonusBadge,
                              GameInfo::configInfo.cashCannonRewarded.cashCannonCoinReward);
            }
        }
        const bool isNew = std::find(newCannons.begin(), newCannons.end(), c) != newCannons.end();
        // The mark needs both a place in the configured list of new cannons and a stored value of
        // 0. Hide saves that value and repeats this test.
        SetActive(Child(card, "new"), isNew && LocalDataStorage::GetUpdateSelectedCannons(c) == 0);
        SetActive(Child(card, "Tank01Effect"), false);

        card->transform().SetParent(contentRect ? &contentRect->transform() : &transform(), false);
        card->SetActive(true);
        auto* rect = card->GetComponent<engine::RectTransform>();
        float x = 0.0f;
        // The first card keeps its own x, and its width sets the spacing for the whole row. With a
        // first card at x = 0 and 300 wide, the next ones sit at 300 + gap and 600 + 2 × gap,
        // whatever their own widths.
        if (instPans.empty()) {
            x = rect ? rect->anchoredPosition().x : 0.0f;
            firstWidth = rect ? rect->sizeDelta().x : 0.0f;
        } else {
            x = previousX + firstWidth + kCardGap;
        }
        previousX = x;
        if (rect) {
            // Cards hang from the content's top centre.
            rect->SetAnchorMin({0.5f, 1.0f});
            rect->SetAnchorMax({0.5f, 1.0f});
            rect->SetAnchoredPosition({x, kCardY});
        }
        card->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
        // The content offset that centres this card. The content moves left to bring a card on the
        // right to the middle, hence the minus sign. Offsets therefore fall from 0 downwards, and
        // the tick relies on that when it takes front() and back() as the limits of the row.
        pansPos.push_back(instPans.empty() ? 0.0f : -x);
        pansScale.push_back(1.0f);
        instPans.emplace_back(card);
        instPansIndex.push_back(c);
        // A missing part is stored as null rather than skipped, to keep the arrays aligned; the
        // firing code tests for it.
        auto part = [card](const char* name) {
            engine::GameObject* p = card->Find(name);
            return p ? &p->transform() : nullptr;
        };
        pansBulletPos.push_back(part("bulletPosition"));
        pansGuidedBulletPos1.push_back(part("guidedPos1"));
        pansGuidedBulletPos2.push_back(part("guidedPos2"));
    }
    // Set even when no card could be built, so code that indexes the cards has to check for an
    // empty row itself.
    isInitialized = true;
}

int UICannonScrolling::CardOf(int c) const {
    for (std::size_t i = 0; i < instPansIndex.size(); ++i)
        if (instPansIndex[i] == c) return static_cast<int>(i);
    return -1;
}

// Jumps without easing. Any index out of range, including the -1 from CardOf for a cannon without
// a card, falls back to the first card. Stopping the movement first keeps leftover velocity from
// carrying the row away again.
void UICannonScrolling::CenterOn(int card) {
    if (card < 0 || card >= static_cast<int>(pansPos.size())) card = 0;
    if (pansPos.empty()) return;
    if (scrollRect) scrollRect->StopMovement();
    SetContentX(pansPos[static_cast<std::size_t>(card)]);
    selectedPanId = card;
}

// Loads the figures for the demo fire and restarts its counters. A cannon without a row keeps the
// previous figures. The rate is the fixed demo rate, not the cannon's own, and shots already in
// flight are returned so that two cannons' shots don't mix.
void UICannonScrolling::SetInfo(int c) {
    if (const TblCharacter* row = Row(c)) {
        _bulletPadding = row->bulletPadding;
        _startbulletPadding = row->startBulletPadding;
        _fireCooltimeSeconds = row->fireCooltimeSeconds;
        _startHeightInterval = row->startHeightInterval;
        _bulletStartSpeed = row->bulletStartSpeed;
        _bulletSpeed = row->bulletSpeed;
    }
    _bulletPerSeconds = kDemoBps;
    ReturnShots();
    _accumulatedGuidedTime = 0.0f;
    _isGuidedLeft = false;
    _progressionVariable = 1.0;
    _previousProgressionVariable = 0.0;
}

// Runs on each tick for a card that has grown past the focus scale. A newly focused cannon first
// requests its bullet; further ticks return early while that request is pending. When it
// completes, _currentFocusingCannon changes, and from the next tick the first branch can fire.
// Locked cannons go through the same steps but don't fire.
void UICannonScrolling::FocusToCharacter(int c, int card) {
    engine::GameObject* pan = instPans[static_cast<std::size_t>(card)].Get();
    if (UICannon::IsOwned(c) && isLoadBulletToReady && !isScrolling &&
        c == _currentFocusingCannon) {
        DemoFire(card);
        DemoGuidedFire(card, engine::Time::fixedDeltaTime());
    }
    if (c == _currentFocusingCannon) {
        // Gliding clears this flag at the start of the tick, and it is set here only after the
        // firing test, so a card that has just come to rest waits one tick before it fires.
        isLoadBulletToReady = true;
        if (_cardShooting.size() > static_cast<std::size_t>(card) && !_cardShooting[card]) {
            BasePlay(pan, "UI_Tank_Shoot");
            _cardShooting[card] = true;
        }
        // Keeps the shop's currentCannonIndex on the focused card; this is the cannon that Select
        // and Hide later act on.
        if (_owner) _owner->RefreshCannon(c);
        return;
    }
    // No load starts during a drag, and a cannon already being loaded isn't requested again on
    // each tick.
    if (isScrolling || _loadingCannon == c) return;
    _loadingCannon = c;
    // The load may finish after the shop or the card is gone, so both are held through references
    // that are checked when it completes.
    engine::Ref<UICannonScrolling> self(this);
    engine::Ref<engine::GameObject> panRef(pan);
    CharacterManager::Instance()->ChangeToBullet(c, [self, panRef, c, card] {
        UICannonScrolling* carousel = self.Get();
        engine::GameObject* target = panRef.Get();
        // Hidden or another card focused meanwhile: that one's load stands.
        if (!carousel || !target || carousel->isHide || carousel->_loadingCannon != c) return;
        carousel->_loadingCannon = -1;
        BasePlay(target, "UI_Tank_Shoot");
        if (carousel->_cardShooting.size() > static_cast<std::size_t>(card))
            carousel->_cardShooting[card] = true;
        carousel->SetInfo(c);
        SetActive(Child(target, "Tank01Effect"), true);
        // Moves the muzzle to the height in the cannon's row and keeps its x. FireVolley later
        // reads the world position of this same part.
        if (const TblCharacter* row = Row(c))
            if (engine::GameObject* muzzle = Child(target, "bulletPosition"))
                if (auto* rect = muzzle->GetComponent<engine::RectTransform>())
                    rect->SetAnchoredPosition({rect->anchoredPosition().x, row->respawn_shop});
        if (carousel->_owner) carousel->_owner->RefreshCannon(c);
        // This opens the firing branch for later ticks. Until it is set, the card is treated as
        // newly focused.
        carousel->_currentFocusingCannon = c;
        carousel->isLoadBulletToReady = true;
    });
}

void UICannonScrolling::BasePlay(engine::GameObject* card, const char* clip) {
    if (AnimationCustom* anim = CardAnimation(card)) anim->Play(clip, {});
}

void UICannonScrolling::Kel_OnFixedUpdate(float fixedDeltaTime) {
    if (!isInitialized || isHide || !isStartScroll || instPans.empty()) return;
    // A choice is waiting for its cannon change or the shop is closing, so the cards stay frozen
    // and the buttons are held off on each tick.
    if (_owner && _owner->isSelected) {
        _owner->SetSelectUsable(false);
        return;
    }
    const float velocity = scrollRect ? std::fabs(scrollRect->velocity().x) : 0.0f;
    const bool gliding = velocity > 0.0f;
    if (gliding) {
        isLoadBulletToReady = false;
        if (_owner && !_owner->isMoveRect) _owner->SetSelectUsable(false);
    }
    const float x = ContentX();
    // Stops inertia beyond either end of the row, but leaves a drag alone. With offsets from 0 to
    // -900, an x of 20 or -920 stops, and the snap below then eases back to the end card.
    if (!isScrolling && scrollRect && (x > pansPos.front() || x < pansPos.back()))
        scrollRect->StopMovement();

    // Keeps the flags already set and adds false for new cards, so indexing by card is in range
    // here and in FocusToCharacter.
    _cardShooting.resize(instPans.size(), false);
    float nearest = 0.0f;
    for (std::size_t i = 0; i < instPans.size(); ++i) {
        const float d = std::fabs(ContentX() - pansPos[i]);
        // The comparison is strict, so when two cards are equally near, the earlier one wins.
        if (i == 0 || d < nearest) {
            nearest = d;
            selectedPanId = static_cast<int>(i);
        }
    }
    bool focused = false;
    for (std::size_t i = 0; i < instPans.size(); ++i) {
        engine::GameObject* card = instPans[i].Get();
        if (!card) continue;
        const float d = std::fabs(ContentX() - pansPos[i]);
        // The size falls off with distance: at panOffset it equals scaleOffset, at twice that
        // distance half of it, and the clamp keeps it between 1 and kMaxScale. A distance of 0 is
        // handled apart because it would divide by zero.
        const float grow =
            d <= 0.0f ? kMaxScale : scaleOffset * (1.0f / (d / static_cast<float>(panOffset)));
        const float target = std::clamp(grow, 1.0f, kMaxScale);
        pansScale[i] = SmoothStep(pansScale[i], target, scaleSpeed * fixedDeltaTime);
        card->transform().SetLocalScale({pansScale[i], pansScale[i], 1.0f});
        // Focus depends on the eased scale, not on the distance, so a card needs some time near
        // the centre before its bullet is loaded.
        if (pansScale[i] >= kFocusScale) {
            FocusToCharacter(instPansIndex[i], static_cast<int>(i));
            focused = true;
        } else {
            // The flag makes the idle clip start once, when the card loses focus, instead of
            // restarting on each tick.
            if (_cardShooting[i]) BasePlay(card, "UI_Tank_Idle");
            _cardShooting[i] = false;
            SetActive(Child(card, "Tank01Effect"), false);
        }
    }
    if (focused && isLoadBulletToReady && _owner && !_owner->isMoveRect)
        _owner->SetSelectUsable(true);

    // While isMoveRect is set, the shop's own fixed update moves the content to the unlocked card;
    // snapping here as well would pull against it.
    if (!scrollRect || (_owner && _owner->isMoveRect)) return;
    // Read again because the limit check above may have stopped the row since the first reading.
    const float speed = std::fabs(scrollRect->velocity().x);
    if (speed < kSnapVelocity && !isScrolling) scrollRect->StopMovement();
    if (speed > kSnapVelocity || isScrolling) return;
    // Eases towards the nearest card once the row is slow enough. Inertia has been stopped by
    // then, so it doesn't fight the easing.
    SetContentX(SmoothStep(ContentX(), pansPos[static_cast<std::size_t>(selectedPanId)],
                           snapSpeed * fixedDeltaTime));
}

// Fires at most one volley per call and carries the remainder over. With a cooldown of 0.10 and
// 0.09 saved up, a step of 0.02 fires and leaves 0.01. The added time is capped, so a long pause
// since the last call doesn't cause a burst. Rejecting a cooldown of 0 also protects the division
// in FireVolley.
void UICannonScrolling::DemoFire(int card) {
    if (isHide || _fireCooltimeSeconds <= 0.0f) return;
    const double now = engine::Time::fixedTime();
    _accumulatedTime += static_cast<float>(
        std::clamp(now - _currentTime, 0.0, static_cast<double>(_maxIntervalFrametime)));
    _currentTime = now;
    if (_accumulatedTime < _fireCooltimeSeconds) return;
    FireVolley(card);
    _accumulatedTime -= _fireCooltimeSeconds;
    _accumulatedLerp = _accumulatedTime;
}

// Converts the world height of the end marker into the space of the shot's parent: an end at 5
// under a parent at 2 gives 3.
float UICannonScrolling::BulletEndY(const engine::GameObject& shot) const {
    const float end = _owner ? _owner->BulletEndY() : 0.0f;
    // The removal test compares the shot's local height.
    const engine::Transform* parent = shot.transform().parent();
    return parent ? end - parent->position().y : end;
}

void UICannonScrolling::FireVolley(int card) {
    const int c = instPansIndex[static_cast<std::size_t>(card)];
    engine::Transform* muzzleAt = pansBulletPos[static_cast<std::size_t>(card)];
    if (!muzzleAt) return;
    const float perSecond = 1.0f / _fireCooltimeSeconds;
    // Total bullets due after `counter` volleys, rounded. Taking the difference of two totals
    // spreads fractions without drift. At 10 bullets per second and a cooldown of 0.25, each
    // volley is due 2.5, so the totals 0, 2, 5, 8, 10 give volleys of 2, 3, 3 and 2.
    const auto firedBy = [&](double counter) {
        return std::nearbyint(counter * _bulletPerSeconds / static_cast<double>(perSecond));
    };
    const int n =
        static_cast<int>(firedBy(_progressionVariable) - firedBy(_previousProgressionVariable));
    // Both counters must advance together, even for an empty volley, so that they stay exactly one
    // volley apart.
    _progressionVariable += 1.0;
    _previousProgressionVariable += 1.0;
    if (n > 0)
        UIHooks::PlayOneShot(std::string(Defines::LoadSoundForCanonName) + std::to_string(c));

    // An even volley has no middle bullet, so it is shifted by half a gap. With a plain gap of 1,
    // three bullets use i = -1 to 1 and land at -1, 0, 1; four use i = -2 to 1 and land at -1.5,
    // -0.5, 0.5, 1.5.
    const float g = n % 2 == 0 ? _bulletPadding * 0.5f : 0.0f;
    const engine::Vector3 muzzle = muzzleAt->position();
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    for (int i = -(n / 2); i < static_cast<float>(n) / 2.0f; ++i) {
        Bullet* bullet = pools->Pop<Bullet>(kBulletPool);
        if (!bullet) return;
        // A pool that grew made its new copies on the play layer.
        bullet->SetBulletAllLayerChange(true, BulletEndY(*bullet->gameObject()));
        bullet->transform().SetPosition(muzzle);
        bullet->transform().SetLocalScale(bullet->localScale);
        // Larger bullets are spaced wider by a third of their scale above 1: a scale of 1.6 adds
        // 0.2 to the padding.
        const float p = _bulletPadding + (bullet->localScale.x - 1.0f) / 3.0f;
        const float y = muzzle.y + _startHeightInterval;
        const float fi = static_cast<float>(i);
        const engine::Vector3 finalPoint(g + p * fi + muzzle.x, y, 0.0f);
        // The first point uses the same fan with the gap divided by the start padding, so 2 halves
        // it. The table value must not be 0.
        const engine::Vector3 firstPoint(g + p / _startbulletPadding * fi + muzzle.x, y, 0.0f);
        bullet->Set(muzzle, finalPoint, firstPoint, false, _bulletStartSpeed, _bulletSpeed,
                    kDemoPower, true, c);
        // Remembered so that ReturnShots can take the bullet back when the cannon changes or the
        // shop closes.
        _bullets.emplace_back(bullet);
    }
}

// Has its own timer, separate from the volleys, and likewise carries the remainder over. Type 1
// launches from both positions together. Type 0 alternates, starting with the second position
// because _isGuidedLeft is reset to false. Other types launch nothing.
void UICannonScrolling::DemoGuidedFire(int card, float fixedDeltaTime) {
    if (isHide) return;
    const int c = instPansIndex[static_cast<std::size_t>(card)];
    const TblCharacter* row = Row(c);
    if (!row || row->isGuided != 1) return;
    _accumulatedGuidedTime += fixedDeltaTime;
    if (_accumulatedGuidedTime < row->guidedCooltime) return;
    _accumulatedGuidedTime -= row->guidedCooltime;
    const auto at = static_cast<std::size_t>(card);
    switch (row->guidedType) {
        case 1:
            LaunchMissile(c, pansGuidedBulletPos1[at]);
            LaunchMissile(c, pansGuidedBulletPos2[at]);
            break;
        case 0:
            LaunchMissile(c, _isGuidedLeft ? pansGuidedBulletPos1[at] : pansGuidedBulletPos2[at]);
            _isGuidedLeft = !_isGuidedLeft;
            break;
        default:
            break;
    }
}

void UICannonScrolling::LaunchMissile(int c, engine::Transform* launcher) {
    GuidedMissile* missile = ObjectPoolManager::Instance()->Pop<GuidedMissile>(kMissilePool);
    if (!missile) return;
    missile->SetBulletAllLayerChange(true, BulletEndY(*missile->gameObject()));
    missile->Set(c, true);
    // Placed after Set; without a launcher part the missile stays where it already is.
    if (launcher) missile->transform().SetPosition(launcher->position());
    _missiles.emplace_back(missile);
}

// The lists also hold shots that have already gone off, so each one's active state is checked.
int UICannonScrolling::LiveShotCount() const {
    int count = 0;
    for (const auto& b : _bullets)
        if (b && b->gameObject()->activeSelf()) ++count;
    for (const auto& m : _missiles)
        if (m && m->gameObject()->activeSelf()) ++count;
    return count;
}

// Pushes back just the shots that are still on. The rest have already gone off and are simply
// forgotten.
void UICannonScrolling::ReturnShots() {
    for (auto& b : _bullets)
        if (Bullet* bullet = b.Get(); bullet && bullet->gameObject()->activeSelf()) bullet->Push();
    for (auto& m : _missiles)
        if (GuidedMissile* missile = m.Get(); missile && missile->gameObject()->activeSelf())
            missile->Push();
    _bullets.clear();
    _missiles.clear();
}

void UICannonScrolling::ResetCarousel() {
    // Stops the tick, and also makes a bullet load that is still pending return without touching
    // the reset cards.
    isHide = true;
    isStartScroll = false;
    isScrolling = false;
    isLoadBulletToReady = false;
    // Without this, reopening on the same cannon would look already focused and skip
    // ChangeToBullet and SetInfo. The cards themselves are kept for the next opening.
    _currentFocusingCannon = -1;
    _loadingCannon = -1;
    _accumulatedTime = 0.0f;
    _accumulatedLerp = 0.0f;
    _accumulatedGuidedTime = 0.0f;
    _isGuidedLeft = false;
    _progressionVariable = 1.0;
    _previousProgressionVariable = 0.0;
    ReturnShots();
    for (std::size_t i = 0; i < instPans.size(); ++i) {
        pansScale[i] = 1.0f;
        if (engine::GameObject* card = instPans[i].Get()) {
            card->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
            SetActive(Child(card, "Tank01Effect"), false);
        }
    }
    _cardShooting.assign(instPans.size(), false);
    if (scrollRect) scrollRect->StopMovement();
    SetContentX(0.0f);
}

// --- Shop ---

std::vector<int> UICannon::ShopCannons() {
    // Keeps the configured order and drops zero entries.
    std::vector<int> cannons;
    for (int c : GameInfo::configInfo.update.viewCannons)
        if (c != 0) cannons.push_back(c);
    return cannons;
}

bool UICannon::IsOwned(int c) {
    const TblCharacter* row = TableManager::GetTblCharacter(c);
    return GameInfo::account.IsHaveCannon(c) || (row && row->flag == kCashFlag);
}

// The price is looked up by the number of cannons held, cash ones excluded, so it must be read
// before a new cannon is added.
std::int64_t UICannon::UnlockPrice() {
    return TableManager::GetTblBuyGold(GameInfo::account.GetMyNoCashCannonCount());
}

std::vector<int> UICannon::UnlockCandidates() {
    std::vector<int> candidates;
    for (int c : ShopCannons()) {
        const TblCharacter* row = TableManager::GetTblCharacter(c);
        // A cannon without a table row is skipped too, since its flag can't be checked.
        if (!row || row->flag == kCashFlag || row->flag == kHiddenFlag) continue;
        if (!GameInfo::account.IsHaveCannon(c)) candidates.push_back(c);
    }
    return candidates;
}

void UICannon::Kel_OnAwake() {
    if (engine::GameObject* scroll = FindPart("Scroll View")) {
        m_scrolling = scroll->GetComponent<UICannonScrolling>();
        // The template may come without the carousel component; it is then added here. The owner
        // must be set for the carousel to refresh the panel and buttons.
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

// The three forms of Show open the shop the same way; neither the data nor the completion is used.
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
    // Raised before anything else so that a closing clip still playing sees a newer opening and
    // leaves the screen on.
    ++_showCount;
    UIManager* ui = UIManager::Instance();
    ui->Loading.Show();
    if (m_scrolling && m_scrolling->isInitialized) {
        ui->Loading.Hide();
        OnCarouselReady();
        return;
    }
    // A load is already running and its callback will finish this opening too. Starting a second
    // one would append the cards twice.
    if (_building) return;
    _building = true;
    engine::Ref<UICannon> self(this);
    CharacterManager::Instance()->LoadUICharacterAsync([self] {
        UICannon* shop = self.Get();
        if (!shop) return;
        shop->_building = false;
        if (shop->m_scrolling) shop->m_scrolling->OnLoadCompleted(ShopCannons());
        UIManager::Instance()->Loading.Hide();
        // The cards are built even if the shop was switched off meanwhile. In that case the rest
        // of the opening is skipped, and the next Open takes the short path above.
        if (shop->gameObject()->activeSelf()) shop->OnCarouselReady();
    });
}

void UICannon::OnCarouselReady() {
    UIManager::Instance()->PushUIEntityForClosedWithEsc(this);
    const bool notched = KelSafety::SafetyAreaController::Instance()->IsDeviceHaveNotchArea();
    const float scale = notched ? Kel_Utils::UIScalarForNotch() : Kel_Utils::UIScalar();
    transform().SetLocalScale({scale, scale, 1.0f});
    // Moves the idle pooled shots to the preview layer. Copies the pool makes later are moved when
    // they are fired.
    MoveShotsToLayer(true, BulletEndY());
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToShop();
    const int selected = GameInfo::GetCharacterIndex();
    if (m_scrolling) {
        m_scrolling->SetInfo(selected);
        m_scrolling->CenterOn(m_scrolling->CardOf(selected));
        // Released after the figures are set and the row is centred, so the first tick already
        // starts from the selected card.
        m_scrolling->isHide = false;
        m_scrolling->isStartScroll = true;
    }
    currentCannonIndex = selected;
    isMoveRect = false;
    RefreshCannonCount();
    // Must come before RefreshCannon, which may replace the unlock price with the "Max" label; the
    // other order would overwrite it.
    RefreshPrice();
    RefreshCannon(selected);
    RefreshRandomCheck();
    // Left over as true from the last close; while it is set, Select does nothing and the carousel
    // stays frozen.
    isSelected = false;
    PlayAnimation(_animCannon, "UI_Cannon_Open", {});
}

// Without the marker part, shots end 5 units above the shop's own position.
float UICannon::BulletEndY() const {
    return _bulletEnd ? _bulletEnd->position().y : transform().position().y + 5.0f;
}

// Reaches just the inactive shots in each pool, so shots in flight have to be returned before
// calling this on close.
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

void UICannon::RefreshPrice() {
    const std::string price = Kel_Utils::ExchangeNumberForCoins(static_cast<double>(UnlockPrice()));
    SetText(_txtPrice, price);
    SetText(_txtUnlockPrice, price);
}

// Power and coin are stored in tenths, so 3 shows as "+30%", while a value of 0 shows as "-". A
// cannon without a row keeps the old texts but still becomes the current one.
void UICannon::RefreshCannon(int c) {
    currentCannonIndex = c;
    if (const TblCharacter* row = Row(c)) {
        SetText(_txtSpeed, row->bps != 0 ? "+" + std::to_string(row->bps) : "-");
        SetText(_txtPower, row->power != 0 ? "+" + std::to_string(row->power * 10) + "%" : "-");
        SetText(_txtCoins, row->coin != 0 ? "+" + std::to_string(row->coin * 10) + "%" : "-");
        SetLabel(_txtName, row->characterName);
    }
    RefreshBuyButton();
}

// Chooses one of three layouts. A cash cannon shows just the centred OK button. While something
// can still be unlocked, gold decides between the two unlock buttons, with an exact match being
// enough. When nothing is left, the disabled button shows "Max" without its coin.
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
    if (row && row->flag == kCashFlag) {
        SetActive(_btnUnlock, false);
        SetActive(_btnUnlock_Unable, false);
        SetActive(_btnOk, false);
        SetActive(_btnOkCenter, true);
        return;
    }
    const bool lacking = !UnlockCandidates().empty();
    if (lacking) {
        const bool affordable = GameInfo::GetGold() >= UnlockPrice();
        SetActive(_btnUnlock, affordable);
        SetActive(_btnUnlock_Unable, !affordable);
        if (!affordable) RefreshPrice();
        if (_btnUnlock_Unable) SetActive(_btnUnlock_Unable->Find("Coin"), true);
        return;
    }
    SetActive(_btnUnlock, false);
    SetActive(_btnUnlock_Unable, true);
    SetLabel(_txtUnlockPrice, TextNo::Max);
    if (_btnUnlock_Unable) SetActive(_btnUnlock_Unable->Find("Coin"), false);
}

// The stored value is inverted: 0 means random use is on, 1 means off.
void UICannon::RefreshRandomCheck() {
    SetActive(_imgCheck, LocalDataStorage::CannonRandomUse() == 0);
}

// Locked cannons keep a working button, shown in the locked colour; Select then falls back to the
// cannon in use. Grey is applied to the side button alone.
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
    PlayOneShot(std::string(Defines::LoadSoundForUpgrade) + "1");
    if (_btnUnlock)
        PlayAnimation(_btnUnlock->GetComponent<AnimationCustom>(), "UI_Upgrade_Button_Press", {});
    // Read once, before the purchase, so the check, the deduction and the log use the same amount.
    const std::int64_t price = UnlockPrice();
    // isMoveRect also blocks a second purchase until the row has reached the card just unlocked.
    if (GameInfo::GetGold() < price || isMoveRect) return;
    std::vector<int> candidates = UnlockCandidates();
    // Checked before any gold is taken, so nothing is charged when there is nothing left to
    // unlock.
    if (candidates.empty()) return;
    Account& account = GameInfo::account;
    account.DecreaseGold(price);
    Kel_Utils::Shuffle(candidates);
    // The shuffle makes the front a random pick: {4, 7, 9} shuffled to {7, 4, 9} unlocks 7.
    const int c = candidates.front();
    account.AddCannon(c);

    Analytics* analytics = Analytics::Instance();
    analytics->LogEventCurrencyInOut(account.uid, Analytics::TansType::use,
                                     Analytics::CurrencyInOutlogType::cannon,
                                     "cannon " + std::to_string(c), price);
    analytics->LogEventItemInOut(
        account.uid, Analytics::ItemType::cannon, "cannon" + std::to_string(c),
        Analytics::TansType::get, Analytics::FreeType::paid_coin,
        static_cast<std::int64_t>(account.playerInfo.cannons.size()), 1, "y");
    if (std::optional<std::string> key = TableManager::GetAchievementkey(kUnlockAchievementGroup))
        IAchievementSink::Instance().UnlockAchievement(*key);
    // Saved after both the gold and the cannon have changed, so the two are stored together.
    LocalDataStorage::SavePlayerData(account.uid);

    // The new card shows its coloured body at once.
    if (engine::GameObject* card = CharacterManager::Instance()->GetUIPlayer(c)) {
        SetActive(Child(card, "Tank"), true);
        SetActive(Child(card, "TankGray"), false);
    }
    // Hands over to Kel_OnFixedUpdate, which glides to the card and finishes the refreshes, the
    // badge and the sound on arrival.
    moveCannonIndex = c;
    isMoveRect = true;
    if (auto* coinLife = UIManager::Instance()->CoinLife.GetComponent<UICoinLife>())
        coinLife->RefreshForCoin();
    SetActive(_btnUnlock, false);
    SetActive(_btnUnlock_Unable, true);
    RefreshPrice();
    SetSelectUsable(false);
}

void UICannon::Kel_OnFixedUpdate(float fixedDeltaTime) {
    if (!isMoveRect || !m_scrolling) return;
    const int card = m_scrolling->CardOf(moveCannonIndex);
    // The unlocked cannon has no card to glide to, so the move is dropped; otherwise it would
    // never end.
    if (card < 0) {
        isMoveRect = false;
        return;
    }
    // Repeated on each tick so that inertia or a new swipe can't pull the row away from the
    // target.
    if (m_scrolling->scrollRect) m_scrolling->scrollRect->StopMovement();
    const float target = m_scrolling->pansPos[static_cast<std::size_t>(card)];
    m_scrolling->SetContentX(
        SmoothStep(m_scrolling->ContentX(), target, m_scrolling->snapSpeed * fixedDeltaTime));
    // Arrival is a distance of 1 unit or less, because the easing only creeps closer: for a target
    // of -600, an x of -599.5 ends the move.
    if (std::fabs(m_scrolling->ContentX() - target) > 1.0f) return;
    isMoveRect = false;
    RefreshCannonCount();
    RefreshPrice();
    // Comes after RefreshPrice so that the "Max" label survives when this was the last cannon.
    RefreshBuyButton();
    if (auto* menu = UIManager::Instance()->Menu.GetComponent<UIMenu>()) {
        menu->RefreshCannonNewIcon();
        menu->RefreshUpdateCannons();
    }
    if (_unlockBadge) {
        _unlockBadge->SetActive(true);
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
    if (isSelected) return;
    UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
    isSelected = true;
    int c = currentCannonIndex;
    // A locked cannon can be focused but not used, so the choice falls back to the one already in
    // use.
    if (!IsOwned(c)) c = GameInfo::GetCharacterIndex();
    currentCannonIndex = c;
    engine::Ref<UICannon> self(this);
    // The shop closes from the completion, not here; isSelected blocks further presses until then.
    CharacterManager::Instance()->ChangeToCannon(c, [self, centred] {
        if (UICannon* shop = self.Get()) shop->OnCannonChanged(centred);
    });
}

// Reached from Select and from Hide. isSelected is already true, so the Hide at the end goes
// straight to the real closing. Hide passes `centred` as true, so closing without pressing OK logs
// no use event, and neither does the centred button.
void UICannon::OnCannonChanged(bool centred) {
    UIManager* ui = UIManager::Instance();
    if (auto* upgrade = ui->Upgrade.GetComponent<UIUpgrade>()) upgrade->ReselectSavedTab();
    BattleInfo::Current().useRandomCannonCount = 0;
    if (Player* player = BattleInfo::Current().player.Get()) player->isLobbyIdle = true;
    const Account& account = GameInfo::account;
    if (!centred)
        Analytics::Instance()->LogEventItemInOut(
            account.uid, Analytics::ItemType::cannon, "cannon" + std::to_string(currentCannonIndex),
            Analytics::TansType::use, Analytics::FreeType::cannon,
            static_cast<std::int64_t>(account.playerInfo.cannons.size()), 0, "n");
    engine::GameObject* button = centred ? _btnOkCenter : _btnOk;
    // The button asked for may be off, for instance when Hide passes `centred` for a cannon that
    // isn't a cash one; the press clip then goes to the other button.
    if (button && !button->activeInHierarchy()) button = centred ? _btnOk : _btnOkCenter;
    AnimationCustom* press = button ? button->GetComponent<AnimationCustom>() : nullptr;
    PlayAnimation(press, "UI_Pause_press", {});
    Hide();
}

void UICannon::OnButton_RandomUse() {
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
    if (!gameObject()->activeSelf()) return;
    // First pass: closing without a choice still applies the focused cannon, or the one in use if
    // that is locked. OnCannonChanged then calls Hide again, and with isSelected set it goes on
    // below.
    if (!isSelected) {
        int c = currentCannonIndex;
        if (!IsOwned(c)) c = GameInfo::GetCharacterIndex();
        currentCannonIndex = c;
        UIManager::Instance()->PopUIEntityForClosedWithEsc(this);
        isSelected = true;
        engine::Ref<UICannon> self(this);
        CharacterManager::Instance()->ChangeToCannon(c, [self] {
            if (UICannon* shop = self.Get()) shop->OnCannonChanged(true);
        });
        return;
    }
    // Returns the flying shots before MoveShotsToLayer, which handles inactive ones alone, so they
    // leave the preview layer too.
    if (m_scrolling) m_scrolling->ResetCarousel();
    MoveShotsToLayer(false, 0.0f);
    isMoveRect = false;
    if (MainCamera* camera = MainCamera::Get()) camera->PlayToSceneLobby(kLobbyCameraY);
    // Saved before the marks are worked out again below, since that test reads the stored value.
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
    // A copy of the count at this close. If it is 3 and the shop opens again during the clip, the
    // count is 4 and the old callback does nothing.
    const int shown = _showCount;
    PlayAnimation(_animCannon, "UI_Cannon_Close", [this, shown] {
        // Opened again while closing: that opening stands.
        if (shown == _showCount) FinishHide();
    });
}

void UICannon::FinishHide() {
    // Undoes the notch-dependent scale that OnCarouselReady applied.
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    gameObject()->SetActive(false);
}
