/*
 * Checks the life of a pooled effect: popping it from the pool starts its particles, and it goes
 * back to the pool's free stack once they are gone. The fixture writes two effect templates, one
 * with a particle burst on a child and one with no particles, and loads two copies of each. The
 * tests then step frames and compare the free count before, during and after play.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "engine/BuiltinComponents.h"
#include "engine/fx/ParticleSystem.h"
#include "framework/ObjectPoolManager.h"

using namespace presentation_test;

namespace {

class EffectTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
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
        WriteTemplate("Prefabs/Effects/FX_Empty",
                      {{"name", "FX_Empty"}, {"components", {{{"type", "Effect"}}}}});
        pools = ObjectPoolManager::Instance();
        // Two copies per pool is the number every free count below builds on: 2 at rest, 1 while a
        // copy is out.
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_Burst", 2);
        pools->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_Empty", 2);
        Settle();
        ASSERT_TRUE(pools->CanPoolLoad("FX_Burst"));
    }
    std::size_t FreeCount(const std::string& pool) { return pools->GetDeactiveObject(pool).size(); }

    ObjectPoolManager* pools = nullptr;
};

TEST_F(EffectTest, PoppedEffectPlaysAndReturnsItselfWhenItsParticlesAreDone) {
    ASSERT_EQ(FreeCount("FX_Burst"), 2u);
    Effect* fx = pools->Pop<Effect>("FX_Burst");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->_isPlaying);
    ASSERT_NE(fx->_particleSystem, nullptr) << "found on a child";
    EXPECT_FALSE(fx->_particleSystem->isStopped());
    Frames(1);
    EXPECT_EQ(fx->_particleSystem->particleCount(), 8);
    EXPECT_EQ(FreeCount("FX_Burst"), 1u);

    // Starts at 1 because a frame has already run since the pop. The limit of 120 ends the loop if
    // the effect never returns, so the checks below fail instead of the test hanging.
    int frames = 1;
    while (fx->gameObject()->activeSelf() && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    EXPECT_FALSE(fx->_isPlaying);
    EXPECT_EQ(FreeCount("FX_Burst"), 2u) << "back on its pool's free stack";
    // Lives 0.25 s after the burst: back within a few frames of that, not before.
    EXPECT_GE(frames, 15);
    // At 60 frames a second, 0.25 s is 15 frames; the upper bound leaves five more for noticing
    // the end and returning.
    EXPECT_LE(frames, 20);

    Effect* again = pools->Pop<Effect>("FX_Burst");
    EXPECT_EQ(again, fx) << "the one just returned is on top";
    Frames(1);
    EXPECT_EQ(fx->_particleSystem->particleCount(), 8) << "plays afresh";
}

TEST_F(EffectTest, TakenBackEarlyItStopsPlayingAndIsNotReturnedTwice) {
    Effect* fx = pools->Pop<Effect>("FX_Burst");
    Frames(2);
    pools->PoolReset("FX_Burst");
    EXPECT_FALSE(fx->_isPlaying);
    EXPECT_EQ(FreeCount("FX_Burst"), 2u);
    // Thirty frames outlast the 0.25 s particle life, so a second return by the effect itself
    // would show here as a count above 2.
    Frames(30);
    EXPECT_EQ(FreeCount("FX_Burst"), 2u);
}

TEST_F(EffectTest, AnEffectWithoutParticlesIsReportedAndReturnsOnTheNextFrame) {
    // Both errors are already logged before any pop, one for each pooled copy.
    EXPECT_EQ(ErrorsWith("[Effect] Can't find a ParticleSystem. object : FX_Empty"), 2)
        << "once per copy";
    Effect* fx = pools->Pop<Effect>("FX_Empty");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(FreeCount("FX_Empty"), 1u);
    Frames(1);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    EXPECT_EQ(FreeCount("FX_Empty"), 2u) << "not lost to the pool";
}

}  // namespace
