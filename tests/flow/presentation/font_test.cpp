/*
 * Checks that static texts follow the chosen language in words, font and line spacing, and that
 * the shipped fonts can draw every language. The fixture builds a two-row language table in memory
 * but uses the game's own font files. Texts register with the font manager when they awake; a test
 * then sets OptionInfo::Language and calls ChangeFonts, which updates the registered ones. The
 * global font is null until LoadFontAsync and Settle have run, so tests that compare or draw fonts
 * call both first. The last two tests read glyphs and rendered pixels instead of components.
 */
#include "engine/assets/Font.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresentationFixture.h"
#include "engine/BuiltinComponents.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/presentation/FontManager.h"
#include "screens/ScreenComponents.h"
#include "screens/UIStaticText.h"

using namespace presentation_test;

namespace {

// One word or name per column of the language table, in its own script.
struct Sample {
    const char* column;
    int languageCode;
    const char* text;
};
const Sample kSamples[] = {
    {"ko", 23, "설정 한국어 레벨 코인 0123"},       {"en", 10, "Settings English Level Coins"},
    {"ja", 22, "設定 日本語 レベル コイン ゲーム"}, {"ru", 30, "Настройки Русский Уровень"},
    {"de", 15, "Einstellungen Größe Übung"},        {"fr", 14, "Paramètres Français Niveau"},
    {"it", 21, "Impostazioni Italiano Più"},        {"es", 34, "Configuración Español Año"},
    {"pt", 28, "Configurações Português Moeda"},    {"cn", 40, "设置 简体中文 关卡 金币 继续"},
    {"tw", 41, "設定 繁體中文 關卡 金幣 繼續"},     {"id", 20, "Pengaturan Bahasa Indonesia"},
    {"th", 36, "การตั้งค่า ภาษาไทย ด่าน เหรียญ"},        {"vn", 39, "Cài đặt Tiếng Việt Cấp độ"},
    {"tr", 37, "Ayarlar Türkçe Seviye Şık"},        {"ar", 1, "الإعدادات العربية المستوى"},
};

// Decodes UTF-8 into code points. The first byte gives the length n, and each following byte adds
// six bits: for C3 A9, n is 2, the first byte leaves 3, and 3 << 6 | 0x29 is 0xE9. The text must
// be well-formed, since the length is taken from the first byte alone.
std::vector<char32_t> CodePoints(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

class FontManagerTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The game's own fonts.
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
        // Row 5 holds one text for every column of kSamples, so a test can tell from the words
        // alone which language was used.
        nlohmann::json row = {{"no", 5}};
        for (const Sample& s : kSamples) row[s.column] = s.text;
        // Row 88: each language's own name.
        const nlohmann::json names = {
            {"no", 88}, {"ko", "한국어"}, {"en", "English"}, {"ar", "العربية"}};
        TableManager::tblLanguageReader =
            LoadTable<TblLanguageReader>(nlohmann::json::array({row, names}));
        fonts = FontManager::Instance();
    }
    // A static text of a template: a Text, then its FontChange.
    FontChange* MakeStaticText(const std::string& name, int number) {
        engine::GameObject* o = scene().CreateGameObject(name);
        o->AddComponent<engine::RectTransform>();
        auto* text = o->AddComponent<engine::Text>();
        text->text = "placeholder";
        auto* change = o->AddComponent<FontChange>();
        // The component has already registered by now, as adding it to an active object awakes it;
        // the number only has to be set before ChangeFonts reads it.
        change->number = number;
        return change;
    }

    FontManager* fonts = nullptr;
};

// The normal font needs no loading and doubles as the default for texts that name no font. The
// other two come from LoadFontAsync, and the comparisons make sure that the global font is neither
// of the others.
TEST_F(FontManagerTest, NormalFontIsThereAtOnceAndTheOthersLoadThroughTheLoader) {
    ASSERT_NE(fonts->GetNormalFont(), nullptr);
    EXPECT_EQ(engine::TextDefaults::font(), fonts->GetNormalFont()) << "texts naming no font";
    EXPECT_EQ(fonts->GetGlobalFont(), nullptr);
    fonts->LoadFontAsync();
    Settle();
    ASSERT_NE(fonts->GetGlobalFont(), nullptr);
    ASSERT_NE(fonts->GetKoreanFont(), nullptr);
    EXPECT_NE(fonts->GetGlobalFont(), fonts->GetKoreanFont());
    EXPECT_NE(fonts->GetGlobalFont(), fonts->GetNormalFont());
}

