/*
 * Follows a load operation from the moment the loader returns it, with its names set and no asset,
 * to the point where Settle has let the asset arrive and copies can be made from it. Further tests
 * ask loaded assets for their content by type, where a wrong type gives null. The last one goes
 * through the pool manager and Kel_Utils to check the rate and the position of a pooled effect.
 */
#include <gtest/gtest.h>

#include "PoolTestSupport.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "framework/Kel_Utils.h"
#include "framework/ObjectPoolManager.h"
#include "framework/ResourcesLoader.h"

using namespace pools_test;

namespace {

class ResourcesLoaderTest : public PoolTest {
protected:
    // Loads and waits for the answer; null when none came.
    std::shared_ptr<AssetOperation> Load(const std::string& path, const std::string& name) {
        // The operation is filled in place, so the pointer received before Settle shows the asset
        // afterwards.
        auto op = ResourcesLoader::Instance()->LoadRscAsync(path, name);
        Settle();
        return op;
    }
};

TEST_F(ResourcesLoaderTest, KeysAndTheLoaderObject) {
    EXPECT_EQ(ResourcesLoader::GetRscKey("Prefabs/UI", "UI_Top"), "Prefabs/UI/UI_Top");
    ResourcesLoader* loader = ResourcesLoader::Instance();
    EXPECT_EQ(loader->gameObject()->name(), "ResourcesLoader");
    EXPECT_TRUE(loader->IsDontDestroyOnLoad());
    // With nothing requested the counters meet at zero, which counts as done.
    EXPECT_TRUE(loader->isDone());
}

TEST_F(ResourcesLoaderTest, OperationCarriesItsDataAndMakesCopies) {
    int calls = 0;
    auto op = ResourcesLoader::Instance()->LoadRscAsync(
        "Prefabs/UI", "UI_Top",
        [&](AssetOperation& done) { calls += std::any_cast<int>(done.customData); }, 7);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->rscPath, "Prefabs/UI");
    EXPECT_EQ(op->rscName, "UI_Top");
    EXPECT_EQ(op->assetData, nullptr);
    EXPECT_EQ(op->Create(), nullptr) << "nothing loaded yet";
    Settle();
    // The completion adds the 7 passed as custom data. A second run would give 14, so this checks
    // both the value and the single call.
    EXPECT_EQ(calls, 7);
    ASSERT_NE(op->assetData, nullptr);

    engine::GameObject* copy = op->Create();
    ASSERT_NE(copy, nullptr);
    // The copy keeps the template's name with no suffix.
    EXPECT_EQ(copy->name(), "UI_Top");
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().position(), engine::Vector3(1, 2, 0))
        << "placed as the template says";
    EXPECT_NE(copy->Find("Bar"), nullptr);

    // The given place and angle replace those of the template, which would have put the copy at
    // (1, 2).
    engine::GameObject* placed = op->Create({-3, 4}, 90);
    EXPECT_EQ(placed->transform().position(), engine::Vector3(-3, 4, 0));
    EXPECT_FLOAT_EQ(placed->transform().rotation(), 90);
    EXPECT_NE(placed, copy);
}

TEST_F(ResourcesLoaderTest, AssetDataAnswersItsOwnKindOnly) {
    auto tmpl = Load("Prefabs/UI", "UI_Top");
    auto text = Load("TableDatas", "t_ball");
    auto image = Load("Textures", "dot");
    // The checks below go through these pointers, so a failed load has to stop the test here.
    ASSERT_TRUE(tmpl->assetData && text->assetData && image->assetData);

    EXPECT_NE(tmpl->assetData->GetAsset<engine::ObjectTemplate>(), nullptr);
    EXPECT_EQ(tmpl->assetData->GetAsset<std::string>(), nullptr);
    EXPECT_EQ(tmpl->assetData->GetAsset<engine::Sprite>(), nullptr);

    ASSERT_NE(text->assetData->GetAsset<std::string>(), nullptr);
    EXPECT_EQ(*text->assetData->GetAsset<std::string>(), R"([{"index": 1}])");
    EXPECT_EQ(text->assetData->GetAsset<engine::ObjectTemplate>(), nullptr);
    EXPECT_EQ(text->Create(), nullptr) << "a text is not a template";

    ASSERT_NE(image->assetData->GetAsset<engine::Sprite>(), nullptr);
    // An image answers to two types, sprite and texture, and to no other type tried here.
    ASSERT_NE(image->assetData->GetAsset<engine::Texture>(), nullptr);
    EXPECT_EQ(image->assetData->GetAsset<engine::Texture>()->width(), 2);
    EXPECT_EQ(image->assetData->GetAsset<engine::AudioClip>(), nullptr);
    EXPECT_EQ(image->assetData->GetAsset<engine::Font>(), nullptr);
}

TEST_F(ResourcesLoaderTest, ScoreParticleComesFromItsPool) {
    // The template below names ParticleSystem by its type, so the effect components must be
    // registered before it is loaded.
    engine::RegisterFxComponents();
    // The root carries TestPooled because a pool refuses copies without a pool component. The two
    // particle systems sit at different depths, and their rates 3 and 4 differ from the 20 set
    // later, so one left out would show.
    assets_test::WriteFile((dir / "Prefabs/Effects/FX_UI_Score.json").string(), R"({
        "name": "FX_UI_Score", "components": [{"type": "TestPooled"}],
        "children": [
          {"name": "Stars", "components": [{"type": "ParticleSystem", "rateOverTime": 3}]},
          {"name": "Sparks", "children": [
            {"name": "Dust", "components": [{"type": "ParticleSystem", "rateOverTime": 4}]}]}
        ]})");
    engine::GameObject* cam = scene().CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // The camera is raised to y 1 so that a position worked out without its height would come out
    // wrong.
    cam->transform().SetPosition({0, 1, -10});

    // Without a pool the call returns null rather than loading the effect itself.
    EXPECT_EQ(Kel_Utils::PlayToScoreParticle(20), nullptr) << "no pool yet";
    ObjectPoolManager::Instance()->CreatePrefabsLoadAsync("Prefabs/Effects", "FX_UI_Score", 2);
    Settle();
    MnIPools* effect = Kel_Utils::PlayToScoreParticle(20);
    ASSERT_NE(effect, nullptr);
    engine::GameObject* object = effect->PoolObject();
    EXPECT_TRUE(object->activeSelf());
    const auto systems = object->GetComponentsInChildren<engine::ParticleSystem>(true);
    ASSERT_EQ(systems.size(), 2u);
    for (auto* ps : systems) EXPECT_FLOAT_EQ(ps->rateOverTime, 20);
    // Top of the visible field: camera y + half of 10 × 1920 / 1080.
    const float top = 1.0f + 10.0f * 1920.0f / 1080.0f / 2.0f;
    EXPECT_NEAR(object->transform().position().x, 0, 1e-5);
    // Half the visible height is 10 × 1920 / 1080 / 2, about 8.889, so top is about 9.889. The
    // effect is expected one unit higher, at about 10.889, just above the visible field.
    EXPECT_NEAR(object->transform().position().y, top + 1.0f, 1e-4);
    EXPECT_NEAR(object->transform().position().z, 0, 1e-5);
}

}  // namespace
