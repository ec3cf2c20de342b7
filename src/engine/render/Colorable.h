#pragma once
// Anything drawn with a tint: sprites, texts, images. Animation clips key its colour and alpha.
#include "engine/Math.h"

namespace engine {

class Colorable {
public:
    virtual ~Colorable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace engine
