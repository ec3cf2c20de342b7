#pragma once
// A region of a texture drawn in the world or the interface. Pivot in 0..1 of the region
// (0.5, 0.5 is the centre); pixelsPerUnit converts pixels to world units.
#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/assets/Texture.h"

namespace engine {

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;  // pixels in the texture, origin top left
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::string name;

    // The whole texture, pivot at the centre, 100 pixels per world unit.
    static std::shared_ptr<Sprite> WholeTexture(std::shared_ptr<Texture> texture, std::string name);
    Vector2 SizeInUnits() const {
        return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit};
    }
};

}  // namespace engine
