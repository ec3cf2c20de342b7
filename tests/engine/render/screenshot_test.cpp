/*
 * Renders small scenes off screen, saves them as PNG files and reads the files back to check them.
 * The first test compares a mix of sprites, texts and filled images with a stored picture, within
 * a tolerance, and can rewrite that picture on request. The second runs a schedule of timed shots
 * over four frames. Both step the engine with Frame() before the renderer draws.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotSchedule.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector2;

constexpr int kW = 270, kH = 480;

class ScreenshotTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        MakeEngine(kW, kH);
        std::string error;
        renderer = engine::Renderer::CreateOffscreen(kW, kH, &error);
        // When this fails, gtest skips the test body but still runs TearDown, where resetting an
        // empty pointer does nothing.
        ASSERT_TRUE(renderer) << error;
    }
    // The base teardown comes first, while the renderer still exists: SDL frees a renderer's
    // textures together with it, so objects that hold one have to let go before the reset.
    void TearDown() override {
        RenderTest::TearDown();
        renderer.reset();
    }

    // A sprite, a world text, an interface text and filled images, in front of a coloured
    // background.
    void BuildScene(const std::shared_ptr<engine::Font>& font) {
        engine::Camera* main = MakeMainCamera();
        main->backgroundColor = {0x1E / 255.f, 0x2A / 255.f, 0x3C / 255.f, 1};

        // A disc of radius 75 with a white rim 10 pixels wide, told apart by squared distance. At
        // x = 145, y = 75, dx is 70 and 4900 lies between 65 * 65 = 4225 and 75 * 75 = 5625, so
        // that pixel is rim.
        auto ball = rendertest::MakeSprite(150, 150, [](int x, int y) -> Uint32 {
            const int dx = x - 75, dy = y - 75;
            const int d2 = dx * dx + dy * dy;
            if (d2 > 75 * 75) return 0;
            return d2 > 65 * 65 ? 0xFFFFFFFFu : 0xFFFF8800u;
        });
        engine::GameObject* b = scene().CreateGameObject("Ball");
        b->transform().SetPosition({-2.5f, 4, 0});
        auto* sr = b->AddComponent<engine::SpriteRenderer>();
        sr->sprite = ball;

        // An L shape: flipping and turning show in its corner.
        auto ell = rendertest::MakeSprite(
            100, 100, [](int x, int y) -> Uint32 { return (x < 30 || y > 70) ? 0xFF40C0FFu : 0; });
        engine::GameObject* l = scene().CreateGameObject("Ell");
        l->transform().SetPosition({2.5f, 4, 0});
        l->transform().SetRotation(30);
        auto* lr = l->AddComponent<engine::SpriteRenderer>();
        lr->sprite = ell;
        lr->flipX = true;
        lr->sortingOrder = 2;
        // Behind the L by its order although made later.
        engine::GameObject* under = scene().CreateGameObject("Under");
        under->transform().SetPosition({2.0f, 3.6f, 0});
        auto* ur = under->AddComponent<engine::SpriteRenderer>();
        ur->sprite = ball;
        ur->color = {0.5f, 1, 0.5f, 1};
        ur->sortingOrder = 1;

        auto* number = scene().CreateGameObject("Number")->AddComponent<engine::TextMesh>();
        number->transform().SetPosition({0, 1.5f, 0});
        number->font = font;
        number->text = "42";
        number->fontSize = 120;

        engine::Canvas* canvas = MakeCanvas();
        // The anchors span the full width, so the size of -60 means 60 units narrower than the
        // canvas, not a negative width.
        auto* title = MakeElement(canvas->gameObject(), "Title", {0, 1}, {1, 1}, {0, -40},
                                  {-60, 160}, {0.5f, 1})
                          ->gameObject()
                          ->AddComponent<engine::Text>();
        title->font = font;
        title->fontSize = 90;
        title->alignment = engine::TextAnchor::MiddleCenter;
        // Splits into two runs, "Score " without a colour of its own and "120" in the tag's
        // colour, so the picture covers mixed colours on one line.
        title->text = "Score <color=#FFD700>120</color>";

        auto* back = MakeElement(canvas->gameObject(), "BarBack", {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {0, -250}, {800, 80})
                         ->gameObject()
                         ->AddComponent<engine::Image>();
        back->color = {0.3f, 0.3f, 0.35f, 1};
        // Anchors from {0, 0} to {1, 1} with no offset stretch the bar over its parent, so a fill
        // of 0.6 covers 480 of the 800 units.
        auto* bar = MakeElement(back->gameObject(), "Bar", {0, 0}, {1, 1}, {}, {})
                        ->gameObject()
                        ->AddComponent<engine::Image>();
        bar->color = {0.2f, 0.85f, 0.3f, 1};
        bar->type = engine::Image::Type::Filled;
        bar->fillMethod = engine::Image::FillMethod::Horizontal;
        bar->fillAmount = 0.6f;

        // Has no sprite, so the radial fill cuts a plain coloured shape; Level below fills a
        // sprite instead, and the picture covers both.
        auto* dial =
            MakeElement(canvas->gameObject(), "Dial", {0.5f, 0}, {0.5f, 0}, {-220, 300}, {360, 360})
                ->gameObject()
                ->AddComponent<engine::Image>();
        dial->color = {0.3f, 0.5f, 1, 1};
        dial->type = engine::Image::Type::Filled;
        dial->fillMethod = engine::Image::FillMethod::Radial360;
        dial->fillAmount = 0.7f;

        auto* level =
            MakeElement(canvas->gameObject(), "Level", {0.5f, 0}, {0.5f, 0}, {220, 300}, {300, 360})
                ->gameObject()
                ->AddComponent<engine::Image>();
        level->sprite = ball;
        level->type = engine::Image::Type::Filled;
        level->fillMethod = engine::Image::FillMethod::Vertical;
        level->fillAmount = 0.5f;
    }

    std::unique_ptr<engine::Renderer> renderer;
    // Has to stay above dir, whose initialiser reads it: members are initialised in the order they
    // are declared.
    test_support::TempDir folder{"render-test"};
    // Not made yet: the screenshots make their folder themselves.
    fs::path dir = folder / "shots";
};

// Brings a picture into one 32-bit layout, so pixels compare as Uint32 whatever format the decoder
// chose. Returns null when loading or converting fails. The caller owns the surface and frees it
// with SDL_FreeSurface.
SDL_Surface* LoadArgb(const fs::path& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

TEST_F(ScreenshotTest, SmallSceneMatchesTheExpectedPicture) {
    auto font = rendertest::TestFont();
    if (!font) GTEST_SKIP() << "no test font at " << rendertest::kFontPath;
    BuildScene(font);
    Frame();
    renderer->RenderFrame();
    const fs::path golden =
        fs::path(GAME_SOURCE_DIR) / "tests/engine/render/golden/small_scene.png";
    const fs::path shot = dir / "small_scene.png";
    std::string error;
    ASSERT_TRUE(renderer->SaveScreenshot(shot.string(), &error)) << error;
    // Only the presence of the variable counts, so GAME_UPDATE_GOLDEN=0 rewrites the picture too.
    // The run then ends as skipped, since nothing was compared.
    if (std::getenv("GAME_UPDATE_GOLDEN")) {
        fs::create_directories(golden.parent_path());
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << golden;
    }

    SDL_Surface* expected = LoadArgb(golden);
    SDL_Surface* actual = LoadArgb(shot);
    ASSERT_TRUE(expected) << "missing " << golden << " (GAME_UPDATE_GOLDEN=1 writes it)";
    ASSERT_TRUE(actual);
    // The loop below indexes both pictures by the actual one's size, so a difference in size has
    // to stop the test here.
    ASSERT_EQ(expected->w, actual->w);
    ASSERT_EQ(expected->h, actual->h);
    // Per pixel: each channel within 24 of the expected; allow a sliver of antialiased edge
    // pixels to differ more (font rasteriser versions).
    int off = 0;
    for (int y = 0; y < actual->h; ++y) {
        // Rows are found through the pitch, which counts bytes and may include padding, hence the
        // byte arithmetic before the cast.
        auto* e = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(expected->pixels) +
                                                  y * expected->pitch);
        auto* a = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(actual->pixels) +
                                                  y * actual->pitch);
        // Compares blue, green and red and leaves alpha out. The casts to int keep a negative
        // difference from wrapping around. 0x80 against 0x98 is 24 apart and passes, while 0x99
        // counts as off.
        for (int x = 0; x < actual->w; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((e[x] >> shift) & 0xFF) -
                             static_cast<int>((a[x] >> shift) & 0xFF)) > 24) {
                    // The break leaves only the channel loop, so a pixel counts once however many
                    // of its channels differ.
                    ++off;
                    break;
                }
    }
    SDL_FreeSurface(expected);
    SDL_FreeSurface(actual);
    // 270 * 480 / 500 lets at most 259 of the 129600 pixels be off.
    EXPECT_LE(off, kW * kH / 500) << off << " pixels differ from " << golden;
}

TEST_F(ScreenshotTest, ScheduleTakesEachShotOnTheFirstFrameAtOrAfterItsTime) {
    engine::ScreenshotSchedule schedule;
    std::string error;
    // In turn: no time, a time that is no number, a negative time, no path, a file type other than
    // PNG, and an empty time. The check for Empty() afterwards makes sure that no refused entry
    // was kept.
    for (const char* bad : {"shot.png", "x:shot.png", "-1:shot.png", "1:", "1:shot.jpg", ":a.png"})
        EXPECT_FALSE(schedule.Parse(bad, &error)) << bad;
    EXPECT_TRUE(schedule.Empty());
    // Added out of time order on purpose: the shot for 0 is parsed second but has to be taken
    // first.
    ASSERT_TRUE(schedule.Parse("0.05:" + (dir / "b.png").string(), &error)) << error;
    ASSERT_TRUE(schedule.Parse("0:" + (dir / "a.png").string(), &error)) << error;

    MakeMainCamera()->backgroundColor = {1, 0, 0, 1};
    std::vector<int> written;
    for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        const double t = engine->GetTime().unscaledTime;
        // Frames without a shot due are not rendered at all. Due() and OnFrameRendered() get the
        // same time, so they judge the same moment.
        if (!schedule.Due(t)) {
            written.push_back(0);
            continue;
        }
        renderer->RenderFrame();
        written.push_back(schedule.OnFrameRendered(*renderer, t));
    }
    // Frame 1 takes the shot for 0, frame 2 is still before 0.05, frame 3 is the first at or past
    // it, and frame 4 finds nothing left to take.
    EXPECT_EQ(written, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_TRUE(schedule.Done());
    SDL_Surface* a = LoadArgb(dir / "a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->w, kW);
    EXPECT_EQ(a->h, kH);
    // The top left pixel shows bare background: {1, 0, 0, 1} in ARGB order is exactly 0xFFFF0000.
    EXPECT_EQ(static_cast<const Uint32*>(a->pixels)[0], 0xFFFF0000u);
    SDL_FreeSurface(a);
}

}  // namespace
