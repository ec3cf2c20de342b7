/*
 * Checks that a pooled effect plays and comes back by itself, and that interface effects are drawn
 * above an open screen. The pool tests pop a copy, step frames and count the copies on the free
 * stack: a copy returns when its particles are done or when the pool takes it back, and must land
 * there just once. The drawing test stands apart from that fixture: it builds the start-up scene's
 * cameras and canvas, renders one frame offscreen and reads two pixels.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "engine/BuiltinComponents.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "flow/StartupScene.h"
#include "framework/ObjectPoolManager.h"

using namespace presentation_test;

namespace {

class EffectTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // Templates name their components by text, so the types must be registered before any
        // template that uses them is loaded.
        engine::RegisterBuiltinComponents();
        Effect::RegisterTemplateType();
        // A burst of 8 particles living 0.25 s, on a child like a real effect's emitters.
        WriteTemplate("Prefabs/Effects/FX_Burst",
                      {{"name", "FX_Burst"},
                       {"components", {{{"type", "Effect"}}}},
                       {"children",
                        {{{"name", "Particle_Circle"},
                          {"components",
                           {{{"type", "ParticleSystem"},
                             {"looping", false},
                             {"duration", 0.1},
                             {"startLifetime", 0.25},
                             {"rateOverTime", 0},
                             {"bursts", {{{"time", 0}, {"count", 8}}}}}}}}}}});
        // An Effect with no ParticleSystem on it or below it, for the case where there is nothing
        // to wait for.
        WriteTemplate("Prefabs/Effects/FX_Empty",
                      {{"name", "FX_Empty"}, {"components", {{{"type", "Effect"}}}}});
        pools = ObjectPoolManager::Instance();
        // Two copies per pool, loaded in the background, so Pop has to wait until Settle has run.
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_Burst", 2);
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_Empty", 2);
        Settle();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // filled pool.
        ASSERT_TRUE(pools->CanPoolLoad("FX_Burst"));
    }
    std::size_t FreeCount(const std::string& pool) { return pools->GetDeactiveObject(pool).size(); }

    ObjectPoolManager* pools = nullptr;
};

TEST_F(EffectTest, PoppedEffectPlaysAndReturnsItselfWhenItsParticlesAreDone) {
    ASSERT_EQ(FreeCount("FX_Burst"), 2u);
    // Pop alone switches the copy on and starts it: both playing checks come before the first
    // frame.
    Effect* fx = pools->Pop<Effect>("FX_Burst");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->_isPlaying);
    ASSERT_NE(fx->_particleSystem, nullptr) << "found on a child";
    EXPECT_FALSE(fx->_particleSystem->isStopped());
    // The burst is due at time 0 but needs one simulated frame to appear, so the particles are
    // counted after it.
    Frames(1);
    EXPECT_EQ(fx->_particleSystem->particleCount(), 8);
    EXPECT_EQ(FreeCount("FX_Burst"), 1u);

    int frames = 1;
    // The limit of 120 frames, two seconds, lets an effect that never returns fail the test
    // instead of hanging it.
    while (fx->gameObject()->activeSelf() && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    EXPECT_FALSE(fx->_isPlaying);
    EXPECT_EQ(FreeCount("FX_Burst"), 2u) << "back on its pool's free stack";
    // Lives 0.25 s after the burst: back within a few frames of that, not before.
    EXPECT_GE(frames, 15);
    // 0.25 s is 15 frames; five more are allowed for the burst's first frame and for noticing that
    // the particles are gone.
    EXPECT_LE(frames, 20);

    Effect* again = pools->Pop<Effect>("FX_Burst");
    // The copy was put back, not destroyed, so fx can still be compared and used. The free stack
    // hands out the last one returned first.
    EXPECT_EQ(again, fx) << "the one just returned is on top";
    Frames(1);
    // 8 again, neither 0 nor 16: the second run emits its burst and carries nothing over from the
    // first.
    EXPECT_EQ(fx->_particleSystem->particleCount(), 8) << "plays afresh";
}

TEST_F(EffectTest, TakenBackEarlyItStopsPlayingAndIsNotReturnedTwice) {
    Effect* fx = pools->Pop<Effect>("FX_Burst");
    Frames(2);
    pools->PoolReset("FX_Burst");
    EXPECT_FALSE(fx->_isPlaying);
    EXPECT_EQ(FreeCount("FX_Burst"), 2u);
    // Half a second, well past the particles' 0.25 s life. If the copy still returned itself after
    // being taken back, the free count would reach 3 and the same copy could be handed out twice.
    Frames(30);
    EXPECT_EQ(FreeCount("FX_Burst"), 2u);
}

TEST_F(EffectTest, AnEffectWithoutParticlesIsReportedAndReturnsOnTheNextFrame) {
    // The errors come from creating the two copies in SetUp, before anything is popped.
    EXPECT_EQ(ErrorsWith("[Effect] Can't find a ParticleSystem. object : FX_Empty"), 2)
        << "once per copy";
    Effect* fx = pools->Pop<Effect>("FX_Empty");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(FreeCount("FX_Empty"), 1u);
    // One frame is enough because there are no particles to wait for; without this return the copy
    // would stay out for good.
    Frames(1);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    EXPECT_EQ(FreeCount("FX_Empty"), 2u) << "not lost to the pool";
}

// The interface effects are placed in the play field's world but must show over an open
// screen; everything else of the play field stays under it.
TEST(InterfaceEffects, DrawOverTheScreensWhilePlayFieldSpritesStayUnder) {
    engine::EngineOptions options;
    options.screenWidth = 108;
    options.screenHeight = 192;
    auto engine = std::make_unique<engine::Engine>(options);
    engine::RegisterBuiltinComponents();
    MainCamera::RegisterTemplateType();
    engine::GameObject* canvas = nullptr;
    // Takes the cameras and the canvas from the real start-up layout, so the test follows that
    // scene's own camera setup; the other root objects are skipped.
    for (const nlohmann::json& root : StartupScene::Layout()) {
        const std::string name = root.value("name", "");
        if (name != "Main Camera" && name != "UICamera" && name != "Canvas") continue;
        std::string error;
        auto layout = engine::ObjectTemplate::FromJson(root, name, &error);
        ASSERT_TRUE(layout) << error;
        engine::GameObject* object = layout->Instantiate(engine->GetScene());
        if (name == "Canvas") {
            canvas = object;
            // Walks a copy of the child list, so switching children off cannot disturb the loop.
            for (engine::GameObject* child : std::vector(canvas->children()))
                child->SetActive(false);  // the start-up pictures are not what is tested
        }
    }
    ASSERT_NE(canvas, nullptr);
    // An open screen: an opaque white panel over the whole canvas.
    engine::GameObject* panel = engine->GetScene().CreateGameObject("Panel");
    // On the interface layer, so that it is drawn as a screen and not as part of the play field.
    panel->SetLayer(engine::Camera::kUILayer);
    panel->transform().SetParent(&canvas->transform(), false);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    // Anchors from 0 to 1 with no size of its own stretch the panel over the whole canvas, so both
    // sprites lie behind or in front of it.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    panel->AddComponent<engine::Image>()->color = {1, 1, 1, 1};

    auto red = rendertest::MakeSprite(40, 40, [](int, int) { return 0xFFFF0000u; });
    auto place = [&](const char* name, int layer, float x) {
        engine::GameObject* o = engine->GetScene().CreateGameObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition({x, 0, 0});
        o->AddComponent<engine::SpriteRenderer>()->sprite = red;
    };
    // The two sprites differ only in layer and x, so a different result can come only from how
    // their layers are drawn.
    place("Sparkle", Effect::kInterfaceEffectLayer, -2.5f);
    place("Ball", 0, 2.5f);
    engine->RunSimulatedFrame();

    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(108, 192, &error);
    ASSERT_TRUE(renderer) << error;
    renderer->RenderFrame();
    SDL_Surface* shot = renderer->Capture(&error);
    ASSERT_NE(shot, nullptr) << error;
    auto at = [&](int x, int y) {
        // Rows are pitch bytes apart, which may be more than width × 4, so the address goes
        // through pitch; each pixel is read as 4 bytes.
        Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shot->pixels) +
                                                    y * shot->pitch + x * 4);
        SDL_Color c;
        SDL_GetRGBA(v, shot->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    };
    // 10.8 pixels a unit: x −2.5 → column 27, x 2.5 → column 81, both on the middle row.
    const SDL_Color sparkle = at(27, 96), ball = at(81, 96);
    // The lambda reads the surface's memory, so both colours have to be copied out before it is
    // freed.
    SDL_FreeSurface(shot);
    EXPECT_EQ(sparkle.r, 255);
    // Red and white both have a full red channel, so only green tells them apart: near 0 means the
    // sprite is on top, near 255 the white panel.
    EXPECT_LT(sparkle.g, 40) << "the interface effect is drawn over the panel";
    EXPECT_GT(ball.g, 200) << "a play-field sprite stays under the panel";
    renderer.reset();
}

}  // namespace
