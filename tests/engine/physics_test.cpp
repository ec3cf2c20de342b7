/*
 * Runs the 2D physics through whole simulated frames and checks what game code can observe: poses,
 * velocities, overlap queries and contact callbacks. Most scenes are a static floor and a falling
 * ball built by the fixture, with a ContactLog on one or both sides whose entries are compared
 * after the run. Tests that loop over a table replace the engine for each case, so pointers into
 * the previous scene are dead from then on. Frames and physics steps are not the same thing, so
 * where the exact number of steps matters a StepCounter supplies it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "EngineFixture.h"
#include "engine/Collider2D.h"
#include "engine/Collision2D.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Rounded rather than truncated because the quotient of two floats can land just below a whole
// number: step 3 might come out as 2.9999998 and would be cut to 2. The index only makes sense
// while the step length stays unchanged during a run.
long StepIndex() {
    return std::lround(Time::fixedTime() / Time::fixedDeltaTime());
}

// What one side saw of a solid contact, copied while the pointers are valid.
struct CollisionSeen {
    std::string otherName;
    std::string otherTag;
    // Seen from the listener, `collider`, `gameObject` and `rigidbody` belong to the object it
    // touched, while `otherCollider` and `otherRigidbody` are its own. In the ball's record
    // `collider` is the floor's box and `otherCollider` the ball's circle.
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    GameObject* gameObject = nullptr;
    // Null when the touched object has no body component, as with the floor.
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    // The touched object's velocity minus the listener's own, so the two sides of one contact get
    // opposite signs.
    Vector2 relativeVelocity;
    // Points towards the listener: up for a ball on the floor, down for the floor beneath it.
    Vector2 normal;
    int contactCount = 0;
};

// Records every contact callback as (kind, other object's name, step) and can act on it.
struct ContactLog : Component {
    struct Entry {
        std::string kind;
        std::string other;
        long step;
    };
    std::vector<Entry> entries;
    std::vector<CollisionSeen> collisions;
    // Optional hook, called after the entry is stored, so the log already holds the callback that
    // a test is reacting to.
    std::function<void(const std::string& kind)> onContact;

    void OnTriggerEnter2D(Collider2D& other) override { Record("enter", other); }
    void OnTriggerStay2D(Collider2D& other) override { Record("stay", other); }
    void OnTriggerExit2D(Collider2D& other) override { Record("exit", other); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        // Filled by position, so this list must follow the order of the fields in CollisionSeen.
        // Swapping the two colliders or the two bodies would still compile. A collision is
        // expected to have at least one contact point, as the first one supplies the normal.
        collisions.push_back({c.gameObject->name(), c.collider->gameObject()->tag(), c.collider,
                              c.otherCollider, c.gameObject, c.rigidbody, c.otherRigidbody,
                              c.relativeVelocity, c.GetContact(0).normal, c.contactCount});
        Record("collision", *c.collider);
    }
    // Copies the name and step before calling the hook, since the hook may deactivate or destroy
    // either object. The reference to `other` isn't used after that.
    void Record(const std::string& kind, Collider2D& other) {
        entries.push_back({kind, other.gameObject()->name(), StepIndex()});
        if (onContact) onContact(kind);
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : entries) n += e.kind == kind;
        return n;
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (auto& e : entries) out.push_back(e.kind);
        return out;
    }
};

// Counts physics steps. Put on an object in the running scene, it lets a test work out simulated
// time as steps times the step length instead of guessing it from frames.
struct StepCounter : Component {
    int steps = 0;
    void FixedUpdate(float) override { ++steps; }
};

class PhysicsTest : public EngineTest {
protected:
    // A static 10 x 1 box centred at y (its top at y + 0.5).
    GameObject* Floor(float y = 0.0f, std::string name = "Floor") {
        GameObject* o = scene().CreateGameObject(std::move(name));
        o->SetTag("Ground");
        o->transform().SetPosition({0.0f, y});
        // No Rigidbody2D is added, and that is what makes the floor static.
        o->AddComponent<BoxCollider2D>()->SetSize({10.0f, 1.0f});
        return o;
    }
    // A dynamic ball of radius 0.5.
    GameObject* Ball(Vector2 at, std::string name = "Ball") {
        GameObject* o = scene().CreateGameObject(std::move(name));
        o->SetTag("Ball");
        o->transform().SetPosition(at);
        o->AddComponent<Rigidbody2D>();
        // The radius is the collider's default, and the resting heights in these tests depend on
        // it: floor top 0.5 plus radius 0.5 puts the centre at 1.0.
        o->AddComponent<CircleCollider2D>();
        return o;
    }
    // Turns seconds into frames at 60 a second and cuts off any fraction, so 1.5 gives 90 frames.
    void RunSeconds(float seconds) { engine->RunFrames(static_cast<int>(seconds * 60.0f)); }
    // Runs frames until exactly one more physics step has happened.
    void RunOneStep(StepCounter* counter) {
        // A frame may pass without a step: with 0.02 s steps at 60 frames a second, only five
        // frames in six run one, so the loop goes on until the count moves. The counter must sit
        // on an active object in the current scene, or the loop would not end.
        int before = counter->steps;
        while (counter->steps == before) engine->RunSimulatedFrame();
    }
};

TEST_F(PhysicsTest, FallingBallHitsTheFloorOnceAndRestsOnIt) {
    GameObject* floor = Floor();
    // The centre falls from 3.0 to 1.0, so the ball lands at about sqrt(2 * 9.81 * 2) = 6.3 m/s.
    // Three seconds leave plenty of time for it to settle.
    GameObject* ball = Ball({0.0f, 3.0f});
    auto* floorLog = floor->AddComponent<ContactLog>();
    auto* ballLog = ball->AddComponent<ContactLog>();
    auto* rb = ball->GetComponent<Rigidbody2D>();
    auto* ballCollider = ball->GetComponent<CircleCollider2D>();
    auto* floorCollider = floor->GetComponent<BoxCollider2D>();

    RunSeconds(3.0f);

    ASSERT_EQ(ballLog->collisions.size(), 1u);
    ASSERT_EQ(floorLog->collisions.size(), 1u);
    // A solid pair produces no trigger events, and lying on the floor doesn't count as a second
    // hit.
    EXPECT_EQ(ballLog->Kinds(), (std::vector<std::string>{"collision"}));
    const CollisionSeen& seenByBall = ballLog->collisions[0];
    EXPECT_EQ(seenByBall.otherName, "Floor");
    EXPECT_EQ(seenByBall.otherTag, "Ground");
    EXPECT_EQ(seenByBall.collider, floorCollider);
    EXPECT_EQ(seenByBall.otherCollider, ballCollider);
    EXPECT_EQ(seenByBall.gameObject, floor);
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.otherRigidbody, rb);
    EXPECT_EQ(seenByBall.contactCount, 1);
    EXPECT_NEAR(seenByBall.normal.y, 1.0f, 1e-4f) << "points from the floor towards the ball";
    EXPECT_GT(seenByBall.relativeVelocity.y, 5.0f) << "impact after a 1.5 m fall is ~5.4 m/s";

    const CollisionSeen& seenByFloor = floorLog->collisions[0];
    EXPECT_EQ(seenByFloor.otherName, "Ball");
    EXPECT_EQ(seenByFloor.otherTag, "Ball");
    EXPECT_EQ(seenByFloor.collider, ballCollider);
    EXPECT_EQ(seenByFloor.otherCollider, floorCollider);
    EXPECT_EQ(seenByFloor.rigidbody, rb);
    EXPECT_NEAR(seenByFloor.normal.y, -1.0f, 1e-4f);
    // Both sides describe the same impact. The ball sees 0 - (-6.3) = +6.3 and the floor sees
    // -6.3.
    EXPECT_NEAR(seenByFloor.relativeVelocity.y, -seenByBall.relativeVelocity.y, 1e-4f);

    // Floor top at 0.5, radius 0.5; Box2D keeps a skin of about a centimetre.
    EXPECT_NEAR(rb->position().y, 1.0f, 0.02f);
    EXPECT_NEAR(rb->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.05f);
    EXPECT_EQ(Vector2(ball->transform().position()), rb->position()) << "pose written back";
}

TEST_F(PhysicsTest, CollidersAttachToTheNearestBodyWhateverTheOrder) {
    struct Case {
        const char* name;
        // Builds a falling thing above the floor; returns the object to watch and its collider.
        std::function<std::pair<GameObject*, Collider2D*>(Scene&)> build;
        // The floor's top is at 0.5, so this is 0.5 plus the effective radius, less however far
        // the circle's centre sits above the watched object.
        float restY;  // the watched object's height at rest
    };
    const Case cases[] = {
        {"collider added before the body",
         [](Scene& s) {
             GameObject* o = s.CreateGameObject("B");
             o->transform().SetPosition({0.0f, 3.0f});
             // The circle exists before there is a body to carry it, so adding the body has to
             // take over a collider that is already in place.
             auto* c = o->AddComponent<CircleCollider2D>();
             o->AddComponent<Rigidbody2D>();
             return std::pair{o, static_cast<Collider2D*>(c)};
         },
         1.0f},
        {"collider on a child, body on the parent",
         [](Scene& s) {
             GameObject* o = s.CreateGameObject("B");
             o->transform().SetPosition({0.0f, 3.0f});
             o->AddComponent<Rigidbody2D>();
             GameObject* child = s.CreateGameObject("C", o);
             // The circle's centre is 0.5 above the parent. It comes to rest at 1.0, which leaves
             // the parent, the object being watched, at 0.5.
             child->transform().SetLocalPosition({0.0f, 0.5f});
             auto* c = child->AddComponent<CircleCollider2D>();
             return std::pair{o, static_cast<Collider2D*>(c)};
         },
         0.5f},
        {"scaled object doubles the radius",
         [](Scene& s) {
             GameObject* o = s.CreateGameObject("B");
             o->transform().SetPosition({0.0f, 3.0f});
             // Only x is scaled, yet the circle stays a circle and takes the larger factor: radius
             // 0.5 * 2 = 1.0, resting at 0.5 + 1.0 = 1.5.
             o->transform().SetLocalScale({2.0f, 1.0f, 1.0f});
             o->AddComponent<Rigidbody2D>();
             auto* c = o->AddComponent<CircleCollider2D>();
             return std::pair{o, static_cast<Collider2D*>(c)};
         },
         1.5f},
        {"offset moves the shape",
         [](Scene& s) {
             GameObject* o = s.CreateGameObject("B");
             o->transform().SetPosition({0.0f, 3.0f});
             o->AddComponent<Rigidbody2D>();
             auto* c = o->AddComponent<CircleCollider2D>();
             // The circle hangs 0.5 below its object, so when its centre rests at 1.0 the object
             // is at 1.5.
             c->SetOffset({0.0f, -0.5f});
             return std::pair{o, static_cast<Collider2D*>(c)};
         },
         1.5f},
        {"built inactive, activated later",
         [](Scene& s) {
             GameObject* o = s.CreateGameObject("B");
             // Both components are added while the object is inactive, so the later activation has
             // to bring body and shape into the world together.
             o->SetActive(false);
             o->transform().SetPosition({0.0f, 3.0f});
             auto* c = o->AddComponent<CircleCollider2D>();
             o->AddComponent<Rigidbody2D>();
             o->SetActive(true);
             return std::pair{o, static_cast<Collider2D*>(c)};
         },
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed before the next one is built. Assigning straight over it would construct the
        // new engine while the old one was still alive.
        engine.reset();
        engine = std::make_unique<Engine>();
        Floor();
        auto [object, collider] = c.build(scene());
        RunSeconds(3.0f);
        ASSERT_NE(collider->attachedRigidbody(), nullptr);
        EXPECT_EQ(collider->attachedRigidbody(), object->GetComponent<Rigidbody2D>());
        EXPECT_NEAR(object->transform().position().y, c.restY, 0.02f);
    }
}

TEST_F(PhysicsTest, ScalingAtRunTimeGrowsTheShapeWithoutANewContact) {
    Floor();
    GameObject* ball = Ball({0.0f, 2.0f});
    auto* log = ball->AddComponent<ContactLog>();
    RunSeconds(2.0f);
    ASSERT_NEAR(ball->transform().position().y, 1.0f, 0.02f);
    // The radius goes from 0.5 to 1.0 while the ball is touching the floor, so the larger circle
    // starts out overlapping it and has to be pushed up until its centre is at 0.5 + 1.0 = 1.5.
    ball->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    RunSeconds(2.0f);
    EXPECT_NEAR(ball->transform().position().y, 1.5f, 0.02f);
    EXPECT_EQ(log->collisions.size(), 1u) << "the touching pair carried on";
}

TEST_F(PhysicsTest, SensorInThePathReportsEnterStaysExitInOrderOnBothSides) {
    GameObject* sensor = scene().CreateGameObject("Sensor");
    sensor->SetTag("Zone");
    // The zone spans y 1.5 to 2.5. A ball of radius 0.5 starts to touch it with its centre at 3.0
    // and leaves with its centre at 1.0, which gives several steps inside on the way down.
    sensor->transform().SetPosition({0.0f, 2.0f});
    auto* box = sensor->AddComponent<BoxCollider2D>();
    box->SetSize({4.0f, 1.0f});
    box->SetIsTrigger(true);
    // Top at -2.5, well clear of the zone, so the ball has left the sensor before it lands.
    Floor(-3.0f);
    GameObject* ball = Ball({0.0f, 4.0f});
    auto* ballLog = ball->AddComponent<ContactLog>();
    auto* sensorLog = sensor->AddComponent<ContactLog>();

    RunSeconds(3.0f);

    for (ContactLog* log : {ballLog, sensorLog}) {
        // The ball's landing is in its log as well, after the exit, and would break the check on
        // the last entry, so only trigger events are kept.
        std::vector<ContactLog::Entry> triggers;
        for (auto& e : log->entries)
            if (e.kind != "collision") triggers.push_back(e);
        // Enter, at least one stay, and exit. The accesses to the last two entries below also rely
        // on it.
        ASSERT_GE(triggers.size(), 3u);
        EXPECT_EQ(triggers.front().kind, "enter");
        EXPECT_EQ(triggers.back().kind, "exit");
        // Covers only the entries between the first and the last. Writing i + 1 < size, not i <
        // size - 1, keeps the unsigned arithmetic from wrapping on a short list.
        for (std::size_t i = 1; i + 1 < triggers.size(); ++i) {
            EXPECT_EQ(triggers[i].kind, "stay");
            EXPECT_EQ(triggers[i].step, triggers[i - 1].step + 1) << "one stay every step";
        }
        // The exit takes the place of a stay: it comes one step after the last one, not in the
        // same step and not after a gap.
        EXPECT_EQ(triggers.back().step, triggers[triggers.size() - 2].step + 1);
    }
    EXPECT_EQ(ballLog->entries.front().other, "Sensor");
    EXPECT_EQ(sensorLog->entries.front().other, "Ball");
    EXPECT_EQ(ballLog->Count("collision"), 1) << "the ball still lands on the floor below";
    EXPECT_EQ(ballLog->Count("enter"), 1);
    EXPECT_EQ(sensorLog->Count("collision"), 0);
}

TEST_F(PhysicsTest, TriggersNeedADynamicBodyOnOneSide) {
    struct Case {
        const char* name;
        RigidbodyType2D targetType;  // the thing the kinematic sensor sweeps through
        bool hasBody;
        bool expectEvents;
    };
    const Case cases[] = {
        {"static collider", RigidbodyType2D::Static, false, false},
        {"kinematic body", RigidbodyType2D::Kinematic, true, false},
        {"dynamic body", RigidbodyType2D::Dynamic, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine = std::make_unique<Engine>();
        GameObject* sweeper = scene().CreateGameObject("Sweeper");
        sweeper->transform().SetPosition({-3.0f, 0.0f});
        auto* rb = sweeper->AddComponent<Rigidbody2D>();
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        // Starts at x = -3 and covers about 6 m in the two seconds, so it passes right through the
        // target at the origin and out the other side.
        rb->SetVelocity({3.0f, 0.0f});
        sweeper->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
        auto* log = sweeper->AddComponent<ContactLog>();
        GameObject* target = scene().CreateGameObject("Target");
        // The static case gets no Rigidbody2D at all, so its targetType is not applied.
        if (c.hasBody) {
            auto* trb = target->AddComponent<Rigidbody2D>();
            trb->SetBodyType(c.targetType);
            // Without this the dynamic target would fall out of the sweeper's path before being
            // reached.
            trb->SetGravityScale(0.0f);
        }
        target->AddComponent<BoxCollider2D>();
        RunSeconds(2.0f);
        // Box2D makes a contact only if at least one of the two bodies is dynamic, trigger or not.
        // The sweeper is kinematic, so everything depends on the target.
        EXPECT_EQ(log->Count("enter"), c.expectEvents ? 1 : 0);
        EXPECT_EQ(log->Count("exit"), c.expectEvents ? 1 : 0);
    }
}

// Deactivating or destroying either object from inside either side's first callback.
enum class Action { Deactivate, Destroy };
using CallbackCase = std::tuple<bool /*trigger*/, bool /*ballActs*/, bool /*targetSelf*/, Action>;

