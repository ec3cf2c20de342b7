#pragma once
// A coin piece of one denomination (one template and pool per coin row, "Coin_1" ..): thrown
// out of a burst, picked up by the cannon, flown to the coin counter. Its template carries
// the tag "Coin", a body and a trigger circle collider on the root, the animation "Coin", and
// the image child "coin".
//
// The handlers below are bound by name. A thrown coin pops up and falls with its row's
// gravity; its collider waits for the lower half of the screen. It comes to rest on the
// background's floor (the floor's own collider is bouncy for the balls, so the coin's trigger
// does not meet it physically and the landing is done here) and waits there for the cannon.
#include <functional>
#include <optional>

#include "battle/CoinBase.h"
#include "data/CoinState.h"
#include "data/tables/TblCoin.h"
#include "engine/Math.h"

namespace engine {
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine
class AnimationCustom;

class Coin : public CoinBase {
    MN_FSM_HANDLERS(Coin, CoinBase, MN_HANDLER(CoinShoot_EnterState),
                    MN_HANDLER(CoinShoot_OnContactEnter), MN_HANDLER(CoinMove_EnterState),
                    MN_HANDLER(CoinMove_OnUpdate), MN_HANDLER(CoinMove_OnContactEnter),
                    MN_HANDLER(CoinMove_ExitState), MN_HANDLER(CoinAfterPlayerAte_EnterState),
                    MN_HANDLER(CoinStop_EnterState), MN_HANDLER(CoinStop_ExitState))

public:
    using MnFSMBase::Initialize;

    static constexpr int animationStepToUI = 25;        // not used
    static constexpr float animationOpacityMin = 0.2f;  // not used

    // Parts found at creation.
    engine::Rigidbody2D* _rigidbody2D = nullptr;
    engine::CircleCollider2D* _circleCollider2D = nullptr;
    // The denomination's row index and its throw.
    int _index = 0;
    float _gravity = 0.0f;
    float _spreadWidthForce = 0.0f;
    float _spreadHeightForce = 0.0f;
    // Plays "Coin" during the flight to the counter; added at creation.
    AnimationCustom* _animCoin = nullptr;
    // Coins this piece is worth.
    int _myCoin = 0;
    // Picked up.
    bool _marking = false;
    // The manager's payout, with the coin's world position at the pick-up.
    std::function<void(Coin*, engine::Vector3)> _afterPlayerAteCoin;
    engine::Vector3 startPos;
    // The collider is still to be switched on (once the coin is in the lower half).
    bool isColliderCheck = false;
    float velocityXPos = 0.0f;
    float velocityYPos = 0.0f;

    // Finds the parts and adds the animation player.
    void Kel_OnAwake() override;

    // White; simulation and collider off; the denomination's values and gravity; placed at
    // `position` at the screen scale; keeps the payout.
    void Initialize(const TblCoin& tblCoin, engine::Vector2 position,
                    std::function<void(Coin*, engine::Vector3)> afterPlayerAteCoin);
    int GetMyCoin() const { return _myCoin; }

    // The world y at which the coin rests on the background's floor; none without a floor.
    std::optional<float> FloorRestHeight() const;

private:
    engine::SpriteRenderer* _spriteRenderer = nullptr;  // the image of "coin", tinted white
    // Raised at every pick-up, so the end of an earlier flight changes nothing.
    int _flightSerial = 0;

    // Contact with the cannon while not yet picked up.
    void PickUpOnContact(engine::Collider2D& other);
    // Put down on the floor and kept awake, so the cannon's static trigger still meets it.
    void RestOnFloor(float restHeight);

    engine::Routine CoinShoot_EnterState();
    void CoinShoot_OnContactEnter(engine::Collider2D& other);
    engine::Routine CoinMove_EnterState();
    void CoinMove_OnUpdate(float deltaTime);
    void CoinMove_OnContactEnter(engine::Collider2D& other);
    engine::Routine CoinMove_ExitState();
    engine::Routine CoinAfterPlayerAte_EnterState();
    engine::Routine CoinStop_EnterState();
    engine::Routine CoinStop_ExitState();
};
