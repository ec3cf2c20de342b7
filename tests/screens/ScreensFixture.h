#pragma once
// An engine per test with the scene the screens expect (the interface camera and the "Canvas"
// root), the game's real assets and language table, the trace lines of the test, and input
// fed into the next frame (pointer on a screen part, the back key).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/AchievementManager.h"
#include "data/GameInfo.h"
#include "data/ILanguageFonts.h"
#include "data/OptionInfo.h"
#include "data/TableManager.h"
#include "engine/BuiltinComponents.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/Font.h"
#include "engine/render/Camera.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResourcesLoader.h"
#include "screens/UIBase.h"
#include "screens/UIHooks.h"
#include "screens/UIManager.h"
#include "screens/UpdateManager.h"

namespace screens_test {

constexpr int kEnglish = 10;

// A stand-in screen that remembers how it was shown and finishes when the test says so.
class RecordingScreen : public UIBase {
public:
    struct Call {
        bool hasData = false;
        int data = 0;
        bool hasCompletion = false;
    };
    std::vector<Call> calls;
    UIAction completion;

    void Show(const UICustomData& customData) override { Record(&customData, {}); }
    void Show(UIAction OnFunction) override { Record(nullptr, std::move(OnFunction)); }
    void Show(const UICustomData& customData, UIAction OnFunction) override {
        Record(&customData, std::move(OnFunction));
    }
    // The player closes it: off, then the completion it was given.
    void Finish() {
        gameObject()->SetActive(false);
        UIAction done = std::move(completion);
        completion = nullptr;
        if (done) done();
    }

private:
    void Record(const UICustomData* data, UIAction done) {
        Call call;
        call.hasData = data != nullptr;
        if (data && data->As<int>()) call.data = *data->As<int>();
        call.hasCompletion = static_cast<bool>(done);
        calls.push_back(call);
        completion = std::move(done);
    }
};

// What the font manager provides: the game's fonts by language, and the font of texts that
// name none.
class GameFonts : public ILanguageFonts {
public:
    GameFonts()
        : global(engine::LoadFontNow("Font/UmbaSans-Bold")),
          korean(engine::LoadFontNow("Font/EQFactoryEB")),
          normal(engine::LoadFontNow("Font/Arial")) {}
    std::shared_ptr<engine::Font> GetGlobalFont() const override { return global; }
    std::shared_ptr<engine::Font> GetNormalFont() const override { return normal; }
    std::shared_ptr<engine::Font> GetKoreanFont() const override { return korean; }
    std::shared_ptr<engine::Font> global, korean, normal;
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override { MakeEngine(ScreenWidth(), ScreenHeight()); }
    // The phone's screen in pixels; portrait 9:16 unless a test says otherwise.
    virtual int ScreenWidth() const { return 1080; }
    virtual int ScreenHeight() const { return 1920; }
    void TearDown() override {
        engine::Trace::SetTap(nullptr);
        engine.reset();
        UIHooks::Reset();
        UpdateManager::SetInstalledVersion({});
        AchievementManager::SetBgAchievementLookup(nullptr);
        TableManager::Reset();
        TableManager::SetSystemLanguageSource(nullptr);
        TableManager::SetLanguageFonts(nullptr);
        engine::TextDefaults::font().reset();
        fonts.reset();
        GameInfo::account = Account();
        GameInfo::configInfo = ConfigInfo();
        GameInfo::isDifferentAccount = false;
    }

    void MakeEngine(int width, int height) {
        engine::RegisterBuiltinComponents();
        RegisterFrameworkComponents();
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
        engine::EngineOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        engine = std::make_unique<engine::Engine>(options);
        engine->AddHook(engine::Engine::Phase::Input, [this](float) {
            if (!feed) return;
            auto f = std::move(feed);
            feed = nullptr;
            f(engine->GetInput());
        });
        engine::Trace::SetTap(
            [this](const nlohmann::ordered_json& line) { trace.push_back(line); });

        // What the root object's scene holds: the interface camera and the interface root.
        engine::GameObject* cameraObject = scene().CreateGameObject("UICamera");
        cameraObject->transform().SetPosition({100, 0, -10});
        uiCamera = cameraObject->AddComponent<engine::Camera>();
        uiCamera->cullingMask = 1u << engine::Camera::kUILayer;
        uiCamera->clearFlags = engine::Camera::ClearFlags::Depth;
        uiCamera->depth = 1;
        engine::GameObject* root = scene().CreateGameObject("Canvas");
        root->SetLayer(engine::Camera::kUILayer);
        canvas = root->AddComponent<engine::Canvas>();
        canvas->SetWorldCamera(uiCamera);

        fonts = std::make_unique<GameFonts>();
        ASSERT_TRUE(fonts->global && fonts->korean && fonts->normal);
        TableManager::SetLanguageFonts(fonts.get());
        engine::TextDefaults::font() = fonts->global;
        OptionInfo::Language = kEnglish;
        TableManager::SetSystemLanguageSource([] { return kEnglish; });
        TableManager::FirstLoadTableAsync();
        for (int i = 0; i < 10 && !TableManager::isFirstDone(); ++i) Settle();
        ASSERT_TRUE(TableManager::isFirstDone());
        manager = UIManager::Instance();
    }

