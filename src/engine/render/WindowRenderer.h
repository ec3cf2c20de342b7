#pragma once
// The renderer a window draws with: SDL's accelerated one where the machine has a graphics
// processor, else SDL's software renderer. An OpenGL driver that rasterises on the processor
// (Mesa's llvmpipe or softpipe, as under a virtual X server) counts as none: it costs several
// times the software renderer's time for the same frame, which is kept at the drawing's fast
// paths. A renderer named in SDL_RENDER_DRIVER is taken as it is. Either way SDL batches the
// draws, so consecutive sprites of one texture reach an accelerated renderer as one draw.
#include <SDL.h>

#include <string>

namespace engine {

// nullptr, and SDL's reason in `error`, when no renderer can be made.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, std::string* error);

// Whether an OpenGL renderer string names a rasteriser that runs on the processor.
bool IsSoftwareRasterizer(const std::string& glRenderer);

}  // namespace engine
