/*
 * Checks the main camera's movements: timed glides to the lobby or play height, a fading shake,
 * and an immediate jump to the shop view. A test starts a movement, steps frames of 1/60 s and
 * reads the position. All movements write the same transform, so starting one has to end those
 * that would pull the camera elsewhere. The play height is PlayToScenePlayYPos on a plain screen
 * and −1 on a notched one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "PresentationFixture.h"
#include "engine/render/Tween.h"

using namespace presentation_test;

namespace {

class MainCameraTest : public PresentationTest {
protected:
    engine::Vector3 Position() const { return mainCamera->transform().position(); }
};

// Notched: a tall screen whose safe area is shorter than the display.
const Screen kPlain{1080, 1920, false};
const Screen kNotched{1080, 2340, true};

// expected must not be 0: the glide starts at height 0, and the half-way checks need a real
// distance.
struct GlideCase {
    const char* name;
    Screen screen;
    bool lobby;  // PlayToSceneLobby(yPos), else PlayToScenePlay()
    float yPos;
    float playYPos;  // PlayToScenePlayYPos set in the scene
    float seconds;
    float expected;
};
// Test names show the case's name instead of its bytes.
void PrintTo(const GlideCase& c, std::ostream* out) {
    *out << c.name;
}

class MainCameraGlideTest : public MainCameraTest,
                            public ::testing::WithParamInterface<GlideCase> {};

TEST_P(MainCameraGlideTest, GlidesToItsHeightOverItsTimeKeepingXAndZ) {
    const GlideCase& c = GetParam();
    MakeEngine(c.screen);
    mainCamera->PlayToScenePlayYPos = c.playYPos;
    // x is off centre so that a glide which also reset x would be noticed.
    mainCamera->transform().SetPosition({0.25f, 0.0f, -10.0f});

    if (c.lobby)
        mainCamera->PlayToSceneLobby(c.yPos);
    else
        mainCamera->PlayToScenePlay();

    // Rounded, not cut off, because 0.3f × 60 need not be exactly 18 in floating point.
    const int frames = static_cast<int>(std::lround(c.seconds * 60.0f));
    Frames(frames / 2);
    const float halfway = Position().y;
    EXPECT_NE(halfway, 0.0f) << "on its way";
    EXPECT_NE(halfway, c.expected) << "not there yet";
    EXPECT_NEAR(halfway, c.expected / 2, std::abs(c.expected) * 0.1f)
        << "ease in-out is half-way at half time";
    // For 18 frames this runs 9 + 1; the extra frame covers rounding in the summed frame times.
    Frames(frames - frames / 2 + 1);
    EXPECT_FLOAT_EQ(Position().y, c.expected);
    EXPECT_FLOAT_EQ(Position().x, 0.25f);
    EXPECT_FLOAT_EQ(Position().z, -10.0f);
    EXPECT_FALSE(engine::Tween::IsTweening(mainCamera->gameObject()));
}

// On the notched screen the lobby height is −1.9 for both −0.8 and −3.0, and the play height
// ignores the scene's 0.6.
INSTANTIATE_TEST_SUITE_P(
    CameraHeights, MainCameraGlideTest,
    ::testing::Values(GlideCase{"LobbyPlain", kPlain, true, -0.8f, 0.0f, 0.3f, -0.8f},
                      GlideCase{"LobbyNotchedIgnoresYPos", kNotched, true, -0.8f, 0.0f, 0.3f,
                                -1.9f},
                      GlideCase{"LobbyNotchedOtherYPos", kNotched, true, -3.0f, 0.0f, 0.3f, -1.9f},
                      GlideCase{"PlayPlainSceneHeight", kPlain, false, 0, 0.6f, 0.5f, 0.6f},
                      GlideCase{"PlayNotched", kNotched, false, 0, 0.6f, 0.5f, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainCameraTest, ShakeEasesOffAroundThePlayHeightAndComesToRestThere) {
    MakeEngine(kNotched);  // play height −1
    const float amount = 30.0f, duration = 0.4f;
    mainCamera->PlayCameraShake(amount, duration);

    float largest = 0.0f, lastHalfLargest = 0.0f;
    int frames = 0;
    // The frame limit makes a shake that never ends fail the count below instead of hanging the
    // test.
    while (mainCamera->IsShaking() && frames < 100) {
        const engine::Vector3 p = Position();
        // Distance from the resting point (0, −1), so that sideways and upward movement share one
        // limit, here 30 / 100 = 0.3.
        const float offset = std::hypot(p.x, p.y - (-1.0f));
        EXPECT_FLOAT_EQ(p.z, -10.0f);
        EXPECT_LE(offset, amount / 100.0f + 1e-5f) << "amplitude is amount / 100";
        largest = std::max(largest, offset);
        if (frames >= 12) lastHalfLargest = std::max(lastHalfLargest, offset);
        Frames(1);
        ++frames;
    }
    // Runs while its timer ≤ 0.4 s: 25 frames at 1/60 s.
    EXPECT_NEAR(frames, 25, 1);
    EXPECT_GT(largest, 0.05f) << "it does move";
    // progress = t × duration × 2 reaches 1 at 1.25 s, so after 0.2 s at most 84 % is left.
    EXPECT_LT(lastHalfLargest, amount / 100.0f * 0.85f);
    // At 0.4 s progress is only 0.32, so the shake has not faded out when it stops; the camera has
    // to be put back at the play height.
    EXPECT_EQ(Position(), engine::Vector3(0.0f, -1.0f, -10.0f));
}

TEST_F(MainCameraTest, ANewShakeReplacesTheRunningOne) {
    mainCamera->PlayCameraShake(50.0f, 1.0f);
    Frames(5);
    mainCamera->PlayCameraShake(1.0f, 0.1f);
    Frames(1);
    // The first shake could move the camera by up to 0.5, so a limit of 0.01 shows that it no
    // longer runs.
    EXPECT_LE(std::hypot(Position().x, Position().y), 0.01f + 1e-5f)
        << "only the small shake moves the camera";
    Frames(10);
    EXPECT_FALSE(mainCamera->IsShaking());
    EXPECT_EQ(Position(), engine::Vector3(0.0f, 0.0f, -10.0f));
    // Brings the total to 76 frames, about 1.27 s, past the first shake's full second, when a
    // leftover routine would have ended too.
    Frames(60);
    EXPECT_EQ(Position(), engine::Vector3(0.0f, 0.0f, -10.0f)) << "the first shake is over too";
    EXPECT_EQ(mainCamera->RunningRoutines(), 0);
}

// A shake left running would pull the camera back to the play height after the glide.
TEST_F(MainCameraTest, GlidingToTheLobbyEndsAShakeAndStaysAtTheLobbyHeight) {
    mainCamera->PlayCameraShake(20.0f, 1.0f);
    Frames(3);
    mainCamera->PlayToSceneLobby(-0.8f);
    // 80 frames last longer than both the 0.3 s glide and the 1 s shake, so a late reset by the
    // shake would show.
    Frames(80);
    EXPECT_FLOAT_EQ(Position().y, -0.8f);
    EXPECT_FALSE(mainCamera->IsShaking());
}

TEST_F(MainCameraTest, ShopViewIsImmediateAndStopsGlidesAndShakes) {
    // Away from the shop view on all three axes, so the jump has to set each of them.
    mainCamera->transform().SetPosition({1.0f, 2.0f, -5.0f});
    mainCamera->PlayToSceneLobby(-0.8f);
    mainCamera->PlayToShop();
    EXPECT_EQ(Position(), engine::Vector3(0.0f, 0.0f, -10.0f)) << "at once";
    Frames(30);
    EXPECT_EQ(Position(), engine::Vector3(0.0f, 0.0f, -10.0f)) << "the glide was stopped";

    // A shake left running would settle at 1.5, clearly apart from the shop's height 0.
    mainCamera->PlayToScenePlayYPos = 1.5f;
    mainCamera->PlayCameraShake(20.0f, 1.0f);
    mainCamera->PlayToShop();
    Frames(90);
    EXPECT_EQ(Position(), engine::Vector3(0.0f, 0.0f, -10.0f)) << "the shake was stopped";
}

TEST_F(MainCameraTest, RemembersItsCameraAndStartPositionAndIsFoundThroughTheMainCamera) {
    EXPECT_EQ(mainCamera->_mainCamera, camera);
    EXPECT_EQ(mainCamera->_origPosition, engine::Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(MainCamera::Get(), mainCamera);
    // With its object switched off the camera is no longer found, so Get returns null and logs one
    // error; callers must expect null.
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(MainCamera::Get(), nullptr);
    EXPECT_EQ(ErrorsWith("[MainCamera] The main camera has no MainCamera."), 1);
}

}  // namespace
