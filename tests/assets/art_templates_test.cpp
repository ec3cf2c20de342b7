// The shipped background and cannon templates and their cards, under the names the tables
// give them: each is made without a diagnostic, with the parts the game's code finds by name,
// placed where the pictures were drawn; the images the tables name exist. Pictures of every
// play field are written next to the test binary (screenshots/artassets/*.png) to be looked at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/BattleComponents.h"
#include "engine/BuiltinComponents.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/Animation.h"
#include "engine/fx/AnimationClip.h"
#include "engine/fx/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/presentation/BackGround.h"
#include "flow/presentation/Effect.h"
#include "flow/presentation/FontChange.h"
#include "flow/presentation/MainCamera.h"
#include "framework/FrameworkComponents.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Parsing is told not to throw, so a missing or malformed file yields a discarded value that is no
// array. That, like an empty table, records a failure here, and the caller still gets an array it
// can loop over: with no rows its loop simply does nothing, which is why an empty table has to
// fail at this point.
json Table(const std::string& name) {
    std::ifstream in(engine::AssetStore::DefaultRoot() + "/TableDatas/" + name + ".json");
    json rows = json::parse(in, nullptr, false);
    EXPECT_TRUE(rows.is_array() && !rows.empty()) << name;
    return rows.is_array() ? rows : json::array();
}

// Goes through the asset store's own load rather than looking for a file, so the image has to load
// for the answer to be true. Needs the store's root, which MakeEngine sets.
bool ImageExists(const std::string& name) {
    return engine::AssetStore::Instance().LoadNow("Textures/" + name, engine::AssetKind::Image).ok;
}

// One view to test with, in pixels. The tests take the view as 10 world units across whatever the
// size, so the visible height follows from the proportions: 1080×2340 shows 10 * 2340 / 1080 ≈
// 21.67 units.
struct Screen {
    int width;
    int height;
    float cameraY;  // the lobby on a notched phone is the lowest view, play the highest
};

// Fixture that gives each test a running engine, a main camera and a record of what was logged. A
// test typically clears `lines`, calls Make, and then asks Problems whether anything went wrong,
// so each table row is judged on its own messages.
class ArtTemplates : public ::testing::Test {
protected:
    // A 16:9 portrait view with the camera at height 0. Tests that need another view call
    // MakeEngine again, which replaces this one.
    void SetUp() override { MakeEngine({1080, 1920, 0}); }
    void TearDown() override {
        // Printed before the engine goes, so the report holds the test's messages and not those of
        // the shutdown.
        if (HasFailure())
            for (const auto& [level, line] : lines) std::cerr << "  log: " << line << "\n";
        // The engine goes first, while the listener is still in place, so that its shutdown
        // messages land in `lines`. Only then is the earlier listener put back; the lambda holds
        // `this` and must not stay installed once the fixture is destroyed.
        engine.reset();
        engine::Log::SetListener(std::move(previous));
    }

    // Builds a fresh engine and scene for the given view; may be called repeatedly within a test.
    // Objects and the camera of the former engine are gone afterwards, so pointers taken before
    // the call must not be used.
    void MakeEngine(Screen screen) {
        // Without this the assignment below would construct the new engine while the old one is
        // still alive, as the right-hand side is evaluated first.
        engine.reset();
        engine =
            std::make_unique<engine::Engine>(engine::EngineOptions{0, screen.width, screen.height});
        ASSERT_TRUE(engine::AssetStore::Instance().SetRoot(engine::AssetStore::DefaultRoot()));
        // As the app does before anything loads.
        engine::RegisterBuiltinComponents();
        RegisterFrameworkComponents();
        RegisterBattleComponents();
        MainCamera::RegisterTemplateType();
        Effect::RegisterTemplateType();
        FontChange::RegisterTemplateType();
        engine::GameObject* o = engine->GetScene().CreateGameObject("Main Camera");
        o->SetTag("MainCamera");
        o->transform().SetPosition({0, screen.cameraY, -10});
        camera = o->AddComponent<engine::Camera>();
        // The listener is installed once per test. A second SetListener would hand back this
        // fixture's own lambda as `previous`, and TearDown would then reinstall a lambda pointing
        // at a dead fixture. On the first call this comes last, so messages from building the
        // first engine are not recorded, while those of later engines are.
        if (!listening) {
            previous =
                engine::Log::SetListener([this](engine::LogLevel level, const std::string& m) {
                    lines.emplace_back(level, m);
                });
            listening = true;
        }
    }

