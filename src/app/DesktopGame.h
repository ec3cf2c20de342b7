#pragma once
// What the desktop controls ask of this game: where its cannon is, whether a level is being
// played, and how to pause (through the game's own pause button and pause screen).
#include "engine/desktop/DesktopControls.h"

namespace app {

// The hooks for the controls; toggleFullscreen is left for the window to fill in.
engine::DesktopControls::Hooks DesktopGameHooks();
// A level is being played (or continued after a hit).
bool IsPlayingLevel();

}  // namespace app
