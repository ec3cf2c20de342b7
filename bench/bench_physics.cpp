// The cost of the game's fixed step (every FixedUpdate, the physics step with the engine's
// work around it, and the contact callbacks) against a bare Box2D step of the same world.
//
// Every kSampleEvery steps the game's world is cloned into a fresh b2World (bodies, shapes,
// masses, velocities, sensors and filter bits, no listener and no filter), the clone is stepped
// once untimed (it finds its contacts) and its second step is timed; the game's next full step
// is timed beside it. From the same run:
//   game_vs_bare       = median of the game's sampled steps / median of the clones' steps
//   step_p50_us, step_p99_us = the game's full step over every step timed
//   balls, bullets, coins, missiles = bodies of each kind in play, averaged over the samples
//   world_vs_bare      = median of the game's own b2World::Step in the sampled steps / the
//                        clones' median: what the game's world costs Box2D beyond the clone's
//   fixed_share, engine_share, box2d_share, contacts_share = the parts of the game's sampled
//                        steps (FixedUpdate; the engine's work around the world's step; the
//                        world's step; contact delivery with its callbacks), summed over them
//
// BM_HeavyPlay plays the heaviest natural play (a late level at the highest fire rate, a finger
// swept over the field); /19 keeps at least 19 balls in play, the most a level has at once.
// BM_BallScaling puts N balls into play at level 1 with the cannon idle, so the per-ball work
// stands alone; its game_vs_bare should not grow with N, and per_ball_us is the game's step
// per ball.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "GameStart.h"
#include "battle/Ball.h"
#include "battle/BallData.h"
#include "battle/BallSpawnManager.h"
#include "battle/BattleLayers.h"
#include "data/tables/TblBall.h"
#include "engine/Physics2D.h"
#include "framework/ObjectPoolManager.h"

namespace {

using namespace benchgame;

constexpr int kSampleEvery = 20;
constexpr int kWarmUpFrames = 120;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

std::unique_ptr<b2World> Clone(b2World& world) {
    auto copy = std::make_unique<b2World>(world.GetGravity());
    copy->SetAllowSleeping(world.GetAllowSleeping());
    copy->SetContinuousPhysics(world.GetContinuousPhysics());
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* body = copy->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            body->CreateFixture(&fd);
        }
        if (def.type == b2_dynamicBody) {
            b2MassData mass;
            b->GetMassData(&mass);
            body->SetMassData(&mass);
        }
    }
    return copy;
}

struct Census {
    double balls = 0, bullets = 0, coins = 0, missiles = 0;
};

void Count(b2World& world, Census& sum) {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled() || !b->GetFixtureList()) continue;
        const std::uint16_t category = b->GetFixtureList()->GetFilterData().categoryBits;
        if (category == 1u << BattleLayers::kBall) sum.balls += 1;
        if (category == 1u << BattleLayers::kBullet) sum.bullets += 1;
        if (category == 1u << BattleLayers::kCoin) sum.coins += 1;
        if (category == 1u << BattleLayers::kGuidedBullet) sum.missiles += 1;
    }
}

// Times the engine's fixed steps and, every kSampleEvery of them, a bare clone's step.
class StepSampler {
public:
    explicit StepSampler(engine::Engine& engine) : m_engine(engine) {
        engine.fixedStepProbe = [this](bool begin) { OnStep(begin); };
        engine.SetProfile(&m_profile);
    }
    ~StepSampler() {
        m_engine.fixedStepProbe = nullptr;
        m_engine.SetProfile(nullptr);
    }
    StepSampler(const StepSampler&) = delete;
    StepSampler& operator=(const StepSampler&) = delete;

    void Report(benchmark::State& state, double perBallCount = 0) const {
        if (m_bare.empty()) {
            state.SkipWithError("nothing was sampled");
            return;
        }
        const double game = Percentile(m_sampledGame, 0.5), bare = Percentile(m_bare, 0.5);
        state.counters["game_vs_bare"] = game / bare;
        state.counters["step_p50_us"] = Percentile(m_steps, 0.5) * 1e6;
        state.counters["step_p99_us"] = Percentile(m_steps, 0.99) * 1e6;
        const double n = static_cast<double>(m_bare.size());
        state.counters["balls"] = m_census.balls / n;
        state.counters["bullets"] = m_census.bullets / n;
        state.counters["coins"] = m_census.coins / n;
        state.counters["missiles"] = m_census.missiles / n;
        if (perBallCount > 0) state.counters["per_ball_us"] = game / perBallCount * 1e6;
        state.counters["world_vs_bare"] = Percentile(m_sampledWorld, 0.5) / bare;
        const Parts& p = m_parts;
        const double whole = p.fixed + p.engine + p.box2d + p.contacts;
        if (whole <= 0) return;
        state.counters["fixed_share"] = p.fixed / whole;
        state.counters["engine_share"] = p.engine / whole;
        state.counters["box2d_share"] = p.box2d / whole;
        state.counters["contacts_share"] = p.contacts / whole;
    }

private:
    // The parts of one step, in seconds.
    struct Parts {
        double fixed = 0, engine = 0, box2d = 0, contacts = 0;
    };