    // Whatever was logged above Info since `lines` was last cleared. Callers compare it with an
    // empty vector instead of testing a flag, so a failure prints the messages themselves.
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const auto& [level, line] : lines)
            if (level != engine::LogLevel::Info) out.push_back(line);
        return out;
    }

    // A copy of the template, switched on, at the root; its template for the clip check.
    engine::GameObject* Make(const std::string& key) {
        auto loaded = engine::AssetStore::Instance().LoadNow(key, engine::AssetKind::Template);
        // Not fatal here, since a fatal assertion can't be used in a function that returns a
        // value. The caller gets null and decides whether to stop.
        EXPECT_TRUE(loaded.ok) << key << ": " << loaded.detail;
        if (!loaded.ok) return nullptr;
        // Kept for ExpectClipPathsResolve, which reads the clips from the template and not from
        // the copy. Each successful Make overwrites it, so the clip check must come before the
        // next Make.
        made = loaded.objectTemplate;
        return made->Instantiate(engine->GetScene());
    }

    // Every curve of every clip in the copy names a part that exists, seen from the object
    // that plays it (a clip silently skips paths it can't find).
    void ExpectClipPathsResolve(engine::GameObject* object) {
        CheckClips(made->root, object, made->root.name);
    }

    // Declared first: outlives the engine's shutdown messages.
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    std::unique_ptr<engine::Engine> engine;
    engine::Camera* camera = nullptr;
    std::shared_ptr<const engine::ObjectTemplate> made;

private:
    // Walks the template and its copy side by side: the template gives the clips as JSON, the copy
    // gives the objects their paths must lead to. `where` grows into a path such as
    // "Root/Tank/Shield" to name the place in a failure.
    void CheckClips(const engine::TemplateObject& t, engine::GameObject* o,
                    const std::string& where) {
        // A child missing from the copy ends this branch only; the assertion returns from this
        // call and the caller goes on with the next sibling.
        ASSERT_NE(o, nullptr) << where;
        for (const engine::TemplateComponent& c : t.components) {
            if (c.type != "Animation" && c.type != "Animator") continue;
            // A component without clips, or a clip without curves, gives an empty array and
            // passes.
            for (const json& clip : c.properties.value("clips", json::array()))
                for (const json& curve : clip.value("curves", json::array())) {
                    const std::string path = curve.value("path", "");
                    EXPECT_NE(engine::ResolveCurvePath(*o, path), nullptr)
                        << where << " clip " << clip.value("name", "") << " path " << path;
                }
        }
        for (std::size_t i = 0; i < t.children.size(); ++i)
            CheckClips(t.children[i], o->Find(t.children[i].name),
                       where + "/" + t.children[i].name);
    }

    engine::Log::Listener previous;
    bool listening = false;
};

// World heights of the bottom and top edges of an object's sprite (pivot in the middle).
std::pair<float, float> SpriteEdges(engine::GameObject* o) {
    // A null object is allowed: it counts as a missing sprite, records a failure and gives {0, 0}.
    // The height is taken as an absolute value so that a negative size can't swap the edges. A
    // sprite 8 high at y 2 gives {-2, 6}.
    auto* sprite = o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
    EXPECT_NE(sprite, nullptr);
    if (!sprite) return {};
    const float y = o->transform().position().y;
    const float half = std::abs(sprite->WorldSize().y) / 2;
    return {y - half, y + half};
}