// What a text should show under one language code. The font is given by name because the font
// objects are there only once a test has loaded them.
struct LanguageCase {
    int language;
    const char* expected;
    const char* font;  // "global", "korean", "normal"
    float lineSpacing;
};

// Runs the same two texts through a series of languages, so each pass also shows that nothing of
// the one before is left over. Only Korean widens the spacing, to 1.2, and the next case must
// bring it back to 1.0. Code 42 is not among the sample languages: it takes the English words but
// the normal font, not the global font that English uses.
TEST_F(FontManagerTest, ChangeFontsGivesEveryStaticTextItsLanguagesWordsFontAndSpacing) {
    fonts->LoadFontAsync();
    Settle();
    FontChange* a = MakeStaticText("Title", 5);
    FontChange* b = MakeStaticText("Button", 5);
    ASSERT_EQ(fonts->FontComponents.size(), 2u);
    EXPECT_EQ(fonts->FontComponents[0], a) << "registration order";

    const LanguageCase cases[] = {
        {23, "설정 한국어 레벨 코인 0123", "korean", 1.2f},
        {10, "Settings English Level Coins", "global", 1.0f},
        {30, "Настройки Русский Уровень", "normal", 1.0f},
        {22, "設定 日本語 レベル コイン ゲーム", "normal", 1.0f},
        {36, "การตั้งค่า ภาษาไทย ด่าน เหรียญ", "normal", 1.0f},
        {1, "الإعدادات العربية المستوى", "normal", 1.0f},
        {42, "Settings English Level Coins", "normal", 1.0f},  // unlisted: English words
    };
    for (const LanguageCase& c : cases) {
        OptionInfo::Language = c.language;
        fonts->ChangeFonts();
        const std::shared_ptr<engine::Font> font =
            std::string(c.font) == "korean"   ? fonts->GetKoreanFont()
            : std::string(c.font) == "global" ? fonts->GetGlobalFont()
                                              : fonts->GetNormalFont();
        for (FontChange* change : {a, b}) {
            EXPECT_EQ(change->_txtStringComponent->text, c.expected) << c.language;
            EXPECT_EQ(change->_txtStringComponent->font, font) << c.language;
            EXPECT_FLOAT_EQ(change->_txtStringComponent->lineSpacing, c.lineSpacing) << c.language;
        }
    }
}

// The counts of 1 also rule out repeated reports. LoadFontAsync is not called here, so the test
// looks at words and messages and not at fonts.
TEST_F(FontManagerTest, MissingTextOrNumberIsReportedAndLeavesTheTextAlone) {
    OptionInfo::Language = 10;
    FontChange* unknown = MakeStaticText("Unknown", 999);
    engine::GameObject* bare = scene().CreateGameObject("NoText");
    FontChange* noText = bare->AddComponent<FontChange>();
    noText->number = 5;
    fonts->ChangeFonts();
    EXPECT_EQ(unknown->_txtStringComponent->text, "placeholder");
    EXPECT_EQ(ErrorsWith("[FontChange] Can't find a text. number : 999, object : Unknown"), 1);
    EXPECT_EQ(ErrorsWith("[FontChange] Can't find a Text component. object : NoText"), 1);
}

