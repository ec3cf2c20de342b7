/*
 * Checks how a background is scaled to the camera's view, where its spawn points, floor and shadow
 * end up, and how a ball's spawn point is drawn by rate. A test usually loads a small template
 * through BackGroundManager and compares the result with positions worked out here from the screen
 * and the camera. The fit happens while the background is set up, so the screen and the camera
 * must be ready before LoadBackground is called. The rates come from the level table, or from the
 * common table when the level has no row.
 */
#include "flow/presentation/BackGround.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <set>

#include "PresentationFixture.h"
#include "framework/ResourcesLoader.h"

using namespace presentation_test;

namespace {

// A background template: ten units wide art, the parts found by name, six spawn markers at
// heights 1..6, the cannon's marker at (0.5, −6).
nlohmann::json BackgroundTemplate(const std::string& name) {
    // Every marker has x 0 and its own height, so a spawn point can be told apart by its y, while
    // its x must come from the fit.
    nlohmann::json markers = nlohmann::json::array();
    for (int i = 1; i <= 6; ++i)
        markers.push_back({{"name", "Pos" + std::to_string(i)}, {"position", {0, i}}});
    // The walls at −5 and 5 give the ten units of width that the expected scale divides by. The
    // shadow and the cannon's marker stand at x 0.5, not 0, so that scaling shows in their x as
    // well.
    return {{"name", name},
            {"children",
             {{{"name", "Wall_L"}, {"position", {-5, 0}}},
              {{"name", "Wall_R"}, {"position", {5, 0}}},
              {{"name", "floor"}, {"position", {0, -7}}},
              {{"name", "Shadow"}, {"position", {0.5, 0}}},
              {{"name", "backcolor"}},
              {{"name", "BallSpawnPosition"}, {"children", markers}},
              {{"name", "charSpawnPosition"}, {"position", {0.5, -6}}}}}};
}

nlohmann::json BackgroundRow(int index, const std::string& name) {
    return {{"index", index},
            {"resourcesPath", "BackGround"},
            {"resourcesName", name},
            {"uiResourcesName", "UI_" + name},
            {"destroySound_s", "pop_s"},
            {"destroySound_m", "pop_m"},
            {"destroySound_l", "pop_l"},
            {"destroySound_x", "pop_x"}};
}

class BackGroundTest : public PresentationTest {
protected:
    // Runs as part of LoadBackground, which leaves a test free to build another engine and move
    // the camera first.
    void SetUpTables() {
        WriteTemplate("Prefabs/BackGround/BG_1", BackgroundTemplate("BG_1"));
        TableManager::tblBackGroundReader =
            LoadTable<TblBackGroundReader>(nlohmann::json::array({BackgroundRow(1, "BG_1")}));
    }
    // The EXPECT does not end the function, so after a failed load it still returns and the result
    // may be null; callers assert on it before use.
    BackGround* LoadBackground() {
        SetUpTables();
        bool done = false;
        BackGroundManager::Instance()->LoadBackgroundAsync(1, [&] { done = true; });
        Settle();
        EXPECT_TRUE(done);
        return BackGroundManager::Instance()->GetBackGround();
    }
};

// viewWidth is the visible width in world units and cameraY the height of the camera's centre.
struct FitCase {
    const char* name;
    Screen screen;
    float viewWidth;
    float cameraY;
};
// Test names show the case's name instead of its bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class BackGroundFitTest : public BackGroundTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BackGroundFitTest, FitsTheScreenAndPlacesSpawnPointsJustOutsideIt) {
    const FitCase& c = GetParam();
    // Comes first, so that the camera settings below land on the engine the background is loaded
    // into.
    MakeEngine(c.screen);
    camera->viewWidth = c.viewWidth;
    camera->transform().SetPosition({0, c.cameraY, -10});

    BackGround* bg = LoadBackground();
    ASSERT_NE(bg, nullptr);
    engine::GameObject* o = bg->gameObject();
    EXPECT_FALSE(o->activeSelf()) << "loaded switched off";
    EXPECT_EQ(o->parent(), scene().Find("BackGrounds"));

