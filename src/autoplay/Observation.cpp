/*
 * Polls the running game once and turns what it finds into a plain snapshot in the units and axes
 * the agent works in. Observe starts from a default Observation and passes it through the readers,
 * which fill separate fields, so whatever does not exist at the moment, such as the camera, a wall
 * or the cannon, leaves the header's defaults standing. The snapshot holds copies and no pointers
 * into the scene, so it stays readable after game objects are pooled or destroyed. Find, Screen
 * and WorldToScreen then answer from those copies alone.
 */
#include "autoplay/Observation.h"

#include <algorithm>
#include <cmath>

#include "battle/Ball.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleInfo.h"
#include "battle/Coin.h"
#include "battle/CoinSpawnManager.h"
#include "battle/Player.h"
#include "data/BallState.h"
#include "data/CoinState.h"
#include "data/GameInfo.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIHitTest.h"
#include "flow/ScenePlayStateManager.h"
#include "screens/UIManager.h"
#include "screens/UIUpgrade.h"

namespace autoplay {

namespace {

using engine::Vector2;
using engine::Vector3;

// Climbs from the object towards the root, putting each parent's name in front, so a button inside
// a panel gives "Panel/Button_Retry" with the root's own name left out. The object must not be
// null. When it is the root itself the path stays empty and its own name is returned.
std::string PathBelow(const engine::GameObject* object, const engine::GameObject* root) {
    std::string path;
    for (const engine::GameObject* o = object; o && o != root; o = o->parent())
        path = path.empty() ? o->name() : o->name() + "/" + path;
    return path.empty() ? object->name() : path;
}

void ReadScreens(engine::Engine& engine, Observation& o, bool buttons) {
    UIManager* ui = UIManager::ExistingInstance();
    if (!ui) return;
    const float height = static_cast<float>(engine.ScreenHeight());
    for (UIEntity* entity : ui->AllUIEntities()) {
        if (!entity->IsShow()) continue;
        ScreenView screen;
        screen.name = entity->name;
        engine::GameObject* root = entity->gameObject();
        if (engine::Transform* hand = root->transform().Find("Tutorial"))
            screen.hand = hand->gameObject()->activeInHierarchy();
        // The tutorial hand is read before this exit, so the short form carries it as well as the
        // name.
        if (!buttons) {
            o.screens.push_back(std::move(screen));
            continue;
        }
        for (engine::Button* button : root->GetComponentsInChildren<engine::Button>()) {
            auto* rect = button->gameObject()->GetComponent<engine::RectTransform>();
            if (!rect) continue;
            const engine::Rect r = rect->GetScreenRect();
            ButtonView view;
            view.path = PathBelow(button->gameObject(), root);
            view.x = r.x;
            // GetScreenRect measures up from the bottom, so the edge is flipped: on a screen 960
            // high, a rect at y 100 with height 60 gets 960 - 160 = 800. The hit test below takes
            // the unflipped point.
            view.y = height - (r.y + r.height);
            view.width = r.width;
            view.height = r.height;
            view.interactable = button->interactable;
            // The press goes to the nearest button above the topmost graphic at the point.
            engine::Graphic* top =
                engine::UIHitTest::Raycast(Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f});
            // Comparing the owning button rather than the graphic lets a label or icon inside the
            // button count as the button. It is false when no graphic is hit, and it says nothing
            // about interactable: a disabled button can still be reachable.
            view.reachable =
                top && top->gameObject()->GetComponentInParent<engine::Button>() == button;
            screen.buttons.push_back(std::move(view));
        }
        o.screens.push_back(std::move(screen));
    }
}

// Tests 19 rows from 0.05 to 0.95 of the height at 11 points each, from 0.02 to 0.98 of the width,
// so a full pass is 209 hit tests. A row is dropped at its first covered point, which saves the
// rest of its tests.
void ReadFreeRows(engine::Engine& engine, Observation& o) {
    const float w = static_cast<float>(engine.ScreenWidth());
    const float h = static_cast<float>(engine.ScreenHeight());
    for (int row = 1; row < 20; ++row) {
        const float fy = row * 0.05f;
        bool free = true;
        for (int col = 0; col <= 10 && free; ++col) {
            const float fx = 0.02f + col * 0.096f;
            // fy counts from the top while the hit test counts from the bottom, hence 1 - fy: row
            // 0.05 is tested at 0.95 of the height.
            free = !engine::UIHitTest::IsPointerOverUI(Vector2{fx * w, (1.0f - fy) * h});
        }
        if (free) o.freeRows.push_back(fy);
    }
}

void ReadUpgrades(Observation& o) {
    // Until the account's bps passes 1, tab 0 is the only one reported as shown. Level, price and
    // cap are still filled for all the tabs.
    const bool firstTabOnly = GameInfo::account.bps() <= 1;
    for (int tab = 0; tab < UIUpgrade::kTapCount; ++tab) {
        UpgradeView& u = o.upgrades[tab];
        u.level = UIUpgrade::GetLevel(tab);
        u.atCap = UIUpgrade::IsMaxLevel(tab);
        u.price = UIUpgrade::GetPrice(tab);
        u.tabShown = tab == 0 || !firstTabOnly;
    }
}

void ReadField(engine::Engine& engine, Observation& o) {
    engine::Scene& scene = engine.GetScene();
    // The sign is dropped here so that the gravity of balls and coins comes out positive for a
    // downward pull, as the views define it.
    const float g = std::fabs(engine::Physics2D::gravity().y);
    if (engine::GameObject* floor = scene.FindWithTag("Floor")) {
        if (auto* box = floor->GetComponent<engine::BoxCollider2D>()) {
            const Vector3 p = floor->transform().position();
            const Vector3 s = floor->transform().lossyScale();
            // The collider's offset and half height are local, so both are scaled before they are
            // added to the position: at y -8 with no offset, size 2 and scale 1.5, the top lies at
            // -8 + 1 × 1.5 = -6.5.
            o.floorY = p.y + (box->offset().y + box->size().y * 0.5f) * s.y;
        }
    }
    for (const char* name : {"Wall_L", "Wall_R"}) {
        engine::GameObject* wall = scene.Find(name);
        if (!wall) continue;
        auto* box = wall->GetComponent<engine::BoxCollider2D>();
        if (!box) continue;
        const float cx = wall->transform().position().x + box->offset().x;
        const float half = box->size().x * 0.5f * wall->transform().lossyScale().x;
        // The side is decided by where the wall stands, not by its name, and the face towards the
        // field is kept: a centre at -5.5 with half width 0.5 gives a left limit of -5.
        if (cx < 0)
            o.wallLeft = cx + half;
        else
            o.wallRight = cx - half;
    }

    BasePlayer* cannon = GameInfo::battleInfo ? GameInfo::battleInfo->player.Get() : nullptr;
    if (cannon) {
        engine::GameObject* go = cannon->gameObject();
        // An inactive cannon leaves hasCannon false and its measures at zero, so a reader has to
        // check the flag before using them.
        if (go->activeInHierarchy()) {
            o.hasCannon = true;
            const Vector3 p = go->transform().position();
            const Vector3 s = go->transform().lossyScale();
            o.cannon = {p.x, p.y};
            if (auto* box = go->GetComponent<engine::BoxCollider2D>()) {
                o.cannonHalf = {box->size().x * 0.5f * s.x, box->size().y * 0.5f * s.y};
                o.cannonBodyY = box->offset().y * s.y;
            }
            if (engine::Transform* muzzle = cannon->bulletSpawnPosition)
                o.muzzleHeight = muzzle->position().y - p.y;
            o.shielded = cannon->isPlayerRetry;
        }
    }

    // The managers' lists hold what is in play; a scan of the scene would walk every pooled
    // object each frame.
    BallSpawnManager* spawner = BallSpawnManager::ExistingInstance();
    // Stands in for the list when there is no spawner, so the loop runs zero times.
    static const std::vector<Ball*> kNone;
    for (Ball* ball : spawner ? spawner->GetActiveBallList() : kNone) {
        if (!ball || !ball->gameObject()->activeInHierarchy()) continue;
        const StateValue state = ball->GetCurrentState();
        // The state value can hold another type, so Is has to pass before As reads it.
        if (!state.Is<BallState>()) continue;
        const auto s = state.As<BallState>();
        if (s == BallState::BallStateCreate || s == BallState::BallStateDestory) continue;
        BallView b;
        b.id = ball->identifier;
        b.size = ball->GetBallData().ballIndex;
        b.number = ball->GetHealth();
        b.entering = s == BallState::BallStateReady;
        const Vector3 p = ball->transform().position();
        b.position = {p.x, p.y};
        // Without a body the ball is reported at rest with no gravity, and without a circle
        // collider its radius stays at the default 0.5.
        if (ball->_rigidbody2D) {
            b.velocity = ball->_rigidbody2D->velocity();
            b.gravity = g * ball->_rigidbody2D->gravityScale();
        }
        if (ball->_circleCollider2D)
            b.radius = ball->_circleCollider2D->radius() * ball->transform().lossyScale().x;
        o.balls.push_back(b);
    }
    // Ordering by id makes the result independent of how the manager arranges its list.
    std::sort(o.balls.begin(), o.balls.end(),
              [](const BallView& a, const BallView& b) { return a.id < b.id; });

    CoinSpawnManager* coins = CoinSpawnManager::ExistingInstance();
    static const std::vector<engine::Ref<Coin>> kNoCoins;
    for (const engine::Ref<Coin>& ref : coins ? coins->coins : kNoCoins) {
        Coin* coin = ref.Get();
        if (!coin || !coin->gameObject()->activeInHierarchy()) continue;
        const StateValue state = coin->GetCurrentState();
        if (!state.Is<CoinState>()) continue;
        const auto s = state.As<CoinState>();
        if (s == CoinState::CoinAfterPlayerAte) continue;
        CoinView c;
        const Vector3 p = coin->transform().position();
        c.position = {p.x, p.y};
        if (coin->_rigidbody2D) {
            c.velocity = coin->_rigidbody2D->velocity();
            c.gravity = g * coin->_rigidbody2D->gravityScale();
        }
        // Both conditions are needed: a moving coin above world y 0 is reported, but not yet as
        // collectable.
        c.collectable = s == CoinState::CoinMove && c.position.y <= 0.0f;
        o.coins.push_back(c);
    }

    // Bullets fly at the cannon's speed factor × 100 × the physics step (units a second).
    if (cannon) o.bulletSpeed = cannon->_bulletSpeed * 100.0f * engine::Time::fixedDeltaTime();
}

void ReadCamera(engine::Engine& engine, Observation& o) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const float h = static_cast<float>(engine.ScreenHeight());
    // Projecting the origin and the point (1, 1) gives an offset and a scale for each axis, which
    // describes the camera fully as long as it is orthographic and not rotated. The y terms are
    // flipped for the top left origin, so worldToPixelY comes out negative.
    const Vector3 a = camera->WorldToScreenPoint({0, 0, 0});
    const Vector3 b = camera->WorldToScreenPoint({1, 1, 0});
    o.worldOriginPixelX = a.x;
    o.worldToPixelX = b.x - a.x;
    o.worldOriginPixelY = h - a.y;
    o.worldToPixelY = -(b.y - a.y);
    const Vector3 top = camera->ScreenToWorldPoint({0, h, 0});
    o.fieldTop = top.y;
}

}  // namespace