TEST_F(FontManagerTest, ADestroyedTextLeavesTheListAndRegisteringTwiceKeepsOneEntry) {
    FontChange* a = MakeStaticText("A", 5);
    FontChange* b = MakeStaticText("B", 5);
    // The component registered itself when it was added, so this is its second registration and
    // the list must stay at two.
    a->RegisterComponent();
    EXPECT_EQ(fonts->FontComponents.size(), 2u);
    // The object is gone after the next frame, so a is not used beyond it; a stale entry would
    // leave ChangeFonts with a dangling pointer.
    scene().Destroy(a->gameObject());
    Frames(1);
    ASSERT_EQ(fonts->FontComponents.size(), 1u);
    EXPECT_EQ(fonts->FontComponents[0], b);
    OptionInfo::Language = 10;
    fonts->ChangeFonts();
    EXPECT_EQ(b->_txtStringComponent->text, "Settings English Level Coins");
}

// The labels of screen templates, made the way a screen is: inactive, then shown.
TEST_F(FontManagerTest, TemplateLabelsFollowTheLanguageThroughChangeFonts) {
    fonts->LoadFontAsync();
    Settle();
    engine::RegisterBuiltinComponents();
    RegisterScreenComponents();
    // Builds one label's template. The key decides what the value means: textId 5 is table row 5
    // in the current language, while languageIndex 23 is the name of language 23 in its own
    // script, from row 88.
    const auto label = [](const char* name, const char* key, int value) {
        return nlohmann::json{{"name", name},
                              {"components",
                               {{{"type", "RectTransform"}},
                                {{"type", "Text"}},
                                {{"type", "UIStaticText"}, {key, value}}}}};
    };
    std::string error;
    auto screen = engine::ObjectTemplate::FromJson(
        {{"name", "UI_Option"},
         {"children", {label("Title", "textId", 5), label("Korean", "languageIndex", 23)}}},
        "UI_Option", &error);
    ASSERT_TRUE(screen) << error;
    engine::GameObject* root = screen->Instantiate(scene(), nullptr, false);
    auto* title = root->transform().Find("Title")->gameObject()->GetComponent<engine::Text>();
    auto* korean = root->transform().Find("Korean")->gameObject()->GetComponent<engine::Text>();
    EXPECT_TRUE(fonts->FontComponents.empty()) << "a label registers when it first awakes";

    // Shown after the language was chosen: it takes that language at once.
    OptionInfo::Language = 30;
    // Activation awakes the labels within the call, and they take their words without a
    // ChangeFonts or a frame.
    root->SetActive(true);
    ASSERT_EQ(fonts->FontComponents.size(), 2u);
    EXPECT_EQ(title->text, "Настройки Русский Уровень");
    EXPECT_EQ(korean->text, "한국어");

    const LanguageCase cases[] = {
        {10, "Settings English Level Coins", "global", 1.0f},
        {1, "الإعدادات العربية المستوى", "normal", 1.0f},
        {23, "설정 한국어 레벨 코인 0123", "korean", 1.2f},
    };
    for (const LanguageCase& c : cases) {
        OptionInfo::Language = c.language;
        fonts->ChangeFonts();
        const std::shared_ptr<engine::Font> font =
            std::string(c.font) == "korean"   ? fonts->GetKoreanFont()
            : std::string(c.font) == "global" ? fonts->GetGlobalFont()
                                              : fonts->GetNormalFont();
        EXPECT_EQ(title->text, c.expected) << c.language;
        // The language list keeps each language's own name, in the current language's look.
        EXPECT_EQ(korean->text, "한국어") << c.language;
        for (engine::Text* text : {title, korean}) {
            EXPECT_EQ(text->font, font) << c.language;
            EXPECT_FLOAT_EQ(text->lineSpacing, c.lineSpacing) << c.language;
        }
    }

    // A destroyed label leaves the list; the next change reaches only the others.
    const IFont* kept = korean->gameObject()->GetComponent<UIStaticText>();
    scene().Destroy(title->gameObject());
    Frames(1);
    ASSERT_EQ(fonts->FontComponents.size(), 1u);
    EXPECT_EQ(fonts->FontComponents[0], kept);
    OptionInfo::Language = 10;
    fonts->ChangeFonts();
    // The label still had the Korean font from the last case, so the global font proves that this
    // change reached it.
    EXPECT_EQ(korean->font, fonts->GetGlobalFont());
    EXPECT_TRUE(log.Errors().empty());
}

