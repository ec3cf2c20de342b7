/*
 * Runs the registration of the physics, render, UI, effects and audio components in turn, so
 * start-up needs a single call.
 */
#include "engine/BuiltinComponents.h"

#include "engine/PhysicsComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIComponents.h"

namespace engine {

void RegisterBuiltinComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterUIComponents();
    RegisterFxComponents();
    RegisterAudioComponents();
}

}  // namespace engine