// Three flags and two actions give 2 * 2 * 2 * 2 = 16 runs of the test below.
class PhysicsCallbackSafety : public PhysicsTest,
                              public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(PhysicsCallbackSafety, ActedOnObjectHearsNothingMoreAndTheOtherSideEndsCleanly) {
    auto [trigger, ballActs, targetSelf, action] = GetParam();
    GameObject* pad = scene().CreateGameObject("Pad");
    pad->transform().SetPosition({0.0f, 0.0f});
    auto* box = pad->AddComponent<BoxCollider2D>();
    box->SetSize({4.0f, 1.0f});
    box->SetIsTrigger(trigger);
    GameObject* ball = Ball({0.0f, 2.0f});
    auto* ballLog = ball->AddComponent<ContactLog>();
    auto* padLog = pad->AddComponent<ContactLog>();

    // The target is the ball when the ball acts on itself or the pad acts on the other side, and
    // the pad otherwise. For instance ballActs = true with targetSelf = false gives the pad.
    GameObject* target = (ballActs == targetSelf) ? ball : pad;
    ContactLog* actorLog = ballActs ? ballLog : padLog;
    ContactLog* targetLog = target == ball ? ballLog : padLog;
    ContactLog* survivorLog = target == ball ? padLog : ballLog;
    // Copied now because a destroyed target can't be asked for its name afterwards.
    const std::string targetName = target->name();
    const std::string firstKind = trigger ? "enter" : "collision";
    bool acted = false;
    int lateCalls = 0;  // callbacks reaching the target after the action
    // Makes one hook per log. `who` is captured by value because it is a parameter that is gone
    // once the outer lambda returns; the rest is captured by reference and lives until the end of
    // the test.
    auto hook = [&](ContactLog* who) {
        return [&, who](const std::string& kind) {
            // Checked first, so anything the target hears after the action counts as late, even
            // when the target is also the actor.
            if (who == targetLog && acted) {
                ++lateCalls;
                return;
            }
            if (who != actorLog || acted || kind != firstKind) return;
            // Set before the action, so a callback raised from within SetActive or Destroy would
            // already be counted, and the action can't run twice.
            acted = true;
            if (action == Action::Deactivate)
                target->SetActive(false);
            else
                scene().Destroy(target);
        };
    };
    ballLog->onContact = hook(ballLog);
    padLog->onContact = hook(padLog);
    // Tells after the run whether the target still exists. Raw pointers to a destroyed target
    // dangle by then, so the checks below go through this, the copied name and the survivor's log.
    Ref<GameObject> targetRef(target);

    // Long enough even for a trigger pad: the ball has left it once its centre is at -1.0, a 3 m
    // fall that takes about 0.8 s.
    RunSeconds(1.5f);

    ASSERT_TRUE(acted);
    EXPECT_EQ(lateCalls, 0) << "an inactive or doomed object gets no callbacks";
    EXPECT_EQ(static_cast<bool>(targetRef), action == Action::Deactivate);
    // The survivor heard the touch begin, whichever side was called first.
    ASSERT_FALSE(survivorLog->entries.empty());
    EXPECT_EQ(survivorLog->entries.front().kind, firstKind);
    EXPECT_EQ(survivorLog->entries.front().other, targetName);
    if (trigger) {
        // A deactivated collider is still alive, so it is handed over in an exit; a destroyed
        // one is gone and there is nothing to hand over.
        EXPECT_EQ(survivorLog->Count("exit"), action == Action::Deactivate ? 1 : 0);
        EXPECT_EQ(survivorLog->Count("enter"), 1);
    } else {
        EXPECT_EQ(survivorLog->Count("collision"), 1);
    }
    // Whichever way the contact ended, no record of the pair may stay behind, since it would refer
    // to an object that is inactive or gone.
    EXPECT_EQ(engine->GetPhysics().ContactPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllSides, PhysicsCallbackSafety,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool(),
                                            ::testing::Values(Action::Deactivate, Action::Destroy)),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) {
                             // The tuple's order is that of the generators above: trigger,
                             // ballActs, targetSelf, action. GoogleTest wants unique names made of
                             // letters, digits and underscores, for example
                             // Trigger_PadActs_OnSelf_Destroy.
                             const CallbackCase& c = info.param;
                             return std::string(std::get<0>(c) ? "Trigger" : "Solid") +
                                    (std::get<1>(c) ? "_BallActs" : "_PadActs") +
                                    (std::get<2>(c) ? "_OnSelf" : "_OnOther") +
                                    (std::get<3>(c) == Action::Deactivate ? "_Deactivate"
                                                                          : "_Destroy");
                         });

