#pragma once
// What the desktop build's keyboard and controller ask of this game: where its cannon is,
// whether a level is being played, and how to pause (through the game's own pause button and
// pause screen, as a tap would).
#include <optional>

#include "engine/desktop/DesktopControls.h"

struct DesktopGame {
    // The hooks for the controls; toggleFullscreen is left for the window to fill in.
    static engine::DesktopControls::Hooks ControlHooks();
    // A level is being played (or continued after a hit).
    static bool IsPlayingLevel();
    // The pause screen's close when it is up, else the pause button when that is up.
    static void TogglePause();
    // The cannon in play, else the lobby's, on the screen; none without one or a camera.
    static std::optional<float> CannonScreenX();
};
