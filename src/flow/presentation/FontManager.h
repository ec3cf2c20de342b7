#pragma once
// The fonts of every text: the global font (English, and the fonts templates name), the Korean
// font, and the normal font for every other language, which is also what texts naming no font
// use. Keeps the texts that follow the language (IFont) and changes them all at once.
//
// Each font covers every script of the language table (SDL_ttf has no fallback font), so a
// text never shows missing glyphs whatever language it is given.
#include <memory>
#include <vector>

#include "data/ILanguageFonts.h"
#include "framework/MnSingleton.h"

namespace engine {
class Font;
}
class IFont;

class FontManager : public MnSingleton<FontManager>, public ILanguageFonts {
public:
    static constexpr const char* kFontPath = "Font";
    static constexpr const char* kGlobalFontName = "UmbaSans-Bold";
    static constexpr const char* kKoreanFontName = "EQFactoryEB";
    // The built-in face of the engine's texts, shipped as a free font under this key.
    static constexpr const char* kNormalFontKey = "Font/Arial";

    std::shared_ptr<engine::Font> globalFont;
    std::shared_ptr<engine::Font> normalFont;
    std::shared_ptr<engine::Font> koreanFont;
    // Registered texts, in registration order.
    std::vector<IFont*> FontComponents;

    // Takes the built-in normal font at once (texts naming no font use it from now on) and
    // gives TableManager the fonts by language.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    // Loads the global and the Korean font through the resource loader.
    void LoadFontAsync();
    // Registers a text once; a destroyed text removes itself (RemoveFontComponent).
    void AddFontComponent(IFont* font);
    void RemoveFontComponent(IFont* font);
    // ChangeFont() on every registered text, in registration order.
    void ChangeFonts();

    std::shared_ptr<engine::Font> GetGlobalFont() const override { return globalFont; }
    std::shared_ptr<engine::Font> GetNormalFont() const override { return normalFont; }
    std::shared_ptr<engine::Font> GetKoreanFont() const override { return koreanFont; }
};
