#pragma once
// The cannon shop's carousel (see UICannon.h for the shop and the card parts).
#include <vector>

#include "engine/Object.h"
#include "framework/MnExtention.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace engine
class Bullet;
class GuidedMissile;
class UICannon;

// The carousel on "Scroll View": lays the cards out, scales and snaps them every physics step,
// focuses the card nearest the centre and runs its demonstration fire.
class UICannonScrolling : public MnExtention {
public:
    // The most fire-timer time one physics step may add (seconds).
    static constexpr float _maxIntervalFrametime = 0.02f;
    // The demonstration's bullets per second, whatever the player's fire rate.
    static constexpr int kDemoBps = 100;
    static constexpr int kDemoPower = 25;
    // Spacing between neighbouring cards beyond a card's width; every card's height.
    static constexpr float kCardGap = 280.0f;
    static constexpr float kCardY = -338.0f;
    // A card this big is the focused one.
    static constexpr float kFocusScale = 1.195f;
    static constexpr float kMaxScale = 1.2f;
    // Below this speed (canvas units a second) the glide gives way to the snap.
    static constexpr float kSnapVelocity = 400.0f;

    // Layout tuning: distance at which a card stops growing, its growth factor, and the
    // SmoothStep rates (per second) of the snap and of the scaling.
    int panOffset = 380;
    float snapSpeed = 10.0f;
    float scaleOffset = 1.0f;
    float scaleSpeed = 15.0f;

    engine::ScrollRect* scrollRect = nullptr;
    engine::RectTransform* contentRect = nullptr;
    std::vector<float> pansPos;  // content x that centres each card
    std::vector<float> pansScale;
    std::vector<engine::Ref<engine::GameObject>> instPans;
    std::vector<int> instPansIndex;
    std::vector<engine::Transform*> pansBulletPos;
    std::vector<engine::Transform*> pansGuidedBulletPos1;
    std::vector<engine::Transform*> pansGuidedBulletPos2;
    int selectedPanId = 0;
    bool isScrolling = false;
    bool isHide = true;
    bool isInitialized = false;
    int _currentFocusingCannon = -1;
    bool isStartScroll = false;
    bool isLoadBulletToReady = false;

    // --- Demonstration fire, from the focused cannon's row (SetInfo) ---
    float _bulletPadding = 0.0f;
    float _startbulletPadding = 1.0f;
    int _bulletPerSeconds = kDemoBps;
    float _fireCooltimeSeconds = 0.0f;
    float _startHeightInterval = 0.0f;
    float _bulletStartSpeed = 0.0f;
    float _bulletSpeed = 0.0f;
    double _currentTime = 0.0;
    float _accumulatedTime = 0.0f;
    float _accumulatedLerp = 0.0f;
    double _progressionVariable = 1.0;
    double _previousProgressionVariable = 0.0;
    float _accumulatedGuidedTime = 0.0f;
    bool _isGuidedLeft = false;

    void SetOwner(UICannon* owner) { _owner = owner; }
    // Finds the scroll view and binds its drag start and end to Scrollings.
    void Kel_OnAwake() override;
    void Kel_OnFixedUpdate(float fixedDeltaTime) override;

    // The player starts (true) or ends (false) a drag.
    void Scrollings(bool scroll);
    // Takes the cards, in shop order, from the cannon manager and lays them out.
    void OnLoadCompleted(const std::vector<int>& shopCannons);
    // The card showing cannon c; −1 when the shop has none.
    int CardOf(int c) const;
    // Centres card i at once and makes it the selected one.
    void CenterOn(int card);
    // Cannon c's firing values; the demonstration bullets go back to the pool.
    void SetInfo(int c);
    void FocusToCharacter(int c, int card);
    // One physics step of demonstration fire and missile fire for card i's cannon.
    void DemoFire(int card);
    void DemoGuidedFire(int card, float fixedDeltaTime);
    // Hidden, nothing focused, timers reset, shots back in the pool, every card at scale 1,
    // content at x 0.
    void ResetCarousel();
    // The demonstration shots still flying.
    int LiveShotCount() const;
    void ReturnShots();
    // The content's x.
    float ContentX() const;
    void SetContentX(float x);

private:
    static void BasePlay(engine::GameObject* card, const char* clip);
    void FireVolley(int card);
    void LaunchMissile(int c, engine::Transform* launcher);
    float BulletEndY(const engine::GameObject& shot) const;

    UICannon* _owner = nullptr;
    std::vector<engine::Ref<Bullet>> _bullets;
    std::vector<engine::Ref<GuidedMissile>> _missiles;
    // Cards playing their shooting clip (so a clip is not restarted every step).
    std::vector<bool> _cardShooting;
    // The cannon whose bullet images are loading for its focus; −1 when none.
    int _loadingCannon = -1;
};
