#pragma once
// A component that draws itself in the world pass, ordered by sorting layer, then order in
// layer, then creation. Draw must not change the scene; it only issues draw calls.
#include "engine/Component.h"

namespace engine {

class RenderContext;

class Renderable : public Component {
public:
    int sortingLayer = 0;
    int sortingOrder = 0;
    // Called once per rendered frame while active and enabled.
    virtual void Draw(RenderContext& context) = 0;
};

}  // namespace engine
