// SDL events pushed into SDL's queue reach the engine through the pump, once per frame.
#include <gtest/gtest.h>

#include <vector>

#include "PumpFixture.h"
#include "engine/desktop/PictureFit.h"

namespace {

using engine::Vector2;
using pumptest::ExpectAt;
using pumptest::PumpTest;

// On the 1000 by 2000 screen, pixel 99 has its centre at 99.5, and row 0 from the top becomes 2000
// - 0 - 0.5 = 1999.5 from the bottom.
TEST_F(PumpTest, MouseLeftButtonIsThePointerWithYFlipped) {
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 99, 0)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    ExpectAt(In(), {99.5f, 1999.5f});  // pixel centres, origin bottom left
    Frame({Mouse(SDL_MOUSEMOTION, 500, 1999)});
    EXPECT_TRUE(In().PointerHeld());
    // The press shows for one frame only, while the held state lasts until the release.
    EXPECT_FALSE(In().PointerDownThisFrame());
    ExpectAt(In(), {500.5f, 0.5f});
    Frame({Mouse(SDL_MOUSEBUTTONUP, 500, 1999)});
    EXPECT_TRUE(In().PointerUpThisFrame());
    EXPECT_FALSE(In().PointerHeld());
}

TEST_F(PumpTest, TouchFeedsThePointerAndSyntheticDuplicatesAreDropped) {
    // A tap as a touch screen reports it: SDL's mouse copy of a touch comes before the touch.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 250, 200, SDL_TOUCH_MOUSEID),
           Finger(SDL_FINGERDOWN, 0.25f, 0.1f)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    // 0.25 × 1000 = 250 and 2000 - 0.1 × 2000 = 1800. Had the mouse copy won, the half pixel would
    // show: 250.5 and 1799.5.
    ExpectAt(In(), {250, 1800});
    EXPECT_EQ(In().Touches().size(), 1u);

    // A second finger and the mouse don't take the pointer from the first finger.
    Frame({Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8), Mouse(SDL_MOUSEMOTION, 10, 10),
           Finger(SDL_FINGERMOTION, 0.5f, 0.5f)});
    // The mouse motion would have given 10.5 and 1989.5, and finger 8 would have given 900 and
    // 200.
    ExpectAt(In(), {500, 1000});
    Frame({Finger(SDL_FINGERUP, 0.9f, 0.9f, 8)});
    // Finger 8 is lifted, but finger 7 still owns the pointer.
    EXPECT_TRUE(In().PointerHeld());

    Frame(
        {Mouse(SDL_MOUSEBUTTONUP, 500, 1000, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERUP, 0.5f, 0.5f)});
    EXPECT_TRUE(In().PointerUpThisFrame());
    EXPECT_FALSE(In().PointerHeld());

    // The touch copy of a mouse press is dropped too: the real button owns the pointer.
    Frame({Finger(SDL_FINGERDOWN, 0, 0, 0, SDL_MOUSE_TOUCHID), Mouse(SDL_MOUSEBUTTONDOWN, 0, 0)});
    EXPECT_TRUE(In().PointerDownThisFrame());
    // The half pixels prove that the mouse press set the position: the touch copy at 0, 0 would
    // give 0 and 2000.
    ExpectAt(In(), {0.5f, 1999.5f});
    Frame({Finger(SDL_FINGERUP, 0, 0, 0, SDL_MOUSE_TOUCHID)});
    // The release of the dropped copy has to be dropped as well, or it would let go of a button
    // that is still down.
    EXPECT_TRUE(In().PointerHeld());
}

class PauseRecorder : public engine::Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

TEST_F(PumpTest, BackKeysQuitResizeAndLifecycle) {
    // The back press lasts one frame, so an empty frame clears it. Escape and the Android back key
    // count alike.
    Frame({Key(SDLK_ESCAPE)});
    EXPECT_TRUE(In().BackPressed());
    Frame({});
    EXPECT_FALSE(In().BackPressed());
    Frame({Key(SDLK_AC_BACK)});
    EXPECT_TRUE(In().BackPressed());

    SDL_Event resize = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    // For a size change SDL carries the new width in data1 and the new height in data2.
    resize.window.data1 = 600;
    resize.window.data2 = 1200;
    Frame({resize});
    EXPECT_EQ(m_engine->ScreenWidth(), 600);
    EXPECT_EQ(m_engine->ScreenHeight(), 1200);

    auto* recorder = m_engine->GetScene().CreateGameObject("R")->AddComponent<PauseRecorder>();
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    // Losing focus with the pointer held releases it: its release would never come.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(m_engine->ApplicationPaused());
    EXPECT_FALSE(In().PointerHeld());
    Frame({Window(SDL_WINDOWEVENT_FOCUS_GAINED), background, foreground});
    // The first true comes from the lost focus. The next frame then brings three changes at once,
    // and each is delivered in order: focus gained (false), background (true), foreground (false).
    EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false, true, false}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame({quit});
    EXPECT_TRUE(m_engine->QuitRequested());
}

TEST_F(PumpTest, APictureOfAnotherShapeKeepsItsShapeAndTakesThePointerInside) {
    // A portrait picture in a wide drawable: bars at the sides, the screen the picture's size.
    m_pump->UsePicture(540, 960, 900, 700);
    EXPECT_EQ(m_pump->Picture(), (engine::PixelRect{253, 0, 393, 700}));
    EXPECT_EQ(m_engine->ScreenWidth(), 393);
    EXPECT_EQ(m_engine->ScreenHeight(), 700);
    // The window's middle is the picture's; a press on a bar acts at the picture's edge.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 449, 349)});
    ExpectAt(In(), {196.5f, 350.5f});
    Frame({Mouse(SDL_MOUSEMOTION, 10, 0)});
    ExpectAt(In(), {0.0f, 699.5f});
    Frame({Mouse(SDL_MOUSEBUTTONUP, 899, 699)});
    ExpectAt(In(), {392.5f, 0.5f});
    Frame({Finger(SDL_FINGERDOWN, 0.5f, 0.25f)});
    ExpectAt(In(), {197.0f, 525.0f});
    Frame({Finger(SDL_FINGERUP, 0.5f, 0.25f)});

    // Made tall, the bars go above and below.
    SDL_Event resize = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    resize.window.data1 = 540;
    resize.window.data2 = 1200;
    Frame({resize});
    EXPECT_EQ(m_pump->Picture(), (engine::PixelRect{0, 120, 540, 960}));
    EXPECT_EQ(m_engine->ScreenHeight(), 960);
}

TEST(PictureFit, TheLargestRectangleOfThePicturesShapeCentred) {
    struct Case {
        int w, h, aspectW, aspectH;
        engine::PixelRect fit;
    } cases[] = {
        {1080, 1920, 9, 16, {0, 0, 1080, 1920}},      // the same shape
        {1920, 1080, 540, 960, {656, 0, 607, 1080}},  // landscape screen: bars at the sides
        {540, 1200, 540, 960, {0, 120, 540, 960}},    // taller: above and below
        {0, 0, 9, 16, {0, 0, 1, 1}},                  // a minimised window stays drawable
        {800, 600, 0, 16, {0, 0, 800, 600}},          // no shape: all of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::FitPicture(c.w, c.h, c.aspectW, c.aspectH), c.fit)
            << c.w << "x" << c.h << " at " << c.aspectW << ":" << c.aspectH;
}

}  // namespace
