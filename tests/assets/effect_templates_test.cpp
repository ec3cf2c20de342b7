// The shipped effect templates, loaded through the pools as the intro makes them, with the
// component types the app registers.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleComponents.h"
#include "engine/BuiltinComponents.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/FontChange.h"
#include "flow/presentation/MainCamera.h"
#include "framework/FrameworkComponents.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"

namespace {

constexpr int kPoolSize = 2;
// Longer than any effect lasts; one that is still out after this never returns.
constexpr int kMaxFrames = 15 * 60;

// The effects the game pools: those the effect table names for the backgrounds, and the
// interface's, each with the child emitters the game reaches into by name.
struct Expected {
    std::string name;
    std::vector<std::string> children;
};

std::vector<Expected> PooledEffects() {
    std::vector<Expected> out = {{"FX_UI_LevelClear", {}},
                                 {"FX_UI_Score", {}},
                                 {"FX_UI_Upgrade", {}},
                                 {"Particle_Coin", {}}};
    std::ifstream in(engine::AssetStore::DefaultRoot() + "/TableDatas/t_effect.json");
    const nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
    EXPECT_TRUE(rows.is_array() && !rows.empty()) << "t_effect.json";
    if (!rows.is_array()) return out;
    std::set<std::string> seen;
    auto add = [&](const nlohmann::json& row, const char* path, const char* name,
                   std::vector<std::string> children) {
        EXPECT_EQ(row.value(path, ""), "Effects") << "effects live under Prefabs/Effects";
        const std::string effect = row.value(name, "");
        if (seen.insert(effect).second) out.push_back({effect, std::move(children)});
    };
    for (const nlohmann::json& row : rows) {
        add(row, "hitEffectRscPath", "hitEffectRscName", {"Circle"});
        add(row, "destroyEffectRscPath", "destroyEffectRscName",
            {"Ring01", "Particle_Circle", "Particle_Circle/Dust"});
        add(row, "floorHitEffectRscPath", "floorHitEffectRscName", {});
    }
    return out;
}

class EffectTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
        // As the app does before anything loads.
        engine::RegisterBuiltinComponents();
        RegisterFrameworkComponents();
        RegisterBattleComponents();
        MainCamera::RegisterTemplateType();
        Effect::RegisterTemplateType();
        FontChange::RegisterTemplateType();
        engine::GameObject* camera = engine->GetScene().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>();
        pools = ObjectPoolManager::Instance();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& [level, line] : log.lines) std::cerr << "  log: " << line << "\n";
        engine.reset();
    }

    void Pool(const std::vector<Expected>& effects) {
        for (const Expected& e : effects)
            pools->CreatePrefabsLoadAsync("Prefabs/Effects", e.name, kPoolSize);
        for (int i = 0; i < 3; ++i) {
            engine::AssetStore::Instance().WaitIdle();
            engine->RunSimulatedFrame();
        }
    }
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const auto& [level, line] : log.lines)
            if (level != engine::LogLevel::Info) out.push_back(line);
        return out;
    }
    static std::vector<engine::ParticleSystem*> Emitters(Effect* fx) {
        return fx->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true);
    }
    std::size_t FreeCount(const std::string& pool) { return pools->GetDeactiveObject(pool).size(); }

    // Runs frames until the effect is back in its pool; how many it took, and the most live
    // particles each emitter had meanwhile.
    int PlayOut(Effect* fx, std::map<engine::ParticleSystem*, int>& peak) {
        int frames = 0;
        while (fx->gameObject()->activeSelf() && frames < kMaxFrames) {
            engine->RunSimulatedFrame();
            ++frames;
            for (engine::ParticleSystem* ps : Emitters(fx))
                peak[ps] = std::max(peak[ps], ps->particleCount());
        }
        return frames;
    }

    // Declared first so the capture outlives the engine's shutdown messages.
    assets_test::LogCapture log;
    std::unique_ptr<engine::Engine> engine;
    ObjectPoolManager* pools = nullptr;
};

