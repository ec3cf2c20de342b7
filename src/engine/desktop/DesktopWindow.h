#pragma once
// The desktop side of the game's window: it opens where the last run left it (window.json in
// the data folder), carries the game's icon, toggles full screen, draws black bars around the
// portrait picture and the keyboard focus over it, hides the mouse cursor during a level, and
// remembers its place when the run ends.
#include <SDL.h>

#include <optional>
#include <string>

#include "engine/desktop/PictureFit.h"
#include "engine/desktop/WindowGeometry.h"

namespace engine {

class DesktopWindow {
public:
    struct Placement {
        int width = 0, height = 0;
        std::optional<SDL_Point> position;  // none: centred
        bool fullscreen = false;
    };
    // Where to open a window of `width` × `height`: the saved place when it lies on a display
    // of this run, with the saved size unless `sizeGiven` (the command line's size wins).
    static Placement Restore(const std::string& dataDir, int width, int height, bool sizeGiven);

    DesktopWindow(SDL_Window* window, SDL_Renderer* renderer, std::string dataDir);
    ~DesktopWindow();  // saves the window's place
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Sets the icon from a PNG; false (and the default icon) when it can't be read.
    bool SetIcon(const std::string& pngPath);
    void ToggleFullscreen();
    bool Fullscreen() const;

    // Around the engine's drawing of a frame: the picture's viewport before, the bars and the
    // focus frame after (the viewport stays the picture's, for screenshots).
    void BeginPicture(const PixelRect& picture);
    void FinishPicture(const PixelRect& picture);
    // Once a frame: notes the windowed place and shows or hides the cursor.
    void Track(bool playing);
    // The place to save now.
    WindowGeometry Geometry() const;

private:
    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    std::string m_dataDir;
    PixelRect m_windowed;  // the last place seen while neither full screen nor maximised
    std::optional<bool> m_cursorShown;
};

}  // namespace engine