TEST_F(ArtTemplates, EveryBackgroundFitsWithTheParts) {
    const float screenRight = 5.0f;  // the camera shows 10 units across
    for (const json& row : Table("t_background")) {
        const int index = row.value("index", 0);
        SCOPED_TRACE("background " + std::to_string(index));
        for (const char* image : {"ballImage_s", "ballImage_m", "ballImage_l", "ballImage_x",
                                  "faceImage_s", "faceImage_m", "faceImage_l", "faceImage_x"})
            EXPECT_TRUE(ImageExists(row.value(image, ""))) << image;

        // Cleared after the image checks, so a missing image is reported by its own expectation
        // and doesn't show up again among the template's problems.
        lines.clear();
        engine::GameObject* field = Make("Prefabs/" + row.value("resourcesPath", "") + "/" +
                                         row.value("resourcesName", ""));
        ASSERT_NE(field, nullptr);
        // As the background manager does with a loaded background.
        auto* background = field->AddComponent<BackGround>();
        // Covers both making the copy and adding BackGround to it, as the log has not been cleared
        // in between.
        EXPECT_EQ(Problems(), std::vector<std::string>{});

        ASSERT_NE(background->GetFloor(), nullptr);
        ASSERT_NE(background->GetWallL(), nullptr);
        ASSERT_NE(background->GetWallR(), nullptr);
        EXPECT_NE(background->GetShadow(), nullptr);
        EXPECT_NE(background->GetBackColor(), nullptr);
        EXPECT_TRUE(background->GetFloor()->CompareTag("Floor")) << "balls bounce on the tag";

        // Solid, and their inner faces on the screen's edges.
        const float floorY = background->GetFloorPosition().y;
        for (engine::GameObject* part :
             {background->GetFloor(), background->GetWallL(), background->GetWallR()}) {
            auto* box = part->GetComponent<engine::BoxCollider2D>();
            ASSERT_NE(box, nullptr) << part->name();
            EXPECT_FALSE(box->isTrigger()) << part->name();
        }
        // The x of the wall's face that looks into the field: `side` is -1 for the left wall and 1
        // for the right. A left wall centred at -6 and 2 wide gives -6 + 1 = -5, the left edge of
        // the screen; its mirror image gives 6 - 1 = 5.
        auto innerFace = [](engine::GameObject* wall, float side) {
            auto* box = wall->GetComponent<engine::BoxCollider2D>();
            const float centre = wall->transform().position().x + box->offset().x;
            return centre - side * box->size().x * wall->transform().lossyScale().x / 2;
        };
        EXPECT_NEAR(innerFace(background->GetWallL(), -1), -screenRight, 0.05f);
        EXPECT_NEAR(innerFace(background->GetWallR(), 1), screenRight, 0.05f);
        auto* floorBox = background->GetFloor()->GetComponent<engine::BoxCollider2D>();
        // floorY cancels out, so this asks that the box hang below its object: a floor box 2 high
        // needs an offset of -1.
        EXPECT_NEAR(floorY + floorBox->offset().y + floorBox->size().y / 2, floorY, 0.01f)
            << "the collider's top is the floor line";
        // At least 12 units, which for a centred floor is one unit beyond each side of the screen.
        EXPECT_GE(floorBox->size().x, 2 * screenRight + 2);

        // The cannon stands on the floor; balls enter beside the screen, three a side, above
        // the floor by more than the biggest ball and under the top bar of a 16:9 screen.
        EXPECT_NEAR(background->GetCharSpawnPosition().y, floorY, 0.01f);
        EXPECT_NEAR(background->GetCharSpawnPosition().x, 0, 0.01f);
        ASSERT_EQ(background->ballSpawnPosition.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            const engine::Vector2 p = background->ballSpawnPosition[i];
            // Comparing two truth values tests both directions at once: points 0 to 2 must lie
            // left of the screen and points 3 to 5 must not. The next line does the same for the
            // right side, so the order of the list is checked too.
            EXPECT_EQ(p.x < -screenRight, i < 3) << i;
            EXPECT_EQ(p.x > screenRight, i >= 3) << i;
            EXPECT_GT(p.y, floorY + 2.5f + 3) << i;
            // 8.9 is the top of a 16:9 view 10 units wide with the camera at 0 (10 * 16 / 9 / 2 ≈
            // 8.89). The limit comes to 5.45, and with the line above the floor must lie below
            // -0.05 for any height to fit.
            EXPECT_LT(p.y, 8.9f - 2.2f - 1.25f) << i;
        }
        engine->GetScene().Destroy(field);
        engine->RunSimulatedFrame();
    }
}

