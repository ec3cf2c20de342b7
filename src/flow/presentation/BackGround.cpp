/*
 * Fits a loaded background to the visible part of the world and answers where things stand on it.
 * On waking it finds its named parts, measures the screen's corners through the main camera and
 * derives scale, position and spawn points once; a missing part is logged and its step skipped.
 * Later calls draw a ball's entry point from rates that depend on the account's level.
 */
#include "flow/presentation/BackGround.h"

#include <string>

#include "data/Defines.h"
#include "data/GameInfo.h"
#include "data/TableManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

void BackGround::Kel_OnAwake() {
    _wallL = FindPart("Wall_L");
    _wallR = FindPart("Wall_R");
    _floor = FindPart("floor");
    _shadow = FindPart("Shadow");
    _backcolor = FindPart("backcolor");
    _ballSpawnPosition = FindPart("BallSpawnPosition");
    _charSpawnPosition = FindPart("charSpawnPosition");
    FitToScreen();
}

engine::GameObject* BackGround::FindPart(const char* name) const {
    engine::GameObject* part = gameObject()->Find(name);
    if (!part)
        MnDebug::LogError(std::string("[BackGround] Can't find a part. name : ") + name +
                          ", background : " + gameObject()->name());
    return part;
}

void BackGround::FitToScreen() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        MnDebug::LogError(
            "[BackGround] No main camera; the background is not fitted. background : " +
            gameObject()->name());
        return;
    }
    const engine::Vector3 bottomLeft = camera->ScreenToWorldPoint({0.0f, 0.0f, 0.0f});
    const engine::Vector3 topRight =
        camera->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()),
                                    static_cast<float>(engine::Screen::height()), 0.0f});
    const float L = bottomLeft.x;
    const float R = topRight.x;
    const float T = topRight.y;

    // Heights as the template places the markers, taken before the background is moved below.
    ballSpawnPosition.clear();
    // With R at 2.8 the first three markers give x = −3.64 and the rest x = 3.64. Both sides use
    // R, which relies on a view centred on x = 0.
    if (engine::GameObject* markers = _ballSpawnPosition.Get()) {
        const auto& children = markers->children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const float side =
                static_cast<int>(i) < kLeftSpawnCount ? -kSpawnOutside : kSpawnOutside;
            ballSpawnPosition.emplace_back(side * R, children[i]->transform().position().y);
        }
    }

    // For edges at ±2.8 and T at 5, s is 0.56 and y is 2.8 − 5 − 0.1 = −2.3. A template point at y
    // = −5 then lands at −2.8 − 2.3 = −5.1, just below the bottom of a view centred on y = 0.
    const float s = (R - L) / 10.0f;
    engine::Transform& self = transform();
    self.SetLocalScale({s, s, 1.0f});
    self.SetLocalPosition({0.0f, T * s - T - 0.1f, 0.0f});

    // Set in world space after the move, so the background's scale does not alter it. Taking off
    // the camera's height cancels the camera's own offset: T 5 with the camera at 0 and T 4.2 with
    // it at −0.8 both give 3.4.
    if (engine::GameObject* shadow = _shadow.Get()) {
        const float cameraHeight = camera->transform().position().y;
        float height = T - kShadowBelowTop;
        if (cameraHeight != 0.0f) height -= cameraHeight;
        engine::Vector3 p = shadow->transform().position();
        p.y = height;
        shadow->transform().SetPosition(p);
    }
    if (engine::GameObject* backcolor = _backcolor.Get())
        backcolor->transform().SetLocalScale({kBackColorScale, kBackColorScale, kBackColorScale});

    // Read after scaling and moving, unlike the ball markers, because the cannon stands on the
    // fitted picture.
    if (engine::GameObject* spawn = _charSpawnPosition.Get())
        charSpawnPosition = spawn->transform().position();
}

// With rates 10, 20, 20, 20, 20, 10 the sums run 10, 30, 50, so a draw of 31 gives index 2. A zero
// rate adds nothing, so the loop does not stop on it for a draw from 1 up. If the rates total 90,
// draws 91 to 100 fall through to index 0.
int BackGround::SpawnIndexForDraw(const std::array<int, kSpawnPositionCount>& rates, int draw) {
    int sum = 0;
    for (int i = 0; i < kSpawnPositionCount; ++i) {
        sum += rates[static_cast<std::size_t>(i)];
        if (sum >= draw) return i;
    }
    return 0;
}

std::array<int, BackGround::kSpawnPositionCount> BackGround::SpawnRates(int level) {
    if (const TblLevelDesign* row = TableManager::GetTblLevelDesign(level))
        return {row->spawnPos1Rate, row->spawnPos2Rate, row->spawnPos3Rate,
                row->spawnPos4Rate, row->spawnPos5Rate, row->spawnPos6Rate};
    const std::string_view names[kSpawnPositionCount] = {
        Defines::CommonName_SpawnPos1Rate, Defines::CommonName_SpawnPos2Rate,
        Defines::CommonName_SpawnPos3Rate, Defines::CommonName_SpawnPos4Rate,
        Defines::CommonName_SpawnPos5Rate, Defines::CommonName_SpawnPos6Rate};
    std::array<int, kSpawnPositionCount> rates{};
    for (int i = 0; i < kSpawnPositionCount; ++i)
        rates[static_cast<std::size_t>(i)] = static_cast<int>(TableManager::GetValue(names[i]));
    return rates;
}

engine::Vector2 BackGround::GetBallRandomSpawnPositionToRate() const {
    // Must come before the fallback below, which reads element 0.
    if (ballSpawnPosition.empty()) {
        MnDebug::LogError("[BackGround] No ball spawn position. background : " +
                          gameObject()->name());
        return {};
    }
    const int draw = Kel_Utils::RandomRange(1, 101);
    const int index = SpawnIndexForDraw(SpawnRates(GameInfo::account.level()), draw);
    // A background with fewer markers than rates falls back to the first point.
    if (static_cast<std::size_t>(index) >= ballSpawnPosition.size()) return ballSpawnPosition[0];
    return ballSpawnPosition[static_cast<std::size_t>(index)];
}

// Reads the floor's transform at each call, so unlike the stored charSpawnPosition it follows
// later moves.
engine::Vector3 BackGround::GetFloorPosition() const {
    if (engine::GameObject* floor = _floor.Get()) return floor->transform().position();
    MnDebug::LogError("[BackGround] No floor. background : " + gameObject()->name());
    return {};
}
