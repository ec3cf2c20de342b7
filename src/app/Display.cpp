/*
 * Creates and owns the window with its renderer, and brackets each frame with a clear and a
 * present. OpenWindow is the way to get a Display, so an existing one has both parts.
 */
#include "app/Display.h"

#include "engine/render/WindowRenderer.h"

namespace app {

namespace {
// Dark blue-grey behind everything the game draws.
constexpr SDL_Color kBackground{0x1B, 0x1E, 0x2B, 0xFF};
}  // namespace

std::unique_ptr<Display> Display::OpenWindow(const char* title, int width, int height,
                                             std::string* error,
                                             std::optional<SDL_Point> position) {
    // Window and renderer are made in that order, and a failure of the second destroys the first,
    // so nothing is left open when null is returned.
    const int x = position ? position->x : int(SDL_WINDOWPOS_CENTERED);
    const int y = position ? position->y : int(SDL_WINDOWPOS_CENTERED);
    SDL_Window* window = SDL_CreateWindow(title, x, y, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    std::string reason;
    SDL_Renderer* renderer = engine::CreateWindowRenderer(window, &reason);
    if (!renderer) {
        if (error) *error = "cannot create a renderer: " + reason;
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The constructor is private, which std::make_unique couldn't reach.
    return std::unique_ptr<Display>(new Display(window, renderer));
}

Display::~Display() {
    // The renderer draws into the window, so it goes first.
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
}

void Display::DrawableSize(int* width, int* height) const {
    // With high density allowed, a 540x960 window on a 2x screen can be 1080x1920 pixels. If the
    // renderer can't tell, the window's pixel size is used.
    if (SDL_GetRendererOutputSize(m_renderer, width, height) != 0)
        SDL_GetWindowSizeInPixels(m_window, width, height);
}

void Display::BeginFrame() {
    // The draw colour is renderer state that drawing may change, so it is set again for each
    // clear.
    SDL_SetRenderDrawColor(m_renderer, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(m_renderer);
}

void Display::EndFrame() {
    // SDL doesn't promise to keep the back buffer after this, so the next frame has to start with
    // BeginFrame.
    SDL_RenderPresent(m_renderer);
}

}  // namespace app