// Distance between two colours, the largest of the three channels.
int Difference(SDL_Color a, SDL_Color b) {
    // The channels are promoted to int before subtracting, so a negative difference is kept until
    // abs. Alpha is left out. (10, 20, 30) against (14, 18, 30) gives 4.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Adds reading of rendered pixels to the fixture: world heights are turned into screen rows, and
// colours are compared around them.
class BackgroundPictures : public ArtTemplates {
protected:
    // Reads one pixel of a surface with four bytes per pixel. Rows are stepped by pitch, since a
    // row may be padded beyond its visible width. Nothing is checked here: x and row must lie
    // inside the surface.
    SDL_Color At(SDL_Surface* s, int x, int rowFromTop) const {
        const auto* p = static_cast<const Uint8*>(s->pixels) + rowFromTop * s->pitch + x * 4;
        SDL_Color c;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // The screen row (from the top) that shows world height y.
    int RowOf(float y, const Screen& screen) const {
        // Half the visible height in world units; 10.0f comes first so that the division is not
        // done in integers. For 1080×2340 it is 10.83. With the camera at 0, height 0 falls on row
        // 1170, the middle; with the camera at -1.9 it falls on row 10.83 - 1.9 = 8.93 units from
        // the top, times 108 pixels a unit, or 965.
        const float halfHeight = 10.0f * screen.height / screen.width / 2;
        return static_cast<int>(std::lround((screen.cameraY + halfHeight - y) / 10.0f *
                                            static_cast<float>(screen.width)));
    }
    // The rows either side of a world height show the same colour all across: where the
    // picture meets the fill that carries it on, no edge shows.
    void ExpectNoSeam(SDL_Surface* shot, float y, const Screen& screen, const char* which) {
        const int row = RowOf(y, screen);
        // The margin of 8 keeps the samples 6 rows above and below inside the picture. An edge
        // outside the view passes without a check, so a view has to be chosen that shows it.
        if (row < 8 || row >= shot->h - 8) return;  // off this screen
        for (int x = 40; x < shot->w; x += 100) {
            const int d = Difference(At(shot, x, row - 6), At(shot, x, row + 6));
            // The samples are 12 rows apart, so a small difference from ordinary shading is let
            // through; a visible step in any one channel is not.
            EXPECT_LE(d, 14) << which << " seam at x " << x << ", screen " << screen.width << "×"
                             << screen.height << " camera " << screen.cameraY;
        }
    }
};

TEST_F(BackgroundPictures, FillTheScreenWithoutSeams) {
    const json cannons = Table("t_character");
    const fs::path dir = fs::path(GAME_BINARY).parent_path() / "screenshots" / "artassets";
    fs::create_directories(dir);
    // The two views reach different ends of the picture: with the camera at -1.9 the screen shows
    // heights from about -12.7 to 8.9, at 0 from about -10.8 to 10.8. The first tests the lowest
    // ground, the second the highest sky.
    const std::vector<Screen> screens = {{1080, 2340, -1.9f}, {1080, 2340, 0}};
    for (const json& row : Table("t_background")) {
        const int index = row.value("index", 0);
        SCOPED_TRACE("background " + std::to_string(index));
        for (const Screen& screen : screens) {
            // The view's size is fixed when the engine is made, so each screen gets its own. This
            // also disposes of the field, cannon and balls of the pass before.
            MakeEngine(screen);
            // Where no part draws, this shows.
            camera->backgroundColor = {1, 0, 1, 1};
            engine::GameObject* field = Make("Prefabs/" + row.value("resourcesPath", "") + "/" +
                                             row.value("resourcesName", ""));
            ASSERT_NE(field, nullptr);
            auto* background = field->AddComponent<BackGround>();
            // A cannon and some balls, to judge the picture behind them.
            const json& cannonRow = cannons[static_cast<std::size_t>(index - 1) % cannons.size()];
            if (engine::GameObject* cannon =
                    Make("Prefabs/Characters/" + cannonRow.value("resourcesName", ""))) {
                const engine::Vector2 at = background->GetCharSpawnPosition();
                cannon->transform().SetPosition({at.x, at.y, 0});
            }
            const std::string balls = row.value("ballImage_m", "");
            // Naming std::tuple in the first entry fixes the element type, which lets the others
            // be plain braces. The last value is the size letter put into the image names below.
            for (auto [x, y, size] : {std::tuple{-2.6f, -1.0f, 'x'},
                                      {1.8f, 2.2f, 'l'},
                                      {3.2f, -4.0f, 'm'},
                                      {-0.6f, 4.4f, 's'}}) {
                engine::GameObject* ball = engine->GetScene().CreateGameObject("Ball");
                ball->transform().SetPosition({x, y, 0});
                std::string body = balls;
                // The sixth character of the table's name is its size letter, so replacing it
                // turns the medium image into that of another size. The name must have at least
                // six characters; the face name below is treated the same way.
                body[5] = size;
                ball->AddComponent<engine::SpriteRenderer>()->sprite =
                    engine::LoadSpriteNow("Textures/" + body);
                engine::GameObject* face = engine->GetScene().CreateGameObject("Face", ball);
                auto* faceSprite = face->AddComponent<engine::SpriteRenderer>();
                std::string faceKey = row.value("faceImage_m", "");
                faceKey[5] = size;
                faceSprite->sprite = engine::LoadSpriteNow("Textures/" + faceKey);
                // Puts the face in front of the body, which keeps the default order.
                faceSprite->sortingOrder = 1;
            }
            // Run before the picture is taken, so that the new components have had a frame and its
            // messages count in the check below.
            engine->RunSimulatedFrame();
            EXPECT_EQ(Problems(), std::vector<std::string>{});

            std::string error;
            auto renderer = engine::Renderer::CreateOffscreen(screen.width, screen.height, &error);
            ASSERT_TRUE(renderer) << error;
            renderer->RenderFrame();
            // One file per background, from the lower view; the other pass would write to the same
            // name.
            if (screen.cameraY < 0) {
                ASSERT_TRUE(renderer->SaveScreenshot(
                    (dir / ("background_" + std::to_string(index) + ".png")).string(), &error))
                    << error;
            }
            // The captured surface belongs to the caller; the deleter frees it on every way out,
            // including a failed assertion.
            std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(renderer->Capture(&error),
                                                                          SDL_FreeSurface);
            ASSERT_TRUE(shot) << error;
            // The top and bottom rows are where a picture that is too short would leave a gap; the
            // middle row covers the sides, as x starts at the left edge.
            for (int r : {0, shot->h / 2, shot->h - 1})
                for (int x = 0; x < shot->w; x += 60) {
                    const SDL_Color c = At(shot.get(), x, r);
                    // Exact magenta is the camera's clear colour set above, so finding it means
                    // that nothing was drawn there.
                    EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "uncovered at row " << r;
                }
            const auto [bottom, top] = SpriteEdges(field->Find("Picture"));
            ExpectNoSeam(shot.get(), top, screen, "sky");
            ExpectNoSeam(shot.get(), bottom, screen, "ground");
            // Cleared at the end of the pass and not before Make, so messages from replacing the
            // engine count against the next pass.
            lines.clear();
        }
    }
}

TEST_F(ArtTemplates, EveryCannonHasTheParts) {
    for (const json& row : Table("t_character")) {
        const int index = row.value("index", 0);
        SCOPED_TRACE("cannon " + std::to_string(index));
        EXPECT_TRUE(ImageExists(row.value("bulletImage", "")));
        EXPECT_TRUE(ImageExists(row.value("bandImage", "")));

        lines.clear();
        engine::GameObject* cannon = Make("Prefabs/" + row.value("resourcesPath", "") + "/" +
                                          row.value("resourcesName", ""));
        ASSERT_NE(cannon, nullptr);
        // A frame runs before the log is read, so problems that appear in the first update are
        // caught as well as those of making the copy.
        engine->RunSimulatedFrame();
        EXPECT_EQ(Problems(), std::vector<std::string>{});
        ExpectClipPathsResolve(cannon);

        EXPECT_TRUE(cannon->CompareTag("Player")) << "balls and coins test the tag";
        auto* box = cannon->GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        EXPECT_NE(cannon->GetComponent<engine::AudioSource>(), nullptr);
        for (const char* part : {"Tank/Wheel/Wheel_L", "Tank/Wheel/Wheel_C", "Tank/Wheel/Wheel_R",
                                 "guideMissile1", "guideMissile2"})
            EXPECT_NE(cannon->Find(part), nullptr) << part;

        // The muzzle drawn where the table puts the bullets' start.
        engine::GameObject* muzzle = cannon->Find("bulletSpawnPosition");
        ASSERT_NE(muzzle, nullptr);
        // Compares the local height, so the table's value is measured from the cannon's own
        // origin, wherever the cannon stands.
        EXPECT_NEAR(muzzle->transform().localPosition().y, row.value("respawn_game", 0.0f), 0.1f);
        EXPECT_LT(cannon->Find("guideMissile1")->transform().localPosition().x, 0);
        EXPECT_GT(cannon->Find("guideMissile2")->transform().localPosition().x, 0);

        engine::GameObject* shield = cannon->Find("Tank/Shield");
        ASSERT_NE(shield, nullptr);
        EXPECT_FALSE(shield->activeSelf()) << "shown only while invincible";
        auto* blink = shield->GetComponent<engine::Animation>();
        ASSERT_NE(blink, nullptr);
        EXPECT_NE(blink->GetClip("Tank_Shield"), nullptr);

        // The three switches the cannon's states set, each leading to its own pose.
        auto* animator = cannon->Find("Tank")->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // Each step gives the full setting of the switches, not a change to the one before.
        struct Step {
            bool shoot, death, extraLife;
            const char* state;
        };
        // One animator goes through these in order, so each step also tests the way out of the
        // previous pose. Shoot stays on in the third step to show that Death wins over it; the
        // later steps show that Death and ExtraLife can be left again.
        for (const Step& s :
             {Step{false, false, false, "Idle"}, Step{true, false, false, "Shoot"},
              Step{true, true, false, "Death"}, Step{false, false, true, "ExtraLife"},
              Step{true, false, false, "Shoot"}, Step{false, false, false, "Idle"}}) {
            animator->SetBool("Shoot", s.shoot);
            animator->SetBool("Death", s.death);
            animator->SetBool("ExtraLife", s.extraLife);
            // One frame has to be enough for the change: the state is read straight after it.
            engine->RunSimulatedFrame();
            EXPECT_EQ(animator->CurrentState(), s.state);
        }
        // Checked a second time because the log has not been cleared since Make, so anything the
        // state changes logged shows here.
        EXPECT_EQ(Problems(), std::vector<std::string>{});
        engine->GetScene().Destroy(cannon);
        engine->RunSimulatedFrame();
    }
}

TEST_F(ArtTemplates, EveryShopCardHasTheParts) {
    for (const json& row : Table("t_character")) {
        const int index = row.value("index", 0);
        SCOPED_TRACE("cannon card " + std::to_string(index));
        lines.clear();
        // The table gives the folder and the name, while "UI_Cannon" between them is fixed here.
        engine::GameObject* card = Make("Prefabs/" + row.value("uiResourcesPath", "") +
                                        "/UI_Cannon/" + row.value("uiResourcesName", ""));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Problems(), std::vector<std::string>{});
        ExpectClipPathsResolve(card);
        EXPECT_NE(card->GetComponent<engine::RectTransform>(), nullptr);
        auto* animation = card->GetComponent<engine::Animation>();
        ASSERT_NE(animation, nullptr);
        EXPECT_NE(animation->GetClip("UI_Tank_Idle"), nullptr);
        EXPECT_NE(animation->GetClip("UI_Tank_Shoot"), nullptr);
        for (const char* part : {"Tank", "guidedPos1", "guidedPos2"})
            EXPECT_NE(card->Find(part), nullptr) << part;
        // What the shop switches on by itself starts off.
        for (const char* part : {"TankGray", "premium", "new", "Tank01Effect"}) {
            engine::GameObject* o = card->Find(part);
            ASSERT_NE(o, nullptr) << part;
            EXPECT_FALSE(o->activeSelf()) << part;
        }
        // The label sits below "premium", which was just found switched off, so the lookup has to
        // reach into inactive objects.
        engine::GameObject* text = card->Find("premium/Text");
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->GetComponent<engine::Text>(), nullptr);
        // The muzzle of the drawn cannon is at the height the shop puts its bullets' start.
        engine::GameObject* muzzle = card->Find("bulletPosition");
        ASSERT_NE(muzzle, nullptr);
        // Measured in the interface's units by anchored position, hence a tolerance of 5 where the
        // cannon in the field is allowed 0.1 world units.
        EXPECT_NEAR(muzzle->GetComponent<engine::RectTransform>()->anchoredPosition().y,
                    row.value("respawn_shop", 0.0f), 5.0f);
        engine->GetScene().Destroy(card);
        engine->RunSimulatedFrame();
    }
}

