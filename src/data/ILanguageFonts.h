#pragma once
// The three fonts a text takes by language (global for English, Korean for Korean, normal for
// every other language). The font manager installs its implementation in TableManager; until
// then every text keeps the font it has.
#include <memory>

namespace engine {
class Font;
}

class ILanguageFonts {
public:
    virtual ~ILanguageFonts() = default;
    // Null while that font is not loaded.
    virtual std::shared_ptr<engine::Font> GetGlobalFont() const = 0;
    virtual std::shared_ptr<engine::Font> GetNormalFont() const = 0;
    virtual std::shared_ptr<engine::Font> GetKoreanFont() const = 0;
};
