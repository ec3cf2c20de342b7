/*
 * Numbers each object and marks its shared lifetime token dead on destruction.
 */
#include "engine/Object.h"

namespace engine {

namespace {
std::uint64_t g_nextId = 1;
}

Object::Object() : m_life(std::make_shared<Lifetime>()), m_id(g_nextId++) {}

Object::~Object() {
    m_life->alive = false;
}

}  // namespace engine
