#include "engine/render/WindowRenderer.h"

#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The GL_RENDERER string of the renderer's context (current right after it is made), or ""
// when it is not an OpenGL renderer.
std::string GlRendererOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool IsSoftwareRasterizer(const std::string& glRenderer) {
    for (const char* word : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
        if (glRenderer.find(word) != std::string::npos) return true;
    return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, std::string* error) {
    // Batching on whichever renderer is taken (SDL leaves it off for one named by the user):
    // an accelerated renderer then sends runs of sprites of one texture as one draw. Nothing
    // here draws past SDL, so nothing needs the queue flushed by hand.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_BATCHING, "1", SDL_HINT_DEFAULT);
    // No vsync: the run loop paces frames itself, and vsync has blocked renderer creation on
    // some drivers. Flags 0 lets SDL fall back to its software renderer.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer && !(chosen && *chosen)) {
        const std::string gl = GlRendererOf(renderer);
        if (IsSoftwareRasterizer(gl)) {
            Log::Info("[Renderer] OpenGL here is '" + gl + "', drawn on the processor: software");
            SDL_DestroyRenderer(renderer);
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer && error) *error = SDL_GetError();
    return renderer;
}

}  // namespace engine
