/*
 * Checks the Kel_Utils helpers that need a live scene: screen and camera conversions, notch
 * detection, object creation and attachment, and the network flag. These calls take no engine
 * argument and work on the current one, so the fixture keeps a single engine and replaces it when
 * a test needs another screen size. Log messages are collected from before the engine is built,
 * and the tests count them to prove that a helper reported a missing camera or object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/RunSettings.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "framework/Kel_Utils.h"
#include "framework/MnExtention.h"
#include "framework/SafetyAreaController.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class KelUtilsScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the engine is made, so messages from its construction are captured as
        // well.
        previous = engine::Log::SetListener(
            [this](engine::LogLevel, const std::string& m) { diagnostics.push_back(m); });
        Make(1080, 1920);
    }
    void TearDown() override {
        // The engine is destroyed while the listener is still in place, so its shutdown messages
        // land in diagnostics rather than with the previous listener.
        engine.reset();
        engine::Log::SetListener(previous);
    }
    void Make(int w, int h) {
        // The old engine is destroyed first; a plain assignment would construct the new one while
        // the old one was still alive. Pointers into the old scene are invalid afterwards.
        engine.reset();
        engine = std::make_unique<engine::Engine>(
            engine::EngineOptions{.screenWidth = w, .screenHeight = h});
    }
    engine::Scene& scene() { return engine->GetScene(); }
    // The tag decides whether the camera counts as the main one. viewWidth is in world units, and
    // the visible height follows from the screen's aspect ratio.
    engine::Camera* AddCamera(const std::string& name, Vector3 at, float viewWidth,
                              const char* tag) {
        engine::GameObject* o = scene().CreateGameObject(name);
        o->SetTag(tag);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<engine::Camera>();
        c->viewWidth = viewWidth;
        return c;
    }
    int DiagnosticsWith(const std::string& part) const {
        int n = 0;
        // Adds one for each message that contains the text, however often it occurs in that
        // message.
        for (const auto& d : diagnostics) n += d.find(part) != std::string::npos;
        return n;
    }

    std::vector<std::string> diagnostics;
    engine::Log::Listener previous;
    std::unique_ptr<engine::Engine> engine;
};

// Leaves z unchecked; a test that cares about it compares it separately.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << "y";
}

TEST_F(KelUtilsScene, ScreenConversionsUseTheMainCamera) {
    // With no main camera each conversion gives zero and logs once, hence the two messages counted
    // below.
    EXPECT_EQ(Kel_Utils::GetScreenSize(), Vector3::zero());
    EXPECT_EQ(Kel_Utils::ScreenPointToRay({10, 10}), Vector2::zero());
    EXPECT_EQ(DiagnosticsWith("no main camera"), 2);

    // A camera that is not the main one is not used.
    AddCamera("Other", {50, 50, -10}, 20, "Untagged");
    AddCamera("Main Camera", {0, 0, -10}, 10, "MainCamera");
    // The view is 10 wide on a 1080 × 1920 screen, so it is 17.78 high and reaches 8.89 above and
    // below its centre.
    const float halfHeight = 10.0f * 1920.0f / 1080.0f / 2.0f;
    ExpectNear(Kel_Utils::GetScreenSize(), {5, halfHeight});
    ExpectNear(Kel_Utils::ScreenPointToRay({540, 960}), {0, 0});
    ExpectNear(Kel_Utils::ScreenPointToRay({0, 0}), {-5, -halfHeight});
    // Screen y grows upwards from the bottom edge: 480 is a quarter of 1920, which is half of the
    // lower half of the view.
    ExpectNear(Kel_Utils::ScreenPointToRay({1080, 480}), {5, -halfHeight / 2});

    engine::Camera::main()->transform().SetPosition({1, 2, -10});
    // The result is the world position of the view's top right corner and not an extent, so it
    // moves with the camera: 1 + 5 = 6 across.
    ExpectNear(Kel_Utils::GetScreenSize(), {6, 2 + halfHeight});
}

TEST_F(KelUtilsScene, InterfacePositionGoesThroughBothCameras) {
    AddCamera("Main Camera", {0, 0, -10}, 10, "MainCamera");
    EXPECT_EQ(Kel_Utils::GetUICamera(), nullptr);
    // Without an interface camera the point comes back unchanged.
    EXPECT_EQ(Kel_Utils::GetUIPosition({3, 4, 0}), Vector3(3, 4, 0)) << "no interface camera";

    // The interface camera looks elsewhere and shows twice the width.
    engine::Camera* ui = AddCamera("UICamera", {100, 0, -10}, 20, "Untagged");
    scene().CreateGameObject("Canvas")->AddComponent<engine::Canvas>()->SetWorldCamera(ui);
    ASSERT_EQ(Kel_Utils::GetUICamera(), ui);

    const float uiHalfHeight = 20.0f * 1920.0f / 1080.0f / 2.0f;
    const float halfHeight = uiHalfHeight / 2;
    // Three quarters across and a quarter up the interface camera's view...
    const Vector3 uiPoint{100 + 5, -uiHalfHeight / 2, 0};
    // ...is three quarters across and a quarter up the main camera's view.
    const Vector3 world = Kel_Utils::GetUIPosition(uiPoint);
    // The point lies 5 right of the centre in a half width of 10, that is halfway to the edge; the
    // main camera's half width is 5, which gives 2.5. The height works the same way, from -8.89 to
    // -4.44.
    ExpectNear(world, {2.5f, -halfHeight / 2});
    // The main camera stands at z -10, and this depth must not leak into the result.
    EXPECT_EQ(world.z, 0.0f);
    ExpectNear(Kel_Utils::GetUIPosition({100, 0, 0}, *ui), {0, 0});
}

TEST_F(KelUtilsScene, NotchOnlyOnTallScreensWithAShorterSafeArea) {
    struct Case {
        int w, h;
        float safeHeight;
        bool notched;
    };
    // Two conditions must hold together: a height to width rate above 1.4 and a safe area shorter
    // than the screen. The first two rows have the shorter safe area but fail on the rate, 1440 /
    // 1080 = 1.33 and 1512 / 1080 = 1.4, so the limit itself is excluded.
    const Case cases[] = {
        {1080, 1440, 1300, false},  // rate 1.3
        {1080, 1512, 1400, false},  // rate 1.4 exactly
        {1080, 1920, 1920, false}, {1080, 1920, 1850, true},
        {1080, 2340, 2340, false}, {1080, 2340, 2220, true},
    };
    for (const Case& c : cases) {
        Make(c.w, c.h);
        engine->SetSafeArea({0, 0, static_cast<float>(c.w), c.safeHeight});
        // Asked for anew in each case, because Make has just destroyed the engine that the
        // previous instance lived in.
        auto* safety = KelSafety::SafetyAreaController::Instance();
        EXPECT_EQ(safety->IsDeviceHaveNotchArea(), c.notched)
            << c.w << "x" << c.h << " safe " << c.safeHeight;
        EXPECT_EQ(safety->gameObject()->name(), "KelSafety.SafetyAreaController");
        EXPECT_TRUE(safety->IsDontDestroyOnLoad());
    }
}

struct Probe : MnExtention {
    // Shared by all instances, so a test sets it to zero before it counts.
    static inline int awakes = 0;
    void Kel_OnAwake() override { ++awakes; }
};

TEST_F(KelUtilsScene, SceneObjectHelpers) {
    Probe::awakes = 0;
    Probe* probe = Kel_Utils::CreateGameObject<Probe>("Holder");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(Probe::awakes, 1) << "the creation hook runs inside the call";
    EXPECT_EQ(probe->gameObject()->name(), "Holder");
    EXPECT_TRUE(probe->gameObject()->activeSelf());

    engine::GameObject* parent = Kel_Utils::CreateGameObject("Parent");
    // The parent is moved and scaled so that the checks can tell a reset local pose from a kept
    // world pose: the child must end up at (5, 5, 0), not stay at (1, 2, 3).
    parent->transform().SetPosition({5, 5, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    engine::GameObject* child = Kel_Utils::CreateGameObject("Child");
    child->transform().SetPosition({1, 2, 3});
    child->transform().SetLocalScale({3, 3, 3});
    child->transform().SetLocalRotation(45);
    Kel_Utils::AttachTo(parent, child);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->transform().localPosition(), Vector3::zero());
    EXPECT_EQ(child->transform().localScale(), Vector3::one());
    EXPECT_EQ(child->transform().localRotation(), 0.0f);
    EXPECT_EQ(child->transform().position(), Vector3(5, 5, 0));

    // A second level below the parent shows that tag and layer go down the whole hierarchy and not
    // just to direct children.
    engine::GameObject* grandchild = scene().CreateGameObject("Grandchild", child);
    Kel_Utils::SetTag(parent, "Ball");
    Kel_Utils::SetAllLayerChange(parent, 8);
    for (engine::GameObject* o : {parent, child, grandchild}) {
        EXPECT_EQ(o->tag(), "Ball") << o->name();
        EXPECT_EQ(o->layer(), 8) << o->name();
    }
    // The probe's object is not below the parent and so must keep its tag.
    EXPECT_EQ(probe->gameObject()->tag(), "Untagged");
    Kel_Utils::SetTag(nullptr, "Ball");
    EXPECT_EQ(DiagnosticsWith("[SetTag] object is null."), 1);

    auto* body = parent->AddComponent<engine::Rigidbody2D>();
    body->SetVelocity({3, -4});
    body->SetGravityScale(2);
    // Returns the body it was given, so the call can be used within an expression.
    EXPECT_EQ(Kel_Utils::ResetWithBody(body), body);
    EXPECT_EQ(body->velocity(), Vector2::zero());
    EXPECT_EQ(body->gravityScale(), 0.0f);
}

TEST_F(KelUtilsScene, NetworkFollowsTheOfflineSetting) {
    // The settings are global to the process, so they are saved here and put back at the end. The
    // checks between are EXPECT and not ASSERT, which would return early and skip the restore.
    const engine::RunSettings saved = engine::RunSettings::Current();
    engine::RunSettings settings = saved;
    settings.offline = false;
    engine::RunSettings::Set(settings);
    EXPECT_TRUE(Kel_Utils::IsNetworkConnected());
    settings.offline = true;
    engine::RunSettings::Set(settings);
    EXPECT_FALSE(Kel_Utils::IsNetworkConnected());
    engine::RunSettings::Set(saved);
}

}  // namespace
