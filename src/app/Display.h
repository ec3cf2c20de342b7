#pragma once
// The window and its SDL renderer: the one place where frames are cleared and presented. The
// engine's drawing will get Renderer() and draw between BeginFrame and EndFrame; an off-screen
// variant (a software renderer over a surface) belongs here too, for screenshots of headless
// runs.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace app {

class Display {
public:
    // A resizable window of width × height (window units) with a renderer; null and a reason
    // when either can't be made.
    // At `position` (window units, top left) when given, else centred.
    static std::unique_ptr<Display> OpenWindow(const char* title, int width, int height,
                                               std::string* error,
                                               std::optional<SDL_Point> position = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    SDL_Window* Window() const { return m_window; }
    SDL_Renderer* Renderer() const { return m_renderer; }
    // Size of what is drawn, in pixels (larger than the window size on high-density screens).
    void DrawableSize(int* width, int* height) const;

    // Clears to the background colour; drawing of the frame follows.
    void BeginFrame();
    // Shows the frame.
    void EndFrame();

private:
    Display(SDL_Window* window, SDL_Renderer* renderer) : m_window(window), m_renderer(renderer) {}

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
};

}  // namespace app
