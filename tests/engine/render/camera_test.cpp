/*
 * Checks a camera that always shows ten world units across: its conversions between screen,
 * viewport and world points, and the lookup of the main camera. The conversion test runs once per
 * screen size on a fresh engine, comparing known corners first and round trips after. The lookup
 * test follows one tagged camera through being switched off, switched on and destroyed.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace {

using engine::Vector3;

class CameraTest : public rendertest::RenderTest {};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct ScreenCase {
    int width, height;
    // Ten units divided by the aspect, then halved: 1080 × 1920 gives 10 / 0.5625 / 2 ≈ 8.89, and
    // 1920 × 1080 gives 2.8125.
    float halfHeight;  // world units
};

class CameraScreens : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};

// Ten units across on every screen; the height follows the aspect.
TEST_P(CameraScreens, ShowsTenUnitsAcrossAndConvertsBothWays) {
    const ScreenCase& sc = GetParam();
    MakeEngine(sc.width, sc.height);
    engine::Camera* cam = MakeMainCamera();
    // Off the origin on both axes, so a conversion that forgets the camera's position fails.
    cam->transform().SetPosition({1.5f, -0.8f, -10.0f});
    EXPECT_EQ(engine::Camera::main(), cam);
    EXPECT_NEAR(cam->orthographicSize(), sc.halfHeight, 1e-4f);

    const float w = static_cast<float>(sc.width), h = static_cast<float>(sc.height);
    // Corners of the screen (origin bottom left) map to the edges of the view.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {1.5f - 5.0f, -0.8f - sc.halfHeight, 0.0f});
    // The z of a screen point is the distance in front of the camera: 0 stays on its plane at -10,
    // while 10 above reaches world z 0.
    ExpectNear(cam->ScreenToWorldPoint({w, h, 0}), {1.5f + 5.0f, -0.8f + sc.halfHeight, -10.0f});
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), {1.5f, -0.8f, 0.0f});
    ExpectNear(cam->ScreenToViewportPoint({w / 4, h, 0}), {0.25f, 1.0f, 0.0f});
    ExpectNear(cam->ViewportToScreenPoint({0.25f, 1.0f, 0}), {w / 4, h, 0.0f});

    for (Vector3 world : {Vector3{0, 0, 0}, Vector3{-4.9f, 7.3f, 2}, Vector3{3.25f, -1, 0}}) {
        ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);
        ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(world)), world);
    }
    const Vector3 screen{w * 0.3f, h * 0.9f, 0};
    // Compared in pixels, where a world unit spans 108 on a 1080-wide screen. Float rounding grows
    // with it, hence the looser tolerance.
    ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen)), screen, 1e-2f);
    const engine::Ray ray = cam->ScreenPointToRay(screen);
    EXPECT_NEAR(ray.origin.x, cam->ScreenToWorldPoint(screen).x, 1e-5f);
    EXPECT_NEAR(ray.origin.y, cam->ScreenToWorldPoint(screen).y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraScreens,
                         ::testing::Values(ScreenCase{1080, 1920, 10.0f / (1080.0f / 1920.0f) / 2},
                                           ScreenCase{1080, 2340, 10.0f / (1080.0f / 2340.0f) / 2},
                                           ScreenCase{1920, 1080,
                                                      10.0f / (1920.0f / 1080.0f) / 2}));

TEST_F(CameraTest, MainIsTheActiveTaggedCamera) {
    // A camera without the tag is never picked, even when it is the only one.
    MakeCamera("Other");
    EXPECT_EQ(engine::Camera::main(), nullptr);
    engine::Camera* cam = MakeMainCamera();
    EXPECT_EQ(engine::Camera::main(), cam);
    cam->gameObject()->SetActive(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    cam->gameObject()->SetActive(true);
    EXPECT_EQ(engine::Camera::main(), cam);
    // `cam` is not used after this; the lookup is checked once a frame has run.
    scene().Destroy(cam->gameObject());
    Frame();
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

}  // namespace
