/*
 * Keeps an SDL window's place between runs and draws what surrounds the engine's picture. Restore
 * is called before the window exists and only suggests a placement; the constructor takes the
 * finished window, and the destructor writes Geometry back to the same file. Each frame
 * BeginPicture sets the viewport, the engine draws, and FinishPicture adds the focus frame and the
 * bars. Track keeps m_windowed up to date, so a run that ends in full screen still saves the
 * rectangle of the plain window.
 */
#include "engine/desktop/DesktopWindow.h"

#include <SDL_image.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/UIFocus.h"

namespace engine {

namespace {

constexpr SDL_Color kBars{0, 0, 0, 0xFF};
constexpr SDL_Color kFocus{0xFF, 0xD8, 0x3A, 0xFF};
constexpr int kFocusLine = 4;  // pixels

std::string GeometryPath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / kWindowGeometryFile).string();
}

std::vector<PixelRect> Displays() {
    std::vector<PixelRect> out;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        // A display that can't be queried is left out. With none left, no saved place fits and
        // Restore falls back to its defaults.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// The window's outer top left corner (a new window is placed by it; the position SDL reports
// is the inside's, below the title bar) and its inner size.
PixelRect Place(SDL_Window* window) {
    PixelRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
        // With a reported position of (100, 130), a left border of 8 and a title bar of 30, the
        // outer corner is (92, 100). Saving (100, 130) instead would shift the window by the
        // borders on every run.
        r.x -= left;
        r.y -= top;
    }
    return r;
}

void Fill(SDL_Renderer* renderer, SDL_Color c, const SDL_Rect& r) {
    // Lets FinishPicture pass bars that have no area without checking them first.
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer, &r);
}

}  // namespace

DesktopWindow::Placement DesktopWindow::Restore(const std::string& dataDir, int width, int height,
                                                bool sizeGiven) {
    // The answer for every failure below: the size asked for, no position, not full screen.
    Placement place{width, height, std::nullopt, false};
    const std::optional<WindowGeometry> saved = ReadWindowGeometry(GeometryPath(dataDir));
    if (!saved) return place;
    PixelRect rect = saved->rect;
    // Done before the fit test, as a given size at the saved position may reach past the display's
    // edge.
    if (sizeGiven) {
        rect.w = width;
        rect.h = height;
    }
    if (!FitsOnADisplay(rect, Displays())) return place;
    place.width = rect.w;
    place.height = rect.h;
    place.position = SDL_Point{rect.x, rect.y};
    place.fullscreen = saved->fullscreen;
    return place;
}

DesktopWindow::DesktopWindow(SDL_Window* window, SDL_Renderer* renderer, std::string dataDir)
    : m_window(window), m_renderer(renderer), m_dataDir(std::move(dataDir)) {
    // Gives Geometry a rectangle to save even if Track never runs.
    m_windowed = Place(m_window);
    // Controllers are optional: without the subsystem the keyboard still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("[DesktopWindow] no game controllers: ") + SDL_GetError());
}

DesktopWindow::~DesktopWindow() {
    // Geometry asks SDL for the window's flags, so this object has to go before the window is
    // destroyed.
    if (!WriteWindowGeometry(GeometryPath(m_dataDir), Geometry()))
        Log::Warning("[DesktopWindow] can't save the window's place");
    // Track may have left the cursor hidden.
    SDL_ShowCursor(SDL_ENABLE);
}

bool DesktopWindow::SetIcon(const std::string& pngPath) {
    SDL_Surface* icon = IMG_Load(pngPath.c_str());
    if (!icon) {
        Log::Warning("[DesktopWindow] no icon '" + pngPath + "': " + IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(m_window, icon);
    // SDL keeps its own copy of the icon's pixels.
    SDL_FreeSurface(icon);
    return true;
}

bool DesktopWindow::Fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this one test
    // covers both kinds.
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DesktopWindow::ToggleFullscreen() {
    // The desktop's own mode: no mode switch, the picture is fitted into the screen as is.
    SDL_SetWindowFullscreen(m_window, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopWindow::BeginPicture(const PixelRect& p) {
    const SDL_Rect viewport{p.x, p.y, p.w, p.h};
    // From here on drawing coordinates count from the picture's top left corner and are clipped to
    // it.
    SDL_RenderSetViewport(m_renderer, &viewport);
}

void DesktopWindow::FinishPicture(const PixelRect& p) {
    if (UIFocus::visible) {
        const Rect f = UIFocus::FocusedScreenRect();
        if (f.width > 0 && f.height > 0) {
            // Screen rectangles have their origin at the bottom left; the viewport's is top left.
            const int x = static_cast<int>(f.x) - kFocusLine;
            // For a picture 1000 high and a button at y 100, 50 high, the frame starts at 1000 -
            // 150 - 4 = 846 and is 58 high. The button covers 850 to 900, so the lines lie just
            // outside it.
            const int y = p.h - static_cast<int>(f.y + f.height) - kFocusLine;
            const int w = static_cast<int>(f.width) + 2 * kFocusLine;
            const int h = static_cast<int>(f.height) + 2 * kFocusLine;
            Fill(m_renderer, kFocus, {x, y, w, kFocusLine});
            Fill(m_renderer, kFocus, {x, y + h - kFocusLine, w, kFocusLine});
            Fill(m_renderer, kFocus, {x, y, kFocusLine, h});
            Fill(m_renderer, kFocus, {x + w - kFocusLine, y, kFocusLine, h});
        }
    }
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outW, &outH) != 0) return;
    // The bars lie outside the picture, where its viewport would clip them.
    SDL_RenderSetViewport(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    // Side bars take the full height, the other two only the picture's width. For a picture of 607
    // x 1080 at x 656 in 1920 x 1080, the left bar is 656 wide, the right one starts at 1263 and
    // is 657 wide, and the upper and lower ones are empty.
    Fill(m_renderer, kBars, {0, 0, p.x, outH});
    Fill(m_renderer, kBars, {p.x + p.w, 0, outW - p.x - p.w, outH});
    Fill(m_renderer, kBars, {p.x, 0, p.w, p.y});
    Fill(m_renderer, kBars, {p.x, p.y + p.h, p.w, outH - p.y - p.h});
    BeginPicture(p);
}

void DesktopWindow::Track(bool playing) {
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    // In these states the rectangle isn't the one to come back to, so the last plain one is kept.
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        m_windowed = Place(m_window);
    // A pointer over the play field would hide what it steers.
    const bool show = !playing;
    // m_cursorShown starts empty, which differs from both values, so the first call sets the
    // cursor; later ones only on a change.
    if (m_cursorShown != show) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        m_cursorShown = show;
    }
}

WindowGeometry DesktopWindow::Geometry() const {
    return {m_windowed, Fullscreen()};
}

}  // namespace engine
