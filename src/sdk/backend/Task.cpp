/*
 * Hands a callback to the current engine's main-thread queue, or calls it directly without one.
 */
#include "sdk/backend/Task.h"

#include "engine/Engine.h"

namespace sdk::backend::detail {

void PostToMainThread(std::function<void()> fn) {
    if (engine::Engine* e = engine::Engine::TryCurrent())
        e->GetMainThreadQueue().Post(std::move(fn));
    else
        fn();
}

}  // namespace sdk::backend::detail