TEST_F(PhysicsTest, ReconfiguringBothSidesInsideACallbackIsSafe) {
    GameObject* sensor = scene().CreateGameObject("Sensor");
    auto* box = sensor->AddComponent<BoxCollider2D>();
    box->SetSize({4.0f, 1.0f});
    box->SetIsTrigger(true);
    GameObject* ball = Ball({0.0f, 2.0f});
    auto* ballLog = ball->AddComponent<ContactLog>();
    auto* sensorLog = sensor->AddComponent<ContactLog>();
    auto* rb = ball->GetComponent<Rigidbody2D>();
    sensorLog->onContact = [&](const std::string& kind) {
        // The exit that follows comes through here too; returning keeps the changes from being
        // made a second time.
        if (kind != "enter") return;
        // Several of the changes below would end the contact by themselves: the ball is moved far
        // away, loses its dynamic type, and the sensor's collider is switched off. Together they
        // must still produce just one exit on each side.
        rb->SetPosition({20.0f, 20.0f});
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        ball->SetLayer(5);
        ball->AddComponent<BoxCollider2D>();
        box->SetEnabled(false);
    };
    RunSeconds(1.0f);
    EXPECT_EQ(ballLog->Kinds(), (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(sensorLog->Kinds(), (std::vector<std::string>{"enter", "exit"}))
        << "a disabled collider on an active object still hears its exit";
    // The collider added inside the callback is really there, next to the original circle.
    EXPECT_EQ(ball->GetComponents<Collider2D>().size(), 2u);
    EXPECT_EQ(engine->GetPhysics().ContactPairCount(), 0u);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhetherTheBallLands) {
    // When the ball's layer and the floor's stop colliding: not at all, before the fall, or once
    // the ball is lying on the floor, either by changing the matrix or by changing the ball's
    // layer.
    enum class When { Never, Before, AfterResting, LayerChangedAfterResting };
    struct Case {
        const char* name;
        When when;
        bool lands;
        // Defaults, so a row names layers only if it needs others. The pair of ball and floor is
        // ignored only in some rows, the pair of other and floor in all of them.
        int ball = 8, floor = 9, other = 7;  // `other` is ignored with the floor's layer
    };
    // Layers from 15 up share one of Box2D's categories; the matrix still holds exactly.
    const Case cases[] = {
        {"no ignore", When::Never, true},
        {"ignored before the fall", When::Before, false},
        {"ignored once resting", When::AfterResting, false},
        {"moved onto an ignored layer once resting", When::LayerChangedAfterResting, false},
        {"high layers ignored", When::Before, false, 20, 21, 22},
        {"high layers, another one ignored", When::Never, true, 20, 21, 22},
        {"low and high layer ignored", When::Before, false, 3, 28, 29},
        {"moved onto an ignored high layer", When::LayerChangedAfterResting, false, 8, 9, 25},
        {"high floor, its high neighbour ignored", When::Never, true, 16, 31, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine = std::make_unique<Engine>();
        GameObject* floor = Floor();
        floor->SetLayer(c.floor);
        GameObject* ball = Ball({0.0f, 2.0f});
        ball->SetLayer(c.ball);
        auto* log = ball->AddComponent<ContactLog>();
        if (c.when == When::Before) Physics2D::IgnoreLayerCollision(c.ball, c.floor);
        Physics2D::IgnoreLayerCollision(c.other, c.floor);  // a layer the ball is not on yet
        // The ball has 1 m to fall, under half a second, so it is at rest when the matrix or its
        // layer changes below.
        RunSeconds(1.5f);
        // Arguments in the opposite order to the call before the fall: the pair has no direction,
        // which the end of this test checks as well.
        if (c.when == When::AfterResting) Physics2D::IgnoreLayerCollision(c.floor, c.ball);
        // No further ignore call is needed, because this layer was already ignored with the
        // floor's before the run.
        if (c.when == When::LayerChangedAfterResting) ball->SetLayer(c.other);
        RunSeconds(1.5f);
        float y = ball->transform().position().y;
        if (c.lands) {
            EXPECT_NEAR(y, 1.0f, 0.02f);
        } else {
            // A ball let go at 1.0 drops about 11 m in the remaining 1.5 s, so -2 leaves a wide
            // margin.
            EXPECT_LT(y, -2.0f) << "fell through the floor";
        }
        // Where the change comes after resting, the landing has already been reported, so one
        // collision is expected even though the ball then falls through.
        EXPECT_EQ(log->Count("collision"), c.when == When::Before ? 0 : 1);
    }
    engine.reset();
    engine = std::make_unique<Engine>();
    // Layers 7 and 9 were set to ignore each other under earlier engines in the loop, so a matrix
    // that outlived its engine would show up here.
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(7, 9)) << "a new engine starts clean";
    Physics2D::IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 3));
    Physics2D::IgnoreLayerCollision(4, 3, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 4));
}

