/*
 * Checks ParticleSystem: how many particles rates and bursts emit, how long they live, where they
 * start and move, how emitters in a hierarchy play and stop together, and what Draw sends to the
 * render context. Most tests take a quiet emitter from MakeEmitter and set just the fields they
 * study. They then call Emit for an exact number, or Play and let frames run. Counts that depend
 * on a rate are compared with a tolerance, since emission falls on whole frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FxTestSupport.h"
#include "engine/Time.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/fx/ParticleSystem.h"

using namespace engine;

class ParticleTest : public FxTest {
protected:
    // A still emitter that lives long enough for counting: nothing expires, nothing moves.
    ParticleSystem* MakeEmitter(const std::string& name = "FX", GameObject* parent = nullptr) {
        auto* ps = Make(name, parent)->AddComponent<ParticleSystem>();
        // A new system on an active object starts playing by itself, so it is stopped before its
        // fields are set. The argument `false` limits the stop to this emitter and leaves child
        // emitters alone.
        ps->Stop(false);
        ps->startLifetime = 100.0f;
        ps->startSpeed = 0.0f;
        ps->rateOverTime = 0.0f;
        return ps;
    }
};

TEST_F(ParticleTest, RateEmitsRateTimesTime) {
    struct Case {
        float rate;
        double seconds;
    };
    // The expected count is rate × seconds, for example 7.5 × 0.5 = 3.75. A tolerance of 1 accepts
    // the whole numbers on either side: 0.5 × 3 = 1.5 passes with 1 or 2.
    for (const Case& k :
         {Case{10, 1.0}, Case{30, 2.0}, Case{7.5f, 0.5}, Case{100, 0.25}, Case{0.5f, 3.0}}) {
        SCOPED_TRACE(k.rate);
        ParticleSystem* ps = MakeEmitter();
        ps->rateOverTime = k.rate;
        ps->duration = 1.0f;  // looping over several cycles keeps the rate
        ps->Play();
        RunSeconds(k.seconds);
        EXPECT_NEAR(ps->particleCount(), k.rate * k.seconds, 1.0);
    }
}

TEST_F(ParticleTest, AbsurdRatesAndBurstsStayWithinTheCapInOneFrame) {
    struct Case {
        const char* name;
        float rate;
        ParticleBurst burst;
    };
    // A burst lists its time, count, cycles and the interval between cycles. A rate of 1e30 gives
    // a per-frame amount that does not fit an int, so it has to be limited before it is converted.
    // In the last case 0.5f + 1e-30f rounds back to 0.5f, so two billion cycles fall on the same
    // instant and cannot be stepped through one by one.
    const Case cases[] = {
        {"rate past an int", 1e30f, {}},
        {"infinite rate", INFINITY, {}},
        {"burst count", 0.0f, {0.0f, 2000000000}},
        {"cycles with no time between", 0.0f, {0.0f, 1000, 2000000000, 0.0f}},
        {"cycles too close to tell apart", 0.0f, {0.5f, 1, 2000000000, 1e-30f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = MakeEmitter(c.name);
        ps->rateOverTime = c.rate;
        ps->maxParticles = 100000;
        // Cases with a burst count of 0 rely on the rate alone.
        if (c.burst.count != 0) ps->bursts = {c.burst};
        ps->duration = 1.0f;
        ps->Play();
        RunSeconds(1.0);
        EXPECT_LE(ps->particleCount(), 100000);
        // Limiting must not turn into emitting nothing.
        EXPECT_GT(ps->particleCount(), 0);
    }
}

TEST_F(ParticleTest, BurstsAddTheirCountAtTheirTimeAndRepeatEachLoop) {
    ParticleSystem* ps = MakeEmitter();
    ps->duration = 1.0f;
    // 30 particles at the start, then 5 at 0.5 s and 5 more at 0.6 s: two cycles, 0.1 s apart.
    ps->bursts = {{0.0f, 30}, {0.5f, 5, 2, 0.1f}};
    ps->Play();
    engine->RunSimulatedFrame();
    EXPECT_EQ(ps->particleCount(), 30);
    // 32 frames in all, about 0.53 s, which lies between the two cycles of the second burst: 30 +
    // 5.
    RunSeconds(0.52);
    EXPECT_EQ(ps->particleCount(), 35);
    RunSeconds(0.1);
    EXPECT_EQ(ps->particleCount(), 40);
    // 68 frames in all, about 1.13 s. The new loop has repeated the first burst, 40 + 30, but has
    // not come to the one at 0.5 s.
    RunSeconds(0.5);  // the second loop starts with the first burst again
    EXPECT_EQ(ps->particleCount(), 70);

    // Rate and burst add up.
    ParticleSystem* both = MakeEmitter("Both");
    both->rateOverTime = 10.0f;
    both->duration = 2.0f;
    both->bursts = {{0.0f, 20}};
    both->Play();
    // 20 from the burst and 10 × 1 from the rate.
    RunSeconds(1.0);
    EXPECT_NEAR(both->particleCount(), 30, 1);
}

TEST_F(ParticleTest, LifetimeExpiresParticles) {
    ParticleSystem* ps = MakeEmitter();
    ps->startLifetime = 0.5f;
    // Emit works on a stopped emitter, and the particles it makes still age as frames run.
    ps->Emit(10);
    // 28 frames are about 0.467 s and 32 are about 0.533 s. The checks stand two frames on either
    // side of the 0.5 s lifetime, so rounding of the summed time cannot tip them.
    engine->RunFrames(28);
    EXPECT_EQ(ps->particleCount(), 10);
    engine->RunFrames(4);
    EXPECT_EQ(ps->particleCount(), 0);

    // A random lifetime stays within its range: all gone by the longest, none by the shortest.
    ps->startLifetime = MinMax(0.25f, 0.75f);
    ps->Emit(50);
    RunSeconds(0.2);
    EXPECT_EQ(ps->particleCount(), 50);
    RunSeconds(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, StopKeepsLiveParticlesUntilTheyDieThenIsAliveTurnsFalse) {
    ParticleSystem* ps = MakeEmitter();
    ps->rateOverTime = 20.0f;
    ps->startLifetime = 1.0f;
    ps->Play();
    RunSeconds(0.5);
    int live = ps->particleCount();
    EXPECT_NEAR(live, 10, 1);
    ps->Stop();
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    // 0.75 s after Play, so even the oldest particle is younger than its 1 s lifetime.
    RunSeconds(0.25);
    EXPECT_EQ(ps->particleCount(), live);  // no new ones, none expired yet
    // 1.25 s after Play: particles from the first quarter second are gone, while those emitted
    // just before the stop at 0.5 s live until about 1.5 s.
    RunSeconds(0.5);
    EXPECT_GT(ps->particleCount(), 0);  // the youngest still live
    EXPECT_LT(ps->particleCount(), live);
    RunSeconds(0.3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    // ParticleSystem has its own IsAlive, which asks about emission and particles and hides the
    // one in Object. The qualified name is needed to ask whether the component exists.
    EXPECT_TRUE(ps->Object::IsAlive());  // the component itself is still there
}

TEST_F(ParticleTest, NonLoopingSystemStopsAfterItsDurationAndLastParticle) {
    ParticleSystem* ps = MakeEmitter();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 20.0f;
    ps->startLifetime = 0.25f;
    ps->Play();
    // Emission ended at 0.5 s, but the last particles live for another 0.25 s. Until they are gone
    // the system is neither emitting nor stopped, unlike after an explicit Stop, which reads as
    // stopped at once.
    RunSeconds(0.6);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(ps->isStopped());  // particles emitted near the end still live
    EXPECT_TRUE(ps->IsAlive());
    RunSeconds(0.25);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();  // plays again from the start
    EXPECT_TRUE(ps->isEmitting());
    // 20 × 0.2 = 4, and none of them has reached the 0.25 s lifetime.
    RunSeconds(0.2);
    EXPECT_NEAR(ps->particleCount(), 4, 1);
}

TEST_F(ParticleTest, TimeScaleZeroFreezesEverything) {
    ParticleSystem* ps = MakeEmitter();
    ps->rateOverTime = 50.0f;
    ps->startSpeed = 2.0f;
    ps->startLifetime = 0.5f;
    ps->gravityModifier = 1.0f;
    ps->Play();
    RunSeconds(0.3);
    // `auto` without a reference makes a copy, so these are the values from before the pause and
    // not the live list.
    const auto frozen = ps->particles();
    Time::SetTimeScale(0.0f);
    RunSeconds(3.0);
    // An ASSERT, because the loop below uses the old size to index the current list.
    ASSERT_EQ(ps->particleCount(), static_cast<int>(frozen.size()));
    for (std::size_t i = 0; i < frozen.size(); ++i) {
        EXPECT_EQ(ps->particles()[i].position, frozen[i].position);
        EXPECT_EQ(ps->particles()[i].age, frozen[i].age);
    }
    Time::SetTimeScale(1.0f);
    RunSeconds(1.0);
    EXPECT_NEAR(ps->particleCount(), 25, 2);  // 0.5 s of life at 50 per second
}

TEST_F(ParticleTest, WorldSpaceParticlesStayWhereEmittedLocalOnesFollow) {
    ParticleSystem* world = MakeEmitter("World");
    ParticleSystem* local = MakeEmitter("Local");
    local->simulationSpace = SimulationSpace::Local;
    // Each emitter releases one motionless particle at (1, 2) and then moves to (6, 2). The
    // world-space particle must stay behind, while the local one is carried along.
    for (ParticleSystem* ps : {world, local}) {
        ps->transform().SetPosition({1, 2, 0});
        ps->Emit(1);
        ps->transform().SetPosition({6, 2, 0});
        engine->RunSimulatedFrame();
    }
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), (Vector2{1, 2}));
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), (Vector2{6, 2}));
}

TEST_F(ParticleTest, GravityModifierScalesWorldGravity) {
    ParticleSystem* ps = MakeEmitter();
    ps->gravityModifier = 0.5f;
    ps->Emit(1);
    RunSeconds(1.0);
    // The reference stays usable because no frame runs and nothing is emitted after this line.
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
    // Moving in steps of 1/60 s differs from the exact formula by about 4.905 / 120 = 0.04, which
    // the tolerance of 0.1 covers.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.5f, 0.1f);  // ½ g t², step by step
    EXPECT_EQ(p.velocity.x, 0.0f);
}

TEST_F(ParticleTest, ShapesSetWhereParticlesStartAndWhereTheyGo) {
    // Cone with no spread along the emitter's up, turned with the emitter.
    ParticleSystem* cone = MakeEmitter("Cone");
    cone->startSpeed = 3.0f;
    cone->shape.angle = 0.0f;
    // Up turned by 90 degrees points along negative x, so a speed of 3 becomes the velocity (-3,
    // 0).
    cone->transform().SetRotation(90.0f);
    cone->Emit(1);
    EXPECT_NEAR(cone->particles()[0].velocity.x, -3.0f, 1e-5f);
    EXPECT_NEAR(cone->particles()[0].velocity.y, 0.0f, 1e-5f);

    // A spread cone stays within its angle about up.
    ParticleSystem* spread = MakeEmitter("Spread");
    spread->startSpeed = 1.0f;
    spread->shape.angle = 30.0f;
    spread->Emit(200);
    // Each bound starts at the opposite extreme, so the first particle replaces both.
    float minAngle = 180, maxAngle = 0;
    for (const Particle& p : spread->particles()) {
        // Measured from the x axis, so straight up is 90 degrees and a cone of 30 degrees must lie
        // between 60 and 120.
        float deg = std::atan2(p.velocity.y, p.velocity.x) * 180.0f / 3.14159265f;
        minAngle = std::min(minAngle, deg);
        maxAngle = std::max(maxAngle, deg);
    }
    EXPECT_GE(minAngle, 60.0f - 1e-3f);
    EXPECT_LE(maxAngle, 120.0f + 1e-3f);
    EXPECT_LT(minAngle, 65.0f);  // and uses it
    EXPECT_GT(maxAngle, 115.0f);

    // A circle starts inside its disc and moves outwards.
    ParticleSystem* circle = MakeEmitter("Circle");
    circle->transform().SetPosition({2, 0, 0});
    circle->startSpeed = 1.0f;
    // The 0.5 is the radius of the disc that the loop below measures against.
    circle->shape = {ParticleShape::Circle, 0.0f, 0.5f};
    circle->Emit(100);
    for (const Particle& p : circle->particles()) {
        Vector2 off = p.position - Vector2{2, 0};
        EXPECT_LE(off.Magnitude(), 0.5f + 1e-5f);
        EXPECT_NEAR(p.velocity.Magnitude(), 1.0f, 1e-4f);
        // A dot product of at least zero means that the velocity does not point back towards the
        // centre; the small allowance is for rounding.
        EXPECT_GE(Vector2::Dot(off, p.velocity), -1e-5f);
    }
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    ParticleSystem* ps = MakeEmitter();
    // The burst fills 10 places at once, and the rate could add 100 more within the second, but
    // just 2 places are left. The long lifetime means that no place becomes free again.
    ps->maxParticles = 12;
    ps->rateOverTime = 100.0f;
    ps->bursts = {{0.0f, 10}};
    ps->Play();
    RunSeconds(1.0);
    EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(ParticleTest, ParentPlaysStopsAndFindsItsChildEmitters) {
    ParticleSystem* root = MakeEmitter("FX_Burst");
    ParticleSystem* ring = MakeEmitter("Ring01", root->gameObject());
    // The group has no emitter of its own, so reaching Dust means searching through an object
    // without a ParticleSystem.
    GameObject* group = Make("Particle_Circle", root->gameObject());
    ParticleSystem* dust = MakeEmitter("Dust", group);
    // Long enough that about 8 × 1 particles are there after the one second run below.
    dust->startLifetime = 1.0f;

    EXPECT_EQ(root->GetChildEmitter("Ring01"), ring);
    EXPECT_EQ(root->GetChildEmitter("Particle_Circle/Dust"), dust);
    EXPECT_EQ(root->GetChildEmitter("Dust"), dust);  // by name at any depth
    EXPECT_EQ(root->GetChildEmitter("Smoke"), nullptr);
    EXPECT_EQ(DiagnosticsWith("[ParticleSystem] no child emitter 'Smoke' under 'FX_Burst'"), 1);

    // The game's pattern: set the rate of every emitter of an effect, then play the root.
    for (ParticleSystem* ps : root->gameObject()->GetComponentsInChildren<ParticleSystem>())
        ps->rateOverTime = 8.0f;
    root->Play();
    EXPECT_TRUE(ring->isEmitting());
    EXPECT_TRUE(dust->isEmitting());
    RunSeconds(1.0);
    EXPECT_NEAR(dust->particleCount(), 8, 1);

    // Stopped as a whole only when every emitter is: the dust keeps the root from reading so.
    root->Stop(false);
    ring->Stop(false);
    EXPECT_FALSE(root->isStopped());
    EXPECT_TRUE(root->IsAlive());
    // Without the argument, Stop reaches the child emitters as well, so the dust stops too.
    root->Stop();
    EXPECT_TRUE(root->isStopped());
    EXPECT_TRUE(root->IsAlive());  // live particles remain
    // Clear also covers the children: the particles counted on the next line belong to `dust`.
    root->Clear();
    EXPECT_EQ(dust->particleCount(), 0);
    EXPECT_FALSE(root->IsAlive());
}

TEST_F(ParticleTest, SwitchedOffChildNeitherPlaysNorHoldsTheEffect) {
    ParticleSystem* root = MakeEmitter("FX_Hit");
    root->looping = false;
    root->duration = 0.2f;
    root->startLifetime = 0.1f;
    root->rateOverTime = 20.0f;
    ParticleSystem* off = MakeEmitter("Spark", root->gameObject());
    // Switched off before the root plays, so Play must pass it over, and the root must not wait
    // for it when deciding whether the effect is over.
    off->gameObject()->SetActive(false);
    root->Play();
    EXPECT_FALSE(off->isEmitting());
    // Emission lasts 0.2 s and the last particle 0.1 s more, so 0.5 s is enough for the effect to
    // finish.
    RunSeconds(0.5);
    EXPECT_TRUE(root->isStopped());
    EXPECT_FALSE(root->IsAlive());
}

TEST_F(ParticleTest, DisablingClearsAndEnablingReplaysWhenPlayOnAwake) {
    GameObject* fx = Make("Effect");
    // Added directly and not through MakeEmitter, because the test needs the system to start by
    // itself with its default rate.
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->startLifetime = 10.0f;
    EXPECT_TRUE(ps->isEmitting());  // playOnAwake
    RunSeconds(1.0);
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    // No frame runs before the checks, so clearing and stopping must happen inside SetActive.
    fx->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    fx->SetActive(true);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_FLOAT_EQ(ps->time(), 0.0f);
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticles) {
    auto run = [this] {
        ParticleSystem* ps = MakeEmitter();
        ps->startSpeed = MinMax(1.0f, 4.0f);
        ps->startSize = MinMax(0.1f, 0.3f);
        ps->shape = {ParticleShape::Circle, 0.0f, 1.0f};
        ps->Emit(20);
        engine->RunFrames(10);
        // The lambda returns the list by value, so the result outlives the engine that is replaced
        // below.
        return ps->particles();
    };
    auto first = run();
    // Reset first: assigning straight away would build the second engine while the first still
    // exists. The new one needs the seed that SetUp uses, 7, for the draws to match.
    engine.reset();
    engine = std::make_unique<Engine>(EngineOptions{.seed = 7});
    auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_EQ(first[i].size, second[i].size);
    }
    EXPECT_NE(first[0].size, first[1].size);  // the ranges are drawn, not constant
}

TEST_F(ParticleTest, DrawsSquaresWithColourAndSizeOverLifetime) {
    ParticleSystem* ps = MakeEmitter();
    ps->startLifetime = 1.0f;
    ps->startSize = 0.4f;
    ps->startColor = Color{1, 0.5f, 0, 1};
    ps->colorOverLifetime.keys = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    ps->sizeOverLifetime.keys = {{0, {1}}, {1, {0.5f}}};
    ps->transform().SetPosition({3, 4, 0});
    ps->Emit(2);
    // Half of the 1 s lifetime, so both curves are half way. The size is 0.4 × 0.75 = 0.3, the
    // alpha 1 × 0.5, and green keeps its starting 0.5 because the curve multiplies it by 1.
    RunSeconds(0.5);
    RecordingContext ctx;
    ps->Draw(ctx);
    ASSERT_EQ(ctx.quads.size(), 2u);
    const auto& q = ctx.quads[0];
    EXPECT_FALSE(q.textured);
    EXPECT_EQ(q.at, (Vector2{3, 4}));
    EXPECT_NEAR(q.size.x, 0.3f, 1e-3f);
    EXPECT_NEAR(q.color.a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(q.color.g, 0.5f);

    // A sprite keeps its aspect: 20 × 10 pixels make a quad half as high as wide.
    auto texture = std::make_shared<Texture>(
        SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888), "dot");
    ps->sprite = Sprite::WholeTexture(texture, "dot");
    // A fresh recorder, so that the two untextured quads from before are not counted again.
    RecordingContext textured;
    ps->Draw(textured);
    ASSERT_EQ(textured.quads.size(), 2u);
    EXPECT_TRUE(textured.quads[0].textured);
    EXPECT_NEAR(textured.quads[0].size.x, 0.3f, 1e-3f);
    EXPECT_NEAR(textured.quads[0].size.y, 0.15f, 1e-3f);
}