TEST_F(EffectTemplates, EveryPooledEffectLoadsCleanlyWithItsNamedEmitters) {
    const std::vector<Expected> effects = PooledEffects();
    Pool(effects);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    for (const Expected& e : effects) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(pools->CanPoolLoad(e.name));
        EXPECT_EQ(FreeCount(e.name), static_cast<std::size_t>(kPoolSize));
        Effect* fx = pools->Pop<Effect>(e.name);
        ASSERT_NE(fx, nullptr) << "an Effect at the root";
        // Playing and the stopped test cover the emitter the Effect holds and those below
        // it, so it must be the root's for every emitter of the effect to count.
        ASSERT_NE(fx->_particleSystem, nullptr);
        EXPECT_EQ(fx->_particleSystem->gameObject(), fx->gameObject());
        for (const std::string& child : e.children)
            EXPECT_NE(fx->_particleSystem->GetChildEmitter(child), nullptr) << child;
        for (engine::ParticleSystem* ps : Emitters(fx)) {
            EXPECT_FALSE(ps->looping) << ps->gameObject()->name() << " would never stop";
            EXPECT_NE(ps->sprite, nullptr) << ps->gameObject()->name();
        }
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(EffectTemplates, PlayedEffectsEmitFromEveryEmitterAndReturnToTheirPools) {
    const std::vector<Expected> effects = PooledEffects();
    Pool(effects);
    for (const Expected& e : effects) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(pools->CanPoolLoad(e.name));
        Effect* fx = pools->Pop<Effect>(e.name);
        ASSERT_NE(fx, nullptr);
        fx->gameObject()->transform().SetPosition({1.5f, -2.0f, 0.0f});
        EXPECT_TRUE(fx->_isPlaying);
        std::map<engine::ParticleSystem*, int> peak;
        const int frames = PlayOut(fx, peak);
        EXPECT_FALSE(fx->gameObject()->activeSelf()) << "still out after " << frames << " frames";
        EXPECT_EQ(FreeCount(e.name), static_cast<std::size_t>(kPoolSize));
        for (const auto& [ps, most] : peak) EXPECT_GT(most, 0) << ps->gameObject()->name();
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(EffectTemplates, TheGameSettingsOnNamedEmittersReachTheirParticles) {
    Pool({{"FX_Hit_1", {}}, {"FX_Burst_1", {}}});
    Effect* hit = pools->Pop<Effect>("FX_Hit_1");
    Effect* burst = pools->Pop<Effect>("FX_Burst_1");
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(burst, nullptr);
    // What the ball does on a hit and on bursting, before the next frame emits.
    const engine::Color paint{0.24f, 0.56f, 0.94f, 1.0f};
    engine::ParticleSystem* circle = hit->_particleSystem->GetChildEmitter("Circle");
    engine::ParticleSystem* ring = burst->_particleSystem->GetChildEmitter("Ring01");
    engine::ParticleSystem* dust = burst->_particleSystem->GetChildEmitter("Particle_Circle/Dust");
    ASSERT_TRUE(circle && ring && dust);
    circle->startColor = paint;
    ring->startSize = 3.3f;
    dust->startSize = 0.31f;
    engine->RunSimulatedFrame();
    ASSERT_GT(circle->particleCount(), 0);
    EXPECT_EQ(circle->particles().front().color, paint);
    ASSERT_GT(ring->particleCount(), 0);
    EXPECT_FLOAT_EQ(ring->particles().front().size, 3.3f);
    ASSERT_GT(dust->particleCount(), 0);
    EXPECT_FLOAT_EQ(dust->particles().front().size, 0.31f);
}

TEST_F(EffectTemplates, ScoreParticlesRainAtTheRateAskedForAndReturn) {
    Pool({{"FX_UI_Score", {}}});
    std::map<int, int> total;
    for (int count : {8, 20}) {
        auto* fx = dynamic_cast<Effect*>(Kel_Utils::PlayToScoreParticle(count));
        ASSERT_NE(fx, nullptr);
        const auto emitters = Emitters(fx);
        ASSERT_GT(emitters.size(), 1u) << "several coloured emitters";
        // Every piece is counted once: live particles only grow while the emitters run.
        std::map<engine::ParticleSystem*, int> peak;
        const int frames = PlayOut(fx, peak);
        EXPECT_FALSE(fx->gameObject()->activeSelf()) << "still out after " << frames << " frames";
        for (const auto& [ps, most] : peak) {
            EXPECT_FLOAT_EQ(ps->rateOverTime, static_cast<float>(count));
            total[count] += most;
        }
    }
    EXPECT_GT(total[8], 0);
    // More pieces after a new best score (20) than after an ordinary one (8).
    EXPECT_GT(total[20], total[8] * 2);
    EXPECT_EQ(FreeCount("FX_UI_Score"), static_cast<std::size_t>(kPoolSize));
}

}  // namespace