TEST_F(PhysicsTest, ConstraintsHoldTheirAxis) {
    struct Case {
        const char* name;
        RigidbodyConstraints2D constraints;
        Vector2 velocity;
        float spin;  // degrees per second
    };
    const Case cases[] = {
        {"freeze x under a sideways velocity",
         RigidbodyConstraints2D::FreezePositionX,
         {5.0f, 0.0f},
         0.0f},
        {"freeze y under gravity and an upward throw",
         RigidbodyConstraints2D::FreezePositionY,
         {3.0f, 5.0f},
         0.0f},
        {"freeze rotation under a spin",
         RigidbodyConstraints2D::FreezeRotation,
         {0.0f, 0.0f},
         90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine = std::make_unique<Engine>();
        GameObject* ball = Ball({1.0f, 2.0f});
        auto* rb = ball->GetComponent<Rigidbody2D>();
        rb->SetConstraints(c.constraints);
        rb->SetVelocity(c.velocity);
        rb->SetAngularVelocity(c.spin);
        RunSeconds(1.0f);
        Vector3 p = ball->transform().position();
        // Neither flag is set in the rotation case, which is then judged by the spin check alone.
        bool fx = HasConstraint(c.constraints, RigidbodyConstraints2D::FreezePositionX);
        bool fy = HasConstraint(c.constraints, RigidbodyConstraints2D::FreezePositionY);
        if (fx) {
            // Compared exactly: a frozen axis must not drift even by a rounding error.
            EXPECT_EQ(p.x, 1.0f);
            // Free fall for a second from 2.0 ends near -2.9.
            EXPECT_LT(p.y, -1.0f) << "the free axis still falls";
        }
        if (fy) {
            EXPECT_EQ(p.y, 2.0f);
            // At 3 m/s for about a second from x = 1 the ball gets to about 4.
            EXPECT_GT(p.x, 3.0f) << "the free axis still moves";
        }
        if (c.spin != 0.0f) {
            EXPECT_EQ(ball->transform().rotation(), 0.0f);
        }
    }
}

TEST_F(PhysicsTest, GravityScaleScalesTheFall) {
    // Box2D integrates v += h g s, then x += h v: after n steps y drops h^2 g s n (n + 1) / 2.
    for (float scale : {0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        engine.reset();
        engine = std::make_unique<Engine>();
        auto* counter = scene().CreateGameObject("Clock")->AddComponent<StepCounter>();
        GameObject* ball = Ball({0.0f, 10.0f});
        ball->GetComponent<Rigidbody2D>()->SetGravityScale(scale);
        RunSeconds(1.0f);
        // The step count is read back, not assumed. With h = 0.02, n = 50 and scale 1 the drop is
        // 0.0004 * 9.81 * 1275 = 5.003, so y is 4.997. The textbook g t^2 / 2 gives 4.905, too far
        // off for the tolerance below.
        double h = Time::fixedDeltaTime(), n = counter->steps;
        double expected = 10.0 - h * h * 9.81 * scale * n * (n + 1) / 2;
        EXPECT_NEAR(ball->transform().position().y, expected, 1e-3);
        if (scale == 0.0f) {
            // Without gravity nothing may touch the height, so this one is exact.
            EXPECT_EQ(ball->transform().position().y, 10.0f);
        }
    }
}

TEST_F(PhysicsTest, ForceActsForOneStepAndImpulseAtOnce) {
    struct Case {
        float mass;
        Vector2 force;
        ForceMode2D mode;
        Vector2 expectedVelocity;  // after one step
    };
    const float h = 0.02f;
    // A force changes velocity by force / mass * h, an impulse by impulse / mass with no time in
    // it. So 10 on mass 1 gives 0.2 m/s after one step, 10 on mass 2 gives 0.1, and an impulse of
    // 3 on mass 0.5 gives 6 at once.
    const Case cases[] = {
        {1.0f, {10.0f, 0.0f}, ForceMode2D::Force, {10.0f * h, 0.0f}},
        {2.0f, {10.0f, -4.0f}, ForceMode2D::Force, {5.0f * h, -2.0f * h}},
        {0.5f, {0.0f, 3.0f}, ForceMode2D::Impulse, {0.0f, 6.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        engine.reset();
        engine = std::make_unique<Engine>();
        // Set on each new engine so that its step is the same h the expected values were worked
        // out with.
        Time::SetFixedDeltaTime(h);
        auto* counter = scene().CreateGameObject("Clock")->AddComponent<StepCounter>();
        GameObject* ball = Ball({0.0f, 0.0f});
        ball->transform().SetLocalScale({3.0f, 3.0f, 1.0f});  // area must not change the mass
        auto* rb = ball->GetComponent<Rigidbody2D>();
        rb->SetGravityScale(0.0f);
        rb->SetAngularDrag(0.0f);
        rb->SetMass(c.mass);
        engine->RunSimulatedFrame();
        rb->AddForce(c.force, c.mode);
        RunOneStep(counter);
        EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, 1e-5f);
        EXPECT_NEAR(rb->velocity().y, c.expectedVelocity.y, 1e-5f);
        // Two further steps tell a force used once from one that stays on: in the first case the
        // speed would grow from 0.2 to 0.6.
        RunOneStep(counter);
        RunOneStep(counter);
        EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, 1e-5f) << "applied once";
        EXPECT_NEAR(rb->velocity().y, c.expectedVelocity.y, 1e-5f);
    }
}

TEST_F(PhysicsTest, BouncinessDecidesTheRebound) {
    struct Case {
        const char* name;
        float ballBounce;
        float floorBounce;
        bool rebounds;
    };
    const Case cases[] = {
        {"bouncy ball", 1.0f, 0.0f, true},
        {"bouncy floor (the larger wins)", 0.0f, 1.0f, true},
        {"dead ball", 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine = std::make_unique<Engine>();
        GameObject* floor = Floor();
        // The second value is the bounciness; the first is the same on both sides and in each
        // case.
        floor->GetComponent<Collider2D>()->SetSharedMaterial({0.4f, c.floorBounce});
        GameObject* ball = Ball({0.0f, 6.0f});
        ball->GetComponent<Collider2D>()->SetSharedMaterial({0.4f, c.ballBounce});
        ball->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -10.0f});
        auto* log = ball->AddComponent<ContactLog>();
        // Lower than anything the ball reaches, so the first height after the impact replaces it.
        float apex = -100.0f;
        for (int frame = 0; frame < 180; ++frame) {
            engine->RunSimulatedFrame();
            // Heights count only from the first hit on, otherwise the starting height of 6 would
            // pass for the rebound of a dead ball.
            if (log->Count("collision") > 0) apex = std::max(apex, ball->transform().position().y);
        }
        ASSERT_GE(log->Count("collision"), 1);
        // Without loss the rebound peaks where 10 m/s down from 6 m would: 1 + 198 / (2 g).
        const float lossless = 1.0f + 198.0f / (2.0f * 9.81f);
        // The 198 is 10^2 + 2 * 9.81 * 5, the squared speed after 5 m of fall from 10 m/s. That
        // makes the lossless peak about 11.1, and 90 percent of the rise puts the limit near 10.1.
        // A dead ball has to stay close to its resting height of 1.0.
        if (c.rebounds)
            EXPECT_GT(apex, 1.0f + 0.9f * (lossless - 1.0f));
        else
            EXPECT_LT(apex, 1.2f);
    }
}

TEST_F(PhysicsTest, BodyTypesAndSimulatedSwitch) {
    Floor();
    // Starts inside the floor, which spans x -5 to 5 and y -0.5 to 0.5, so a body that answered to
    // contacts would be pushed out of it.
    GameObject* kinematic = Ball({-3.0f, 0.0f}, "Kinematic");
    auto* krb = kinematic->GetComponent<Rigidbody2D>();
    krb->SetBodyType(RigidbodyType2D::Kinematic);
    krb->SetVelocity({1.0f, 0.0f});
    GameObject* parked = Ball({3.0f, 3.0f}, "Parked");
    auto* prb = parked->GetComponent<Rigidbody2D>();
    prb->SetSimulated(false);
    auto* counter = scene().CreateGameObject("Clock")->AddComponent<StepCounter>();

    RunSeconds(1.0f);
    // Distance at 1 m/s, taken from the steps that really ran, since a second's worth of frames
    // need not hold a fixed number of them.
    const float travelled = Time::fixedDeltaTime() * static_cast<float>(counter->steps);
    EXPECT_NEAR(kinematic->transform().position().x, -3.0f + travelled, 1e-4f)
        << "kinematic: its own velocity, no gravity, nothing stops it";
    EXPECT_EQ(kinematic->transform().position().y, 0.0f);
    EXPECT_EQ(parked->transform().position().y, 3.0f) << "not simulated: no motion";

    // From here the parked ball falls 2 m onto the floor, which shows that switching simulation
    // back on revives the same body.
    prb->SetSimulated(true);
    RunSeconds(2.0f);
    EXPECT_NEAR(parked->transform().position().y, 1.0f, 0.02f);
}

TEST_F(PhysicsTest, GameCodeMovesAreTeleportsAndMovePositionArrivesInOneStep) {
    Floor();
    GameObject* ball = Ball({0.0f, 2.0f});
    auto* log = ball->AddComponent<ContactLog>();
    RunSeconds(1.5f);
    ASSERT_EQ(log->Count("collision"), 1);

    // Still above the floor, which reaches x = 5. The jump ends the first contact, so coming down
    // again is reported as a new collision.
    ball->transform().SetPosition({2.0f, 4.0f});
    RunSeconds(2.0f);
    EXPECT_NEAR(ball->transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.02f);
    EXPECT_EQ(log->Count("collision"), 2) << "lifted off and landed again";

    GameObject* mover = Ball({-4.0f, 3.0f}, "Mover");
    auto* mrb = mover->GetComponent<Rigidbody2D>();
    mrb->SetBodyType(RigidbodyType2D::Kinematic);
    auto* counter = scene().CreateGameObject("Clock")->AddComponent<StepCounter>();
    // A jump of 7 m in x. The checks below want the exact target after a single step, and no
    // leftover speed that would carry the body on in the next one.
    mrb->MovePosition({3.0f, 3.5f});  // farther than Box2D lets a body travel in one step
    RunOneStep(counter);
    EXPECT_EQ(Vector2(mover->transform().position()), (Vector2{3.0f, 3.5f}));
    EXPECT_EQ(mrb->velocity(), Vector2{}) << "the move leaves no velocity behind";
}

// Bodies and shapes follow edits anywhere up their objects' chains between steps: moved or
// scaled ancestors, and a shape's own object moved under its body.
TEST_F(PhysicsTest, EditsAnywhereUpTheChainReachTheWorld) {
    auto* counter = scene().CreateGameObject("Clock")->AddComponent<StepCounter>();
    GameObject* stage = scene().CreateGameObject("Stage");
    GameObject* floor = Floor();
    floor->transform().SetParent(&stage->transform());
    GameObject* holder = scene().CreateGameObject("Holder");
    GameObject* inner = scene().CreateGameObject("Inner");
    inner->transform().SetParent(&holder->transform());
    GameObject* ball = Ball({0.0f, 2.0f});
    ball->transform().SetParent(&inner->transform());
    RunSeconds(2.0f);
    ASSERT_NEAR(ball->transform().position().y, 1.0f, 0.02f);

    // The floor's top goes from 0.5 to -1.5, so the ball should come to rest at -1.0.
    stage->transform().SetPosition({0.0f, -2.0f});  // the floor's own body follows its parent
    // Moves the ball 3 m sideways through two levels of parents, still over the floor, which
    // reaches x = 5.
    holder->transform().SetPosition({3.0f, 0.0f});  // the ball is carried by its grandparent
    RunSeconds(2.0f);
    EXPECT_NEAR(ball->transform().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(ball->transform().position().y, -1.0f, 0.02f);

    GameObject* probe = scene().CreateGameObject("Probe");
    probe->transform().SetPosition({0.0f, 10.0f});
    probe->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    GameObject* shape = scene().CreateGameObject("Shape");
    // With false the shape ends up at the probe's place and not where it was created; the overlap
    // check at (0, 10) depends on that.
    shape->transform().SetParent(&probe->transform(), false);
    auto* box = shape->AddComponent<BoxCollider2D>();
    RunOneStep(counter);
    ASSERT_TRUE(box->OverlapPoint({0.0f, 10.0f}));
    auto* floorBox = floor->GetComponent<BoxCollider2D>();
    // The floor is 10 wide, so it ends at x = 5 and the point at 8 lies outside. After the stage's
    // scale of 2 it reaches x = 10 and covers the point.
    ASSERT_FALSE(floorBox->OverlapPoint({8.0f, -2.0f}));
    // Moves the shape relative to a body that stays put: 4 to the right of the probe is (4, 10) in
    // the world.
    shape->transform().SetLocalPosition({4.0f, 0.0f, 0.0f});
    stage->transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    RunOneStep(counter);
    EXPECT_FALSE(box->OverlapPoint({0.0f, 10.0f}));
    EXPECT_TRUE(box->OverlapPoint({4.0f, 10.0f}));
    EXPECT_TRUE(floorBox->OverlapPoint({8.0f, -2.0f})) << "the floor is twice as wide";
}

TEST_F(PhysicsTest, RemovingTheBodyLeavesItsCollidersStanding) {
    GameObject* ball = Ball({0.0f, 5.0f});
    auto* collider = ball->GetComponent<CircleCollider2D>();
    RunSeconds(0.5f);
    scene().Destroy(ball->GetComponent<Rigidbody2D>());
    engine->RunSimulatedFrame();
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    ASSERT_NE(collider->Fixture(), nullptr) << "on a static body of its own";
    // Read after the body is gone, in mid-air. The collider must now hold exactly this height,
    // however long the world runs.
    float y = ball->transform().position().y;
    RunSeconds(0.5f);
    EXPECT_EQ(ball->transform().position().y, y);
    // A falling ball now lands on it.
    GameObject* other = Ball({0.0f, y + 3.0f}, "Other");
    RunSeconds(2.0f);
    // Two circles of radius 0.5 stacked on each other have their centres 1.0 apart.
    EXPECT_NEAR(other->transform().position().y, y + 1.0f, 0.02f);
}

}  // namespace