// SDL_ttf has no fallback font, so each font must hold every glyph of every language.
TEST_F(FontManagerTest, EveryShippedFontCoversEveryLanguageOfTheTable) {
    fonts->LoadFontAsync();
    Settle();
    const std::pair<const char*, std::shared_ptr<engine::Font>> shipped[] = {
        {"UmbaSans-Bold", fonts->GetGlobalFont()},
        {"EQFactoryEB", fonts->GetKoreanFont()},
        {"Arial", fonts->GetNormalFont()}};
    for (const auto& [key, font] : shipped) {
        ASSERT_NE(font, nullptr) << key;
        // Whether a glyph exists does not depend on the size, so one face of size 32 stands for
        // all.
        TTF_Font* face = font->Face(32);
        ASSERT_NE(face, nullptr) << key;
        for (const Sample& s : kSamples) {
            std::string missing;
            for (char32_t cp : CodePoints(s.text))
                if (!TTF_GlyphIsProvided32(face, static_cast<Uint32>(cp)))
                    missing += " U+" + std::to_string(static_cast<unsigned>(cp));
            EXPECT_TRUE(missing.empty()) << key << " lacks in " << s.column << ":" << missing;
        }
    }
}

// A picture of every language in the three fonts, for a person to look at; each line must
// leave ink.
TEST_F(FontManagerTest, RendersEveryScriptInEveryFont) {
    fonts->LoadFontAsync();
    Settle();
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(1080, 1920, &error);
    ASSERT_NE(renderer, nullptr) << error;

    camera->backgroundColor = engine::Color::white();
    engine::GameObject* canvasObject = scene().CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    const std::shared_ptr<engine::Font> faces[] = {fonts->GetGlobalFont(), fonts->GetKoreanFont(),
                                                   fonts->GetNormalFont()};
    std::vector<engine::Text*> lines;
    int row = 0;
    for (const auto& face : faces) {
        for (const Sample& s : kSamples) {
            engine::GameObject* o = scene().CreateGameObject("Line", canvasObject);
            auto* rt = o->AddComponent<engine::RectTransform>();
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetSizeDelta({1060, 38});
            // The anchor is the canvas's top left corner and y grows upward, so lines go down by
            // negative steps of 39, one more than their height. Three fonts by 16 samples make 48
            // lines; the last spans 1841 to 1879, inside the 1920 rows.
            rt->SetAnchoredPosition({10, -8.0f - 39.0f * static_cast<float>(row++)});
            auto* text = o->AddComponent<engine::Text>();
            text->font = face;
            text->fontSize = 30;
            text->color = engine::Color::black();
            text->text = s.text;
            lines.push_back(text);
        }
    }
    engine->RunSimulatedFrame();
    renderer->RenderFrame(scene());
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / "presentation_fonts.png").string();
    ASSERT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
    renderer.reset();

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // In ARGB8888 each pixel is one 32-bit value with blue in the low byte. The text is black on
    // white, so that one channel is enough to tell ink from paper.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    // The canvas is 1080 units wide on a 1080-pixel screen: one unit, one pixel.
    for (int line = 0; line < row; ++line) {
        int ink = 0, paper = 0;
        const int top = 8 + 39 * line;
        for (int y = top; y < top + 38 && y < shot->h; ++y) {
            // The pitch counts bytes and can exceed the width times four, so the row is found on a
            // byte pointer before the cast to pixels.
            const auto* px = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < shot->w; ++x) {
                // Grey edge pixels between the two limits count as neither. A band holds 38 x 1080
                // = 41040 pixels, so the paper limit of 20000 asks for about half of it to be
                // light.
                ink += (px[x] & 0xFF) < 96;
                paper += (px[x] & 0xFF) > 200;
            }
        }
        EXPECT_GT(ink, 300) << "line " << line << ": "
                            << lines[static_cast<std::size_t>(line)]->text;
        EXPECT_GT(paper, 20000) << "line " << line << " is on the white background";
    }
    SDL_FreeSurface(shot);
}

}  // namespace
