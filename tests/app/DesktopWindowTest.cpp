// The desktop window through SDL's dummy video driver: its saved place, full screen, the
// bars around the picture, the focus frame and the cursor.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "GameProcess.h"
#include "engine/desktop/DesktopWindow.h"
#include "engine/desktop/WindowGeometry.h"
#include "engine/ui/UIFocus.h"

namespace {

using engine::DesktopWindow;
using engine::PixelRect;
using engine::WindowGeometry;

TEST(WindowGeometry, ReadsBackWhatItWroteAndNothingFromABadFile) {
    gametest::TempDir dir;
    const std::string path = (dir / "window.json").string();
    const WindowGeometry geometry{{-20, 35, 640, 900}, true};
    ASSERT_TRUE(engine::WriteWindowGeometry(path, geometry));
    EXPECT_EQ(engine::ReadWindowGeometry(path), geometry);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    for (const char* text : {"", "not json", "[1, 2]", R"({"x": 1, "y": 2, "width": 3})",
                             R"({"x": 1, "y": 2, "width": 0, "height": 5})",
                             R"({"x": 1.5, "y": 2, "width": 3, "height": 5})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(engine::ReadWindowGeometry(dir.Write("bad.json", text)));
    }
    EXPECT_FALSE(engine::ReadWindowGeometry((dir / "missing.json").string()));
}

TEST(WindowGeometry, FitsOnlyWhollyOnOneDisplay) {
    const std::vector<PixelRect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        PixelRect rect;
        bool fits;
    } cases[] = {
        {{100, 100, 540, 960}, true},    {{0, 0, 1920, 1080}, true},
        {{2000, 10, 540, 960}, true},     // on the second display
        {{1700, 10, 540, 600}, false},    // across both
        {{-10, 100, 540, 960}, false},    // off the left edge
        {{100, 200, 540, 960}, false},    // below the first one's bottom
        {{5000, 5000, 100, 100}, false},  // where an unplugged display was
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::FitsOnADisplay(c.rect, displays), c.fits) << c.rect.x << "," << c.rect.y;
    EXPECT_FALSE(engine::FitsOnADisplay({0, 0, 10, 10}, {}));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 30, 40, 200, 100, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        engine::UIFocus::Clear();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    Uint32 PixelAt(int x, int y) const {
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    std::string Path() const { return (dir / engine::kWindowGeometryFile).string(); }

    gametest::TempDir dir;
    SDL_Rect display{};
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(WindowTest, OpensWhereItWasWhenThatIsOnADisplay) {
    const std::string data = dir.path().string();
    // Nothing saved: the size asked for, centred.
    DesktopWindow::Placement place = DesktopWindow::Restore(data, 540, 960, false);
    EXPECT_EQ(place.width, 540);
    EXPECT_FALSE(place.position);

    ASSERT_TRUE(
        engine::WriteWindowGeometry(Path(), {{display.x + 10, display.y + 20, 300, 200}, true}));
    place = DesktopWindow::Restore(data, 540, 960, false);
    ASSERT_TRUE(place.position);
    EXPECT_EQ(place.position->x, display.x + 10);
    EXPECT_EQ(place.position->y, display.y + 20);
    EXPECT_EQ(place.width, 300);
    EXPECT_EQ(place.height, 200);
    EXPECT_TRUE(place.fullscreen);
    // A size on the command line wins; the place stays when the window still fits there.
    place = DesktopWindow::Restore(data, 250, 150, true);
    EXPECT_EQ(place.width, 250);
    EXPECT_TRUE(place.position);

    // Off every display: as if nothing was saved.
    ASSERT_TRUE(engine::WriteWindowGeometry(
        Path(), {{display.x + display.w + 100, display.y, 300, 200}, true}));
    place = DesktopWindow::Restore(data, 540, 960, false);
    EXPECT_FALSE(place.position);
    EXPECT_EQ(place.width, 540);
    EXPECT_FALSE(place.fullscreen);
}

TEST_F(WindowTest, RemembersItsWindowedPlaceAndFullScreenWhenItCloses) {
    {
        DesktopWindow desktop(window, renderer, dir.path().string());
        SDL_SetWindowPosition(window, 50, 60);
        SDL_SetWindowSize(window, 220, 110);
        desktop.Track(false);
        desktop.ToggleFullscreen();
        EXPECT_TRUE(desktop.Fullscreen());
        desktop.Track(false);  // full screen: the windowed place stays what it was
    }
    EXPECT_EQ(engine::ReadWindowGeometry(Path()), (WindowGeometry{{50, 60, 220, 110}, true}));
}

TEST_F(WindowTest, BarsAroundThePictureAndTheCursorHiddenDuringALevel) {
    DesktopWindow desktop(window, renderer, dir.path().string());
    SDL_SetRenderDrawColor(renderer, 0xFF, 0, 0, 0xFF);
    SDL_RenderClear(renderer);
    const PixelRect picture{60, 0, 80, 100};
    desktop.BeginPicture(picture);
    desktop.FinishPicture(picture);
    EXPECT_EQ(PixelAt(10, 50), 0xFF000000u) << "left bar";
    EXPECT_EQ(PixelAt(190, 50), 0xFF000000u) << "right bar";
    EXPECT_EQ(PixelAt(100, 50), 0xFFFF0000u) << "the picture is left as drawn";
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    EXPECT_EQ(viewport.x, 60) << "screenshots read the picture";
    EXPECT_EQ(viewport.w, 80);

    desktop.Track(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    desktop.Track(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, CarriesTheGamesIcon) {
    DesktopWindow desktop(window, renderer, dir.path().string());
    EXPECT_TRUE(desktop.SetIcon(std::string(GAME_SOURCE_DIR) + "/assets/Textures/app_icon.png"));
    EXPECT_FALSE(desktop.SetIcon((dir / "missing.png").string()));
}

}  // namespace
