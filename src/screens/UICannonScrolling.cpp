/*
 * Lays the cannon cards out in a row, then on each physics step grows the one nearest the middle,
 * snaps the content to it and fires its demonstration shots. OnLoadCompleted fills parallel
 * vectors, so one index means the same card in all of them. A card that has grown enough goes to
 * FocusToCharacter, which loads that cannon's bullets first and fires on later steps with the
 * figures SetInfo copied. The owner's isMoveRect suspends the snap during an unlock glide, and its
 * isSelected freezes the row. ResetCarousel puts the moving state to rest but keeps the cards for
 * the next opening.
 */
#include "screens/UICannonScrolling.h"

#include <algorithm>
#include <cmath>

#include "battle/Bullet.h"
#include "battle/CharacterManager.h"
#include "battle/GuidedMissile.h"
#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/LocalDataStorage.h"
#include "data/TableManager.h"
#include "data/TextNumbers.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/AnimationCustom.h"
#include "framework/ObjectPoolManager.h"
#include "screens/CannonShopParts.h"
#include "screens/UICannon.h"
#include "screens/UIHooks.h"

namespace {

using namespace cannon_shop;

AnimationCustom* CardAnimation(engine::GameObject* card) {
    return card ? card->GetComponent<AnimationCustom>() : nullptr;
}

// Puts the value in place of the first "{0}": "+{0}%" with 20 gives "+20%". A missing string gives
// empty text.
std::string FormatNumber(int number, int value) {
    const std::string* s = TableManager::GetString(number);
    std::string text = s ? *s : std::string();
    const std::size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(value));
    return text;
}

}  // namespace

