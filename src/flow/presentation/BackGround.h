#pragma once
// The play field's background: walls, floor, the ball shadows' height, the far colour, where
// the cannon stands and where balls enter. Added to each loaded background object, it fits
// the object to the screen at once (Kel_OnAwake):
//   - ball spawn points, one per child of "BallSpawnPosition" in child order: the first three
//     at x = −1.3 W, the others at +1.3 W (W the world x of the screen's right edge, so just
//     outside the left or right edge), each at its marker's height;
//   - scale s = visible width ÷ 10 (10 units of background span the screen), position
//     (0, T·s − T − 0.1) with T the world y of the screen's top;
//   - "Shadow" at height T − 1.6 (less the camera's height), "backcolor" scaled by 300;
//   - the cannon's spawn point is where "charSpawnPosition" ends up.
#include <array>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/MnExtention.h"

namespace engine {
class GameObject;
}

class BackGround : public MnExtention {
public:
    static constexpr int kSpawnPositionCount = 6;
    static constexpr int kLeftSpawnCount = 3;
    static constexpr float kSpawnOutside = 1.3f;
    static constexpr float kShadowBelowTop = 1.6f;
    static constexpr float kBackColorScale = 300.0f;

    engine::Vector2 charSpawnPosition;
    std::vector<engine::Vector2> ballSpawnPosition;

    void Kel_OnAwake() override;

    engine::Vector2 GetCharSpawnPosition() const { return charSpawnPosition; }
    // One of the ball spawn points, drawn by the six spawn rates of the account's level (its
    // level-design row, else the common values of the same names).
    engine::Vector2 GetBallRandomSpawnPositionToRate() const;
    // World position of "floor"; zero (with a diagnostic) when the background has none.
    engine::Vector3 GetFloorPosition() const;

    // The spawn point for a draw r in 1..100: the first whose running sum of rates reaches r,
    // else the first.
    static int SpawnIndexForDraw(const std::array<int, kSpawnPositionCount>& rates, int draw);
    // The rates in force for a level.
    static std::array<int, kSpawnPositionCount> SpawnRates(int level);

    engine::GameObject* GetWallL() const { return _wallL.Get(); }
    engine::GameObject* GetWallR() const { return _wallR.Get(); }
    engine::GameObject* GetFloor() const { return _floor.Get(); }
    engine::GameObject* GetShadow() const { return _shadow.Get(); }
    engine::GameObject* GetBackColor() const { return _backcolor.Get(); }

private:
    engine::GameObject* FindPart(const char* name) const;
    void FitToScreen();

    engine::Ref<engine::GameObject> _wallL;
    engine::Ref<engine::GameObject> _wallR;
    engine::Ref<engine::GameObject> _floor;
    engine::Ref<engine::GameObject> _shadow;
    engine::Ref<engine::GameObject> _backcolor;
    engine::Ref<engine::GameObject> _ballSpawnPosition;
    engine::Ref<engine::GameObject> _charSpawnPosition;
};