    const float R = c.viewWidth / 2;
    // World height of the view's top edge: half the visible height plus the camera's own height.
    // For 1080 by 1920 and width 10 that is about 8.89, and with the camera at −0.8 about 8.09.
    const float T = c.viewWidth * c.screen.height / c.screen.width / 2 + c.cameraY;
    const float s = c.viewWidth / 10;
    EXPECT_NEAR(o->transform().localScale().x, s, 1e-5f);
    EXPECT_NEAR(o->transform().localScale().y, s, 1e-5f);
    EXPECT_FLOAT_EQ(o->transform().localScale().z, 1.0f);
    // At scale 1 only −0.1 is left. For the 1536 by 2048 screen with width 12, T is 8 and s is
    // 1.2, so the offset is 9.6 − 8 − 0.1 = 1.5.
    EXPECT_NEAR(o->transform().localPosition().y, T * s - T - 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 0.0f);

    ASSERT_EQ(bg->ballSpawnPosition.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const engine::Vector2 p = bg->ballSpawnPosition[static_cast<std::size_t>(i)];
        // Points 0 to 2 go to the left and 3 to 5 to the right, 30 % beyond the edge: at width 10,
        // R is 5 and x is ±6.5. The heights stay unscaled even when s is 1.2.
        EXPECT_NEAR(p.x, (i < 3 ? -1.3f : 1.3f) * R, 1e-4f) << "point " << i;
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(i + 1)) << "the marker's own height";
    }

    // Children follow the background's scale and offset. With s 1.2 and offset 1.5 the cannon's
    // marker lands at −7.2 + 1.5 = −5.7 and the floor at −8.4 + 1.5 = −6.9.
    const float offsetY = T * s - T - 0.1f;
    EXPECT_NEAR(bg->GetCharSpawnPosition().x, 0.5f * s, 1e-4f);
    EXPECT_NEAR(bg->GetCharSpawnPosition().y, -6.0f * s + offsetY, 1e-4f);
    EXPECT_NEAR(bg->GetFloorPosition().y, -7.0f * s + offsetY, 1e-4f);

    const engine::Vector3 shadow = bg->GetShadow()->transform().position();
    // T already contains cameraY, so the subtraction cancels it: the lowered camera gives the same
    // shadow height, about 7.29, as the 16 by 9 case.
    EXPECT_NEAR(shadow.y, T - 1.6f - c.cameraY, 1e-4f);
    EXPECT_NEAR(shadow.x, 0.5f * s, 1e-4f) << "only its height is set";
    EXPECT_EQ(bg->GetBackColor()->transform().localScale(), engine::Vector3(300, 300, 300));
}