    void OnStep(bool begin) {
        if (begin) {
            m_atBegin = m_profile;
            m_start = Clock::now();
            return;
        }
        const double seconds = Seconds(Clock::now() - m_start);
        m_steps.push_back(seconds);
        if (m_sampleNext) {
            m_sampledGame.push_back(seconds);
            m_sampleNext = false;
            // The profile's laps: fixed updates (with the starts just before them), then the
            // engine's physics step; what is left is contact delivery.
            const double world = m_engine.GetPhysics().World().GetProfile().step * 1e-3;
            const double fixed = m_profile.logic - m_atBegin.logic;
            const double physics = m_profile.physics - m_atBegin.physics;
            m_sampledWorld.push_back(world);
            m_parts.fixed += fixed;
            m_parts.engine += std::max(physics - world, 0.0);
            m_parts.box2d += world;
            m_parts.contacts += std::max(seconds - fixed - physics, 0.0);
        }
        if (++m_count % kSampleEvery != 0) return;
        b2World& world = m_engine.GetPhysics().World();
        Count(world, m_census);
        std::unique_ptr<b2World> bare = Clone(world);
        const float step = engine::Time::fixedDeltaTime();
        bare->Step(step, engine::Physics2D::kVelocityIterations,
                   engine::Physics2D::kPositionIterations);
        const Clock::time_point start = Clock::now();
        bare->Step(step, engine::Physics2D::kVelocityIterations,
                   engine::Physics2D::kPositionIterations);
        m_bare.push_back(Seconds(Clock::now() - start));
        m_sampleNext = true;
    }

    engine::Engine& m_engine;
    Clock::time_point m_start;
    engine::FrameProfile m_profile, m_atBegin;
    Parts m_parts;
    std::vector<double> m_steps, m_sampledGame, m_sampledWorld, m_bare;
    Census m_census;
    int m_count = 0;
    bool m_sampleNext = false;
};

void Frame(engine::Engine& engine) {
    engine::AssetStore::Instance().WaitIdle();
    engine.RunSimulatedFrame();
}

// Puts a ball of size `index` into play at a random spot, thrown as a split piece, with health
// enough to stay.
void AddBall(std::mt19937& rng, int index) {
    const TblBall* row = TableManager::GetTblBall(index);
    if (!row) return;
    Ball* ball = ObjectPoolManager::Instance()->Pop<Ball>(row->resourcesName);
    if (!ball) return;
    std::uniform_real_distribution<float> x(-3.5f, 3.5f), y(1.0f, 7.0f);
    std::bernoulli_distribution left;
    const engine::Vector2 at{x(rng), y(rng)};
    ball->Initialize(
        BallData::Make(*row, at,
                       left(rng) ? BallSpreadDirection::LEFT : BallSpreadDirection::RIGHT),
        [](Ball*) {});
    ball->transform().SetPosition(engine::Vector3(at));
    ball->SetHealth(1 << 30);
    ball->SetState(BallState::BallStateSpread);
}

int BallsInPlay(engine::Engine& engine) {
    Census census;
    Count(engine.GetPhysics().World(), census);
    return static_cast<int>(census.balls);
}

// From a returning start's lobby into a level played with `setup`; `body` runs while in it.
template <class Body>
void PlayOnce(benchmark::State& state, const DataFolder& folder, const PlaySetup& setup,
              Body body) {
    StartOnce(folder.path(), [&](engine::Engine& engine) {
        AcceptConsent();
        for (int i = 0; i < 300; ++i) Frame(engine);
        Play play(engine, setup);
        if (!play.InPlay()) {
            state.SkipWithError("the level did not start");
            return;
        }
        body(engine, play);
    });
}

void BM_HeavyPlay(benchmark::State& state) {
    DataFolder folder;
    if (!FirstStart(state, folder)) return;
    const int minBalls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PlayOnce(state, folder, PlaySetup{}, [&](engine::Engine& engine, const Play& play) {
            std::mt19937 rng(1);
            for (int i = 0; i < kWarmUpFrames && play.InPlay(); ++i) Frame(engine);
            StepSampler sampler(engine);
            for (int i = 0; i < 900 && play.InPlay(); ++i) {
                for (int n = BallsInPlay(engine); n < minBalls; ++n) AddBall(rng, 2);
                Frame(engine);
            }
            sampler.Report(state);
        });
    }
}
BENCHMARK(BM_HeavyPlay)->Arg(0)->Arg(19)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BallScaling(benchmark::State& state) {
    DataFolder folder;
    if (!FirstStart(state, folder)) return;
    const int balls = static_cast<int>(state.range(0));
    PlaySetup idle;
    idle.level = 1;
    idle.finger = false;
    for (auto _ : state) {
        PlayOnce(state, folder, idle, [&](engine::Engine& engine, const Play&) {
            std::mt19937 rng(2);
            for (int i = 0; i < balls; ++i) AddBall(rng, 1 + i % 4);
            for (int i = 0; i < kWarmUpFrames; ++i) Frame(engine);
            StepSampler sampler(engine);
            for (int i = 0; i < 300; ++i) {
                for (int n = BallsInPlay(engine); n < balls; ++n) AddBall(rng, 1 + n % 4);
                Frame(engine);
            }
            sampler.Report(state, balls);
        });
    }
}
BENCHMARK(BM_BallScaling)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
