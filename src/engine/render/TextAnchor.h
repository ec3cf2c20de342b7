#pragma once
// Where a text block sits: against a point (TextMesh) or inside a rectangle (interface Text).
// The numbers are those of the usual engine enumeration.
#include <memory>

#include "engine/Math.h"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// The anchor as a fraction of the block, x from the left and y from the bottom.
inline Vector2 AnchorFraction(TextAnchor a) {
    const int i = static_cast<int>(a);
    const int row = i / 3;  // whole rows from the top
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(row) * 0.5f};
}

// The font texts use when they name none (the game's font manager sets it).
struct TextDefaults {
    static std::shared_ptr<Font>& font();
};

}  // namespace engine
