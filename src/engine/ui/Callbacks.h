#pragma once
// Lists of callbacks on interface components (a button's onClick, a scroll view's onEndDrag).
#include <functional>
#include <vector>

namespace engine {

// Calls each callback of the list; the list may change, and its owner may be destroyed, while
// it runs (the calls go to a copy).
void Invoke(const std::vector<std::function<void()>>& callbacks);

}  // namespace engine
