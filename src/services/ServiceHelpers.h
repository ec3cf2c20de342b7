#pragma once
// Small helpers the service wrappers share.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace Platform::detail {

// Runs fn on the main thread during the next frame, so an answer never arrives inside the call
// that asked; without a running engine there is no frame loop, so it runs at once.
inline void RunNextFrame(std::function<void()> fn) {
    if (engine::Engine* e = engine::Engine::TryCurrent())
        e->GetMainThreadQueue().Post(std::move(fn));
    else if (fn)
        fn();
}

// The start of an answer, for diagnostics: a body may be large.
inline std::string Excerpt(std::string_view text) {
    constexpr std::size_t kMax = 200;
    if (text.size() <= kMax) return std::string(text);
    return std::string(text.substr(0, kMax)) + "...";
}

}  // namespace Platform::detail