    engine::Scene& scene() { return engine->GetScene(); }

    // Lets the store answer everything asked so far, then runs the frame that delivers it.
    void Settle() {
        engine::AssetStore::Instance().WaitIdle();
        engine->RunSimulatedFrame();
    }
    void Frames(int count) { engine->RunFrames(count); }
    // Enough frames for any open, press or close clip of the screens to end.
    void Seconds(double seconds) { engine->RunFrames(static_cast<int>(seconds * 60 + 0.5)); }

    // Loads every screen as the intro does and waits until all have arrived.
    void LoadAllScreens() {
        for (UIEntity* entity : manager->AllUIEntities()) entity->LoadAsync();
        for (int i = 0; i < 20 && !ResourcesLoader::Instance()->isDone(); ++i) Settle();
        ASSERT_TRUE(ResourcesLoader::Instance()->isDone());
    }

    // A recording stand-in as the loaded screen of `entity`.
    RecordingScreen* Fake(UIEntity& entity) {
        engine::GameObject* object = scene().CreateGameObject("Fake" + entity.name);
        auto* screen = object->AddComponent<RecordingScreen>();
        object->SetActive(false);
        screen->SetScreenName(entity.name);
        entity.uiBase = screen;
        manager->PushUIEntity(&entity);
        return screen;
    }

    // A part of a loaded screen by its path below the screen's object; a failure when missing.
    engine::GameObject* Part(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = entity.gameObject()->Find(path);
        EXPECT_NE(part, nullptr) << entity.name << "/" << path;
        return part;
    }
    // The part is there and switched on itself (whatever its parents are).
    bool On(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        return part && part->activeSelf();
    }
    std::string TextOf(UIEntity& entity, const std::string& path) {
        engine::GameObject* part = Part(entity, path);
        auto* text = part ? part->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string("<no text>");
    }

    void Back() {
        feed = [](engine::InputState& in) { in.Back(); };
        engine->RunSimulatedFrame();
    }
    // A tap on the middle of a screen part, as a finger would do it.
    void Tap(engine::GameObject* part) {
        ASSERT_NE(part, nullptr);
        auto* rect = part->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        engine::Canvas::UpdateAllLayouts();
        const engine::Rect r = rect->GetScreenRect();
        const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        feed = [at](engine::InputState& in) { in.PointerDown(at); };
        engine->RunSimulatedFrame();
        feed = [at](engine::InputState& in) { in.PointerUp(at); };
        engine->RunSimulatedFrame();
    }

    // The "screen" trace lines as "Name:op".
    std::vector<std::string> ScreenLines() const {
        std::vector<std::string> out;
        for (const auto& line : trace)
            if (line["kind"] == "screen")
                out.push_back(line["name"].get<std::string>() + ":" +
                              line["op"].get<std::string>());
        return out;
    }
    std::vector<int> PopupTexts() const {
        std::vector<int> out;
        for (const auto& line : trace)
            if (line["kind"] == "popup") out.push_back(line["text"].get<int>());
        return out;
    }
    std::string English(int textNumber) const {
        const std::string* text = TableManager::GetString(textNumber);
        return text ? *text : std::string("<missing>");
    }

    // Declared first so it outlives the engine's shutdown messages.
    assets_test::LogCapture log;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<GameFonts> fonts;
    engine::Camera* uiCamera = nullptr;
    engine::Canvas* canvas = nullptr;
    UIManager* manager = nullptr;
    std::vector<nlohmann::ordered_json> trace;
    std::function<void(engine::InputState&)> feed;
};

}  // namespace screens_test
