#pragma once
// A TTF font file; faces are opened per point size on first use and kept.
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>

namespace engine {

class Font {
public:
    explicit Font(std::string path, std::string name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Checks that the file opens as a font; nullptr and a reason when it doesn't.
    static std::shared_ptr<Font> FromFile(const std::string& path, std::string* error);

    const std::string& name() const { return m_name; }
    const std::string& path() const { return m_path; }
    // The face at this size (main thread; TTF must be initialised); nullptr on failure.
    TTF_Font* Face(int pointSize);

private:
    std::string m_path;
    std::string m_name;
    std::map<int, TTF_Font*> m_faces;
};

}  // namespace engine