TEST_F(ArtTemplates, EverySkinCardHasTheLooks) {
    for (const json& row : Table("t_background")) {
        const int index = row.value("index", 0);
        SCOPED_TRACE("skin card " + std::to_string(index));
        lines.clear();
        // Skin cards come from the background table, but their folder is fixed: unlike the cannon
        // cards, the row supplies the name alone.
        engine::GameObject* card = Make("Prefabs/UI/UI_Skin/" + row.value("uiResourcesName", ""));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Problems(), std::vector<std::string>{});
        ExpectClipPathsResolve(card);
        EXPECT_NE(card->GetComponent<engine::RectTransform>(), nullptr);
        ASSERT_NE(card->Find("Normal"), nullptr);
        EXPECT_TRUE(card->Find("Normal")->activeSelf());
        // A card must come out of its template in the plain look, with "Normal" on and these off;
        // one saved in the on state would show until a screen switched it off.
        for (const char* part : {"Normal/NewMark", "Gray", "FX1_1", "Shiny1", "Shiny2", "Shiny3"}) {
            engine::GameObject* o = card->Find(part);
            ASSERT_NE(o, nullptr) << part;
            EXPECT_FALSE(o->activeSelf()) << part << " is switched on by the screens";
        }
        engine->GetScene().Destroy(card);
        engine->RunSimulatedFrame();
    }
}

}  // namespace
