/*
 * Checks the two picture fades, one raising the alpha from 0 to 1 and one lowering it from 1 to 0,
 * with the same tests. A FadeCase holds the end values and a function that adds the right
 * component and starts it, so the test bodies never name a fade type. Each test makes an object,
 * starts the fade with a counting callback, then checks the count and, where there is a picture,
 * its alpha. Between them they cover a full run, a stopped clock and an object with no picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "PresentationFixture.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/presentation/FadeIn.h"
#include "flow/presentation/FadeOut.h"

using namespace presentation_test;

namespace {

struct FadeCase {
    const char* name;
    float from;
    float to;
    // Adds the fade to the picture's object and starts it with the completion.
    std::function<engine::Component*(engine::GameObject*, std::function<void()>)> start;
};
// Test names show the case's name instead of its bytes.
void PrintTo(const FadeCase& c, std::ostream* out) {
    *out << c.name;
}

class FadeTest : public PresentationTest, public ::testing::WithParamInterface<FadeCase> {
protected:
    // The alpha of 0.5 is neither fade's first value, so a start at 0 or 1 proves that the fade
    // set it.
    engine::Image* MakePicture() {
        engine::GameObject* o = scene().CreateGameObject("IntroPicture");
        o->AddComponent<engine::RectTransform>();
        auto* image = o->AddComponent<engine::Image>();
        image->color = {0.2f, 0.4f, 0.6f, 0.5f};
        return image;
    }
};

TEST_P(FadeTest, ReachesItsEndInSevenTenthsOfASecondThenCompletesOnceAndGoesAway) {
    const FadeCase& c = GetParam();
    engine::Image* picture = MakePicture();
    int completed = 0;
    // The Ref lets the test ask later whether the fade still exists, which a plain pointer could
    // not tell.
    engine::Ref<engine::Component> fade(c.start(picture->gameObject(), [&] { ++completed; }));
    EXPECT_FLOAT_EQ(picture->color.a, c.from) << "starts at its first alpha at once";
    EXPECT_FLOAT_EQ(picture->color.r, 0.2f) << "only the alpha changes";

    float previous = c.from;
    int frames = 0;
    // The limit of 100 frames ends the loop when a fade never completes; the count check after it
    // then fails.
    while (completed == 0 && frames < 100) {
        Frames(1);
        ++frames;
        const float a = picture->color.a;
        EXPECT_TRUE(c.to > c.from ? a >= previous : a <= previous) << "frame " << frames;
        previous = a;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(picture->color.a, c.to);
    EXPECT_NEAR(frames, 42, 1) << "0.7 s at 1/60 s a frame";
    EXPECT_FLOAT_EQ(picture->color.b, 0.6f);

    Frames(1);
    EXPECT_FALSE(fade) << "the fade removed itself";
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(picture->IsAlive()) << "the picture stays";
}

TEST_P(FadeTest, HoldsWhileTheTimeScaleIsZero) {
    const FadeCase& c = GetParam();
    engine::Image* picture = MakePicture();
    int completed = 0;
    c.start(picture->gameObject(), [&] { ++completed; });
    // Ten frames leave the fade about a quarter done, 10 of 42. The 120 frames at scale 0 would
    // finish it if it ran on unscaled time, and the 40 after that bring the running frames to 50,
    // past the 42 needed.
    Frames(10);
    const float held = picture->color.a;
    engine::Time::SetTimeScale(0.0f);
    Frames(120);
    EXPECT_FLOAT_EQ(picture->color.a, held);
    EXPECT_EQ(completed, 0);
    engine::Time::SetTimeScale(1.0f);
    Frames(40);
    EXPECT_EQ(completed, 1);
}

TEST_P(FadeTest, WithoutAPictureItCompletesAtOnceWithADiagnostic) {
    const FadeCase& c = GetParam();
    int completed = 0;
    c.start(scene().CreateGameObject("Empty"), [&] { ++completed; });
    EXPECT_EQ(completed, 1) << "an intro waiting on it must not hang";
    EXPECT_EQ(ErrorsWith("No picture to fade. object : Empty"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, FadeTest,
    ::testing::Values(
        FadeCase{"FadeOut", 0.0f, 1.0f,
                 [](engine::GameObject* o, std::function<void()> done) -> engine::Component* {
                     auto* f = o->AddComponent<FadeOut>();
                     f->StartFadeOut(std::move(done));
                     return f;
                 }},
        FadeCase{"FadeIn", 1.0f, 0.0f,
                 [](engine::GameObject* o, std::function<void()> done) -> engine::Component* {
                     auto* f = o->AddComponent<FadeIn>();
                     f->StartFadeIn(std::move(done));
                     return f;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