// Returns the first match or null, which is also the answer when the screen was read without
// detail. The pointer leads into this view's vector, so it is good only while the view lives
// unchanged.
const ButtonView* ScreenView::Find(const std::string& path) const {
    for (const ButtonView& b : buttons)
        if (b.path == path) return &b;
    return nullptr;
}

const ScreenView* Observation::Screen(const std::string& name) const {
    for (const ScreenView& s : screens)
        if (s.name == name) return &s;
    return nullptr;
}

// With the default mapping, world (2, 3) becomes x = 270 + 2 × 54 = 378 and y = 480 - 3 × 54 =
// 318.
Vector2 Observation::WorldToScreen(Vector2 world) const {
    return {worldOriginPixelX + world.x * worldToPixelX,
            worldOriginPixelY + world.y * worldToPixelY};
}

Observation Observe(engine::Engine& engine, bool detail, bool rows) {
    Observation o;
    o.time = engine.GetTime().unscaledTime;
    o.screenWidth = engine.ScreenWidth();
    o.screenHeight = engine.ScreenHeight();
    // Before the flow manager exists the name stays empty, which the recorder sees as just another
    // state.
    if (ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance())
        o.flow = flow->GetState().Name();
    const Account& account = GameInfo::account;
    o.level = account.level();
    o.gold = account.GetGold();
    o.extraLives = account.GetExtraLife();
    ReadCamera(engine, o);
    ReadField(engine, o);
    ReadScreens(engine, o, detail);
    if (rows) ReadFreeRows(engine, o);
    ReadUpgrades(o);
    return o;
}

}  // namespace autoplay