void UICannonScrolling::Kel_OnAwake() {
    scrollRect = GetComponent<engine::ScrollRect>();
    // Without a scroll view there is no content either: ContentX then reads 0, SetContentX does
    // nothing and cards hang from this object.
    if (!scrollRect) return;
    contentRect = scrollRect->content();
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

// Appends to the card vectors without clearing them, so it has to run once; UICannon sees to that
// with _building and isInitialized.
void UICannonScrolling::OnLoadCompleted(const std::vector<int>& shopCannons) {
    CharacterManager* characters = CharacterManager::Instance();
    const std::vector<int>& newCannons = GameInfo::configInfo.update.newCannons;
    float firstWidth = 0.0f;
    float previousX = 0.0f;
    for (int c : shopCannons) {
        engine::GameObject* card = characters->GetUIPlayer(c);
        const TblCharacter* row = Row(c);
        // A cannon without a template or row gets no card, so card positions can differ from
        // positions in shopCannons. CardOf does the translation.
        if (!card || !row) continue;
        const bool cash = row->flag == kCashFlag;
        // The same rule as UICannon::IsOwned: a cash cannon counts as owned.
        const bool owned = cash || GameInfo::account.IsHaveCannon(c);
        SetActive(Child(card, "Tank"), owned);
        SetActive(Child(card, "TankGray"), !owned);
        SetActive(Child(card, "premium"), cash);
        if (cash) {
            auto* badge = Child(card, "premium/Text");
            engine::Text* text = badge ? badge->GetComponent<engine::Text>() : nullptr;
            if (text) {
                TableManager::GetString(TextNo::CoinBonusBadge, text);
                // Reward 2 shows the offline bonus; any other value shows the coin bonus.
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
        // The badge needs both: the cannon is listed as new and has no saved mark yet. Closing the
        // shop saves that mark.
        SetActive(Child(card, "new"), isNew && LocalDataStorage::GetUpdateSelectedCannons(c) == 0);
        SetActive(Child(card, "Tank01Effect"), false);

        card->transform().SetParent(contentRect ? &contentRect->transform() : &transform(), false);
        card->SetActive(true);
        auto* rect = card->GetComponent<engine::RectTransform>();
        float x = 0.0f;
        // The first card keeps its template position, and its width sets the spacing of the whole
        // row. If that were x 0, width 200 and a gap of 50, the cards would stand at 0, 250 and
        // 500.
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
        // The content position that centres this card: the content moves left to bring a card on
        // the right to the middle, hence the minus sign. The first is 0 and later ones fall, an
        // order the edge test in the physics step relies on. It must be stored before instPans
        // grows, or the first card would miss its case.
        pansPos.push_back(instPans.empty() ? 0.0f : -x);
        pansScale.push_back(1.0f);
        instPans.emplace_back(card);
        instPansIndex.push_back(c);
        // A part the card lacks is stored as null, which keeps the vectors in step with each
        // other.
        auto part = [card](const char* name) {
            engine::GameObject* p = card->Find(name);
            return p ? &p->transform() : nullptr;
        };
        pansBulletPos.push_back(part("bulletPosition"));
        pansGuidedBulletPos1.push_back(part("guidedPos1"));
        pansGuidedBulletPos2.push_back(part("guidedPos2"));
    }
    isInitialized = true;
}

// Gives -1 for a cannon without a card. CenterOn turns that into the first card, and the unlock
// glide ends on it.
int UICannonScrolling::CardOf(int c) const {
    for (std::size_t i = 0; i < instPansIndex.size(); ++i)
        if (instPansIndex[i] == c) return static_cast<int>(i);
    return -1;
}

void UICannonScrolling::CenterOn(int card) {
    if (card < 0 || card >= static_cast<int>(pansPos.size())) card = 0;
    if (pansPos.empty()) return;
    // Stopped first so that leftover scroll speed does not carry the content off the card.
    if (scrollRect) scrollRect->StopMovement();
    SetContentX(pansPos[static_cast<std::size_t>(card)]);
    selectedPanId = card;
}

// Used at opening and each time a newly focused cannon's bullets have loaded. A cannon without a
// row keeps the earlier figures, but the shots and counters are reset either way.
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
    // Shots still flying belong to the previous cannon, so they go back before the new one fires.
    ReturnShots();
    _accumulatedGuidedTime = 0.0f;
    _isGuidedLeft = false;
    // The two counters stay one apart, and FireVolley takes its bullet count from the difference
    // between them.
    _progressionVariable = 1.0;
    _previousProgressionVariable = 0.0;
}

// Called on each step for a card that has reached the focus size. The cannon already loaded fires
// and refreshes the shop; another one starts its load, and firing waits until that is done.
void UICannonScrolling::FocusToCharacter(int c, int card) {
    engine::GameObject* pan = instPans[static_cast<std::size_t>(card)].Get();
    // Locked cannons never fire, and neither does a card while the row is dragged or before its
    // bullets are ready.
    if (UICannon::IsOwned(c) && isLoadBulletToReady && !isScrolling &&
        c == _currentFocusingCannon) {
        DemoFire(card);
        DemoGuidedFire(card, engine::Time::fixedDeltaTime());
    }
    if (c == _currentFocusingCannon) {
        // Gliding clears this flag, so coming to rest on the same card sets it again without a
        // second load.
        isLoadBulletToReady = true;
        if (_cardShooting.size() > static_cast<std::size_t>(card) && !_cardShooting[card]) {
            BasePlay(pan, "UI_Tank_Shoot");
            _cardShooting[card] = true;
        }
        if (_owner) _owner->RefreshCannon(c);
        return;
    }
    // No load starts during a drag, and one already running for this cannon is not repeated on
    // each step.
    if (isScrolling || _loadingCannon == c) return;
    _loadingCannon = c;
    engine::Ref<UICannonScrolling> self(this);
    engine::Ref<engine::GameObject> panRef(pan);
    CharacterManager::Instance()->ChangeToBullet(c, [self, panRef, c, card] {
        UICannonScrolling* carousel = self.Get();
        engine::GameObject* target = panRef.Get();
        // Hidden or another card focused meanwhile: that one's load stands.
        if (!carousel || !target || carousel->isHide || carousel->_loadingCannon != c) return;
        // Cleared so that a later return to this cannon can load again.
        carousel->_loadingCannon = -1;
        BasePlay(target, "UI_Tank_Shoot");
        if (carousel->_cardShooting.size() > static_cast<std::size_t>(card))
            carousel->_cardShooting[card] = true;
        carousel->SetInfo(c);
        SetActive(Child(target, "Tank01Effect"), true);
        // The muzzle keeps its x and takes the height given in the cannon's row.
        if (const TblCharacter* row = Row(c))
            if (engine::GameObject* muzzle = Child(target, "bulletPosition"))
                if (auto* rect = muzzle->GetComponent<engine::RectTransform>())
                    rect->SetAnchoredPosition({rect->anchoredPosition().x, row->respawn_shop});
        if (carousel->_owner) carousel->_owner->RefreshCannon(c);
        // Set after SetInfo, so no volley can be fired with the previous cannon's figures.
        carousel->_currentFocusingCannon = c;
        carousel->isLoadBulletToReady = true;
    });
}

void UICannonScrolling::BasePlay(engine::GameObject* card, const char* clip) {
    if (AnimationCustom* anim = CardAnimation(card)) anim->Play(clip, {});
}

void UICannonScrolling::Kel_OnFixedUpdate(float fixedDeltaTime) {
    if (!isInitialized || isHide || !isStartScroll || instPans.empty()) return;
    // Once a cannon is chosen the row freezes: no growing, firing or snapping, and the select
    // button stays off while the shop closes.
    if (_owner && _owner->isSelected) {
        _owner->SetSelectUsable(false);
        return;
    }
    const float velocity = scrollRect ? std::fabs(scrollRect->velocity().x) : 0.0f;
    const bool gliding = velocity > 0.0f;
    if (gliding) {
        isLoadBulletToReady = false;
        // During an unlock glide the shop itself controls the select button.
        if (_owner && !_owner->isMoveRect) _owner->SetSelectUsable(false);
    }
    const float x = ContentX();
    // Positions fall from front to back. With 0, -250 and -500, an x of 30 or -520 lies past an
    // end, so the speed is cut and the snap below brings the content back.
    if (!isScrolling && scrollRect && (x > pansPos.front() || x < pansPos.back()))
        scrollRect->StopMovement();

    _cardShooting.resize(instPans.size(), false);
    float nearest = 0.0f;
    for (std::size_t i = 0; i < instPans.size(); ++i) {
        const float d = std::fabs(ContentX() - pansPos[i]);
        // On a tie the earlier card stays selected, because only a smaller distance replaces it.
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
        // Size falls with distance, and distance 0 is handled apart to avoid dividing by it. With
        // scaleOffset 1 and panOffset 200, say, 100 units away gives 2 and 400 gives 0.5; the
        // clamp then lifts the latter to 1 and caps large values at kMaxScale.
        const float grow =
            d <= 0.0f ? kMaxScale : scaleOffset * (1.0f / (d / static_cast<float>(panOffset)));
        const float target = std::clamp(grow, 1.0f, kMaxScale);
        pansScale[i] = SmoothStep(pansScale[i], target, scaleSpeed * fixedDeltaTime);
        card->transform().SetLocalScale({pansScale[i], pansScale[i], 1.0f});
        // The smoothed size is tested, not the target, so a card passing quickly through the
        // middle may never gain the focus.
        if (pansScale[i] >= kFocusScale) {
            FocusToCharacter(instPansIndex[i], static_cast<int>(i));
            focused = true;
        } else {
            // The idle clip starts once, as the card stops shooting, rather than again on every
            // step.
            if (_cardShooting[i]) BasePlay(card, "UI_Tank_Idle");
            _cardShooting[i] = false;
            SetActive(Child(card, "Tank01Effect"), false);
        }
    }
    if (focused && isLoadBulletToReady && _owner && !_owner->isMoveRect)
        _owner->SetSelectUsable(true);

    // The shop moves the content itself during an unlock glide; a snap here would pull against it.
    if (!scrollRect || (_owner && _owner->isMoveRect)) return;
    const float speed = std::fabs(scrollRect->velocity().x);
    if (speed < kSnapVelocity && !isScrolling) scrollRect->StopMovement();
    // The speed was read before the stop above, so a row that has just slowed enough starts
    // snapping in this same step.
    if (speed > kSnapVelocity || isScrolling) return;
    SetContentX(SmoothStep(ContentX(), pansPos[static_cast<std::size_t>(selectedPanId)],
                           snapSpeed * fixedDeltaTime));
}

void UICannonScrolling::DemoFire(int card) {
    // A cooldown of 0 means no demonstration, and it also keeps FireVolley from dividing by zero.
    if (isHide || _fireCooltimeSeconds <= 0.0f) return;
    const double now = engine::Time::fixedTime();
    // The time added per call is capped, so returning to a card after a long pause does not
    // release a backlog of volleys.
    _accumulatedTime += static_cast<float>(
        std::clamp(now - _currentTime, 0.0, static_cast<double>(_maxIntervalFrametime)));
    _currentTime = now;
    if (_accumulatedTime < _fireCooltimeSeconds) return;
    FireVolley(card);
    // The remainder carries over: 0.25 gathered against a cooldown of 0.2 leaves 0.05 for the next
    // volley.
    _accumulatedTime -= _fireCooltimeSeconds;
    _accumulatedLerp = _accumulatedTime;
}

float UICannonScrolling::BulletEndY(const engine::GameObject& shot) const {
    const float end = _owner ? _owner->BulletEndY() : 0.0f;
    // The removal test compares the shot's local height.
    const engine::Transform* parent = shot.transform().parent();
    // The parent's height is taken off: a marker at 8 and a parent at 3 give 5.
    return parent ? end - parent->position().y : end;
}

void UICannonScrolling::FireVolley(int card) {
    const int c = instPansIndex[static_cast<std::size_t>(card)];
    engine::Transform* muzzleAt = pansBulletPos[static_cast<std::size_t>(card)];
    // Without a muzzle nothing is fired and the counters stay where they are.
    if (!muzzleAt) return;
    const float perSecond = 1.0f / _fireCooltimeSeconds;
    // Rounds the running total of bullets due, so fractions even out between volleys. At 8 bullets
    // a second and a cooldown of 0.2, each volley is due 1.6: the totals 2, 3, 5, 6, 8 give
    // volleys of 2, 1, 2, 1, 2.
    const auto firedBy = [&](double counter) {
        return std::nearbyint(counter * _bulletPerSeconds / static_cast<double>(perSecond));
    };
    const int n =
        static_cast<int>(firedBy(_progressionVariable) - firedBy(_previousProgressionVariable));
    _progressionVariable += 1.0;
    _previousProgressionVariable += 1.0;
    if (n > 0)
        UIHooks::PlayOneShot(std::string(Defines::LoadSoundForCanonName) + std::to_string(c));

    // An even volley has no middle bullet, so it is shifted by half a gap. For 4 bullets i runs -2
    // to 1, which puts unscaled bullets at -1.5, -0.5, 0.5 and 1.5 gaps; for 3 it runs -1 to 1
    // without a shift.
    const float g = n % 2 == 0 ? _bulletPadding * 0.5f : 0.0f;
    const engine::Vector3 muzzle = muzzleAt->position();
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    for (int i = -(n / 2); i < static_cast<float>(n) / 2.0f; ++i) {
        Bullet* bullet = pools->Pop<Bullet>(kBulletPool);
        // When the pool has nothing to give, the rest of the volley is dropped.
        if (!bullet) return;
        // A pool that grew made its new copies on the play layer.
        bullet->SetBulletAllLayerChange(true, BulletEndY(*bullet->gameObject()));
        bullet->transform().SetPosition(muzzle);
        bullet->transform().SetLocalScale(bullet->localScale);
        // Larger bullets are set wider apart: a scale of 1.6 adds 0.2 to the gap.
        const float p = _bulletPadding + (bullet->localScale.x - 1.0f) / 3.0f;
        const float y = muzzle.y + _startHeightInterval;
        const float fi = static_cast<float>(i);
        const engine::Vector3 finalPoint(g + p * fi + muzzle.x, y, 0.0f);
        // The same fan divided by the start padding: a value of 2 halves the spread at the first
        // point.
        const engine::Vector3 firstPoint(g + p / _startbulletPadding * fi + muzzle.x, y, 0.0f);
        bullet->Set(muzzle, finalPoint, firstPoint, false, _bulletStartSpeed, _bulletSpeed,
                    kDemoPower, true, c);
        _bullets.emplace_back(bullet);
    }
}

void UICannonScrolling::DemoGuidedFire(int card, float fixedDeltaTime) {
    if (isHide) return;
    const int c = instPansIndex[static_cast<std::size_t>(card)];
    const TblCharacter* row = Row(c);
    if (!row || row->isGuided != 1) return;
    _accumulatedGuidedTime += fixedDeltaTime;
    // Missiles keep their own timer, apart from the bullets' cooldown, and also carry the
    // remainder over.
    if (_accumulatedGuidedTime < row->guidedCooltime) return;
    _accumulatedGuidedTime -= row->guidedCooltime;
    const auto at = static_cast<std::size_t>(card);
    // Type 1 fires from both launchers at once. Type 0 takes turns, starting with guidedPos2
    // because the left flag is false after a reset.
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
    // With no launcher part the missile is still fired, from wherever it stands after Set.
    if (launcher) missile->transform().SetPosition(launcher->position());
    _missiles.emplace_back(missile);
}

// The lists also hold shots that have already ended, so only active ones are counted.
int UICannonScrolling::LiveShotCount() const {
    int count = 0;
    for (const auto& b : _bullets)
        if (b && b->gameObject()->activeSelf()) ++count;
    for (const auto& m : _missiles)
        if (m && m->gameObject()->activeSelf()) ++count;
    return count;
}

// Pushes back only shots that are still active, so one that has already ended is not returned
// twice. The lists are emptied here and nowhere else.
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
    // A bullet load still under way checks this flag and the loading cannon reset below, and drops
    // its result.
    isHide = true;
    isStartScroll = false;
    isScrolling = false;
    isLoadBulletToReady = false;
    // With no cannon in focus, the next opening loads the bullets again even for the same card.
    _currentFocusingCannon = -1;
    _loadingCannon = -1;
    _accumulatedTime = 0.0f;
    _accumulatedLerp = 0.0f;
    _accumulatedGuidedTime = 0.0f;
    _isGuidedLeft = false;
    _progressionVariable = 1.0;
    _previousProgressionVariable = 0.0;
    // Has to run before the shop moves the pooled shots back to the play layer.
    ReturnShots();
    for (std::size_t i = 0; i < instPans.size(); ++i) {
        // The stored size is reset along with the card's own, or the next opening would ease on
        // from the old value.
        pansScale[i] = 1.0f;
        if (engine::GameObject* card = instPans[i].Get()) {
            card->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
            SetActive(Child(card, "Tank01Effect"), false);
        }
    }
    _cardShooting.assign(instPans.size(), false);
    if (scrollRect) scrollRect->StopMovement();
    // Position 0 belongs to the first card; the next opening centres the cannon in use.
    SetContentX(0.0f);
}
