/*
 * Opens a font file at each point size asked for and keeps the faces until the font is destroyed.
 * FromFile opens size 12 to test the file and stores that face, so Face(12) finds it ready.
 */
#include "engine/assets/Font.h"

#include "engine/Log.h"

namespace engine {

namespace {
bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("[Font] TTF_Init failed: ") + TTF_GetError());
        return false;
    }
    return true;
}
}  // namespace

Font::Font(std::string path, std::string name) : m_path(std::move(path)), m_name(std::move(name)) {}

Font::~Font() {
    // Once SDL_ttf has shut down, its faces can no longer be closed.
    if (!TTF_WasInit()) return;
    for (auto& [size, face] : m_faces)
        if (face) TTF_CloseFont(face);
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string* error) {
    if (!EnsureTtf()) {
        if (error) *error = std::string("font system unavailable: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* probe = TTF_OpenFont(path.c_str(), 12);
    if (!probe) {
        if (error) *error = std::string("cannot open font: ") + TTF_GetError();
        return nullptr;
    }
    auto font = std::make_shared<Font>(path, path);
    font->m_faces[12] = probe;
    return font;
}

TTF_Font* Font::Face(int pointSize) {
    // Zero and negative sizes share the face of size 1.
    if (pointSize < 1) pointSize = 1;
    auto it = m_faces.find(pointSize);
    if (it != m_faces.end()) return it->second;
    if (!EnsureTtf()) return nullptr;
    TTF_Font* face = TTF_OpenFont(m_path.c_str(), pointSize);
    if (!face) Log::Error("[Font] cannot open " + m_path + ": " + TTF_GetError());
    // A failed open is stored as null too, so each size is tried and logged only once.
    m_faces[pointSize] = face;
    return face;
}

}  // namespace engine