// WiderViewScalesUp is the only case with a scale other than 1, and CameraLowered the only one
// with a moved camera. Test names allow no dots, hence 19p5.
INSTANTIATE_TEST_SUITE_P(BackGroundScreens, BackGroundFitTest,
                         ::testing::Values(FitCase{"Rate16by9", {1080, 1920}, 10.0f, 0.0f},
                                           FitCase{"Rate19p5by9", {1080, 2340}, 10.0f, 0.0f},
                                           FitCase{"WiderViewScalesUp", {1536, 2048}, 12.0f, 0.0f},
                                           FitCase{"CameraLowered", {1080, 1920}, 10.0f, -0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rates 10, 20, 30, 40 give running sums 10, 30, 60, 100, so draw 10 still picks point 0, 11 picks
// point 1 and 31 picks point 2. When no sum reaches the draw, as with a total of 50 and a draw of
// 60, the answer is point 0.
TEST_F(BackGroundTest, SpawnRateWalkReturnsTheFirstPointWhoseRunningSumReachesTheDraw) {
    using Rates = std::array<int, 6>;
    struct Case {
        Rates rates;
        int draw;
        int expected;
    } cases[] = {
        {{10, 20, 30, 40, 0, 0}, 31, 2},  {{10, 20, 30, 40, 0, 0}, 1, 0},
        {{10, 20, 30, 40, 0, 0}, 10, 0},  {{10, 20, 30, 40, 0, 0}, 11, 1},
        {{10, 20, 30, 40, 0, 0}, 100, 3}, {{0, 0, 0, 0, 0, 0}, 1, 0},
        {{0, 0, 0, 0, 0, 0}, 77, 0},      {{0, 0, 0, 0, 0, 50}, 60, 0},
        {{0, 0, 0, 0, 0, 100}, 100, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackGround::SpawnIndexForDraw(c.rates, c.draw), c.expected)
            << "draw " << c.draw << " rates " << c.rates[0] << "," << c.rates[1] << ","
            << c.rates[2] << "," << c.rates[3] << "," << c.rates[4] << "," << c.rates[5];
}

TEST_F(BackGroundTest, RandomSpawnUsesTheLevelsRatesElseTheCommonOnes) {
    BackGround* bg = LoadBackground();
    ASSERT_NE(bg, nullptr);
    // Rates left out of a row have to count as 0 for the expected points to hold. Level 9 has no
    // row and falls back to the common rates, where only spawnPos2Rate is set, hence index 1.
    TableManager::tblLevelDesignReader = LoadTable<TblLevelDesignReader>(nlohmann::json::array(
        {{{"level", 3}, {"spawnPos6Rate", 100}}, {{"level", 4}, {"spawnPos1Rate", 100}}}));
    nlohmann::json common = nlohmann::json::array();
    for (int i = 1; i <= 6; ++i)
        common.push_back({{"CommonName", "spawnPos" + std::to_string(i) + "Rate"},
                          {"value", i == 2 ? 100.0 : 0.0}});
    TableManager::tblCommonReader = LoadTable<TblCommonReader>(common);

    struct Case {
        int level;
        std::size_t point;
    } cases[] = {{3, 5}, {4, 0}, {9, 1}};
    for (const Case& c : cases) {
        GameInfo::account.playerInfo.level = c.level;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(bg->GetBallRandomSpawnPositionToRate(), bg->ballSpawnPosition[c.point])
                << "level " << c.level;
    }

    // Rates 50/50 between the first and the last point: both come up, nothing else does.
    TableManager::tblLevelDesignReader = LoadTable<TblLevelDesignReader>(
        nlohmann::json::array({{{"level", 3}, {"spawnPos1Rate", 50}, {"spawnPos6Rate", 50}}}));
    GameInfo::account.playerInfo.level = 3;
    std::set<float> xs, ys;
    // With even odds, 200 draws missing one of the two points is practically impossible, so the
    // test does not depend on luck.
    for (int i = 0; i < 200; ++i) {
        const engine::Vector2 p = bg->GetBallRandomSpawnPositionToRate();
        xs.insert(p.x);
        ys.insert(p.y);
    }
    EXPECT_EQ(xs, (std::set<float>{bg->ballSpawnPosition[0].x, bg->ballSpawnPosition[5].x}));
    EXPECT_EQ(ys, (std::set<float>{1.0f, 6.0f}));
}

// Adding the component is enough to run its setup; no frame has to pass before the errors are
// logged.
TEST_F(BackGroundTest, MissingPartsAreReportedAndLeaveSafeAnswers) {
    engine::GameObject* o = scene().CreateGameObject("Bare");
    BackGround* bg = o->AddComponent<BackGround>();
    for (const char* part : {"Wall_L", "Wall_R", "floor", "Shadow", "backcolor",
                             "BallSpawnPosition", "charSpawnPosition"})
        EXPECT_EQ(ErrorsWith(std::string("[BackGround] Can't find a part. name : ") + part), 1)
            << part;
    EXPECT_TRUE(bg->ballSpawnPosition.empty());
    // With no spawn points the draw has to return a zero vector instead of indexing an empty list.
    EXPECT_EQ(bg->GetBallRandomSpawnPositionToRate(), engine::Vector2());
    EXPECT_EQ(bg->GetFloorPosition(), engine::Vector3());
    EXPECT_FLOAT_EQ(o->transform().localPosition().y, -0.1f) << "still fitted";
}

}  // namespace
