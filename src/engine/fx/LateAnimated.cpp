#include "engine/fx/LateAnimated.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace engine {

// One Late hook per engine walks every joined component. The hook holds a token; the engine
// dropping its hooks (at its end) expires the token, so the next engine gets a new hook.
struct LateWalk {
    std::weak_ptr<int> hookToken;
    std::vector<LateAnimated*> members;
    bool walking = false;
    bool holes = false;

    static LateWalk& Get() {
        static LateWalk walk;
        return walk;
    }

    void Join(LateAnimated* c) {
        if (hookToken.expired()) {
            members.clear();
            auto token = std::make_shared<int>(0);
            hookToken = token;
            Engine::Current().AddHook(Engine::Phase::Late,
                                      [token](float dt) { LateWalk::Get().Walk(dt); });
        }
        members.push_back(c);
        c->m_joined = true;
    }

    void Leave(LateAnimated* c) {
        c->m_joined = false;
        auto it = std::find(members.begin(), members.end(), c);
        if (it == members.end()) return;
        if (walking) {
            *it = nullptr;
            holes = true;
        } else {
            members.erase(it);
        }
    }

    void Walk(float dt) {
        walking = true;
        // Components joining during the walk start on the next frame.
        const std::size_t count = members.size();
        for (std::size_t i = 0; i < count; ++i)
            if (LateAnimated* c = members[i]) c->LateAdvance(dt);
        walking = false;
        if (holes) {
            std::erase(members, nullptr);
            holes = false;
        }
    }
};

LateAnimated::~LateAnimated() {
    if (m_joined) LateWalk::Get().Leave(this);
}

void LateAnimated::OnEnable() {
    if (!m_joined) LateWalk::Get().Join(this);
}

void LateAnimated::OnDisable() {
    if (m_joined) LateWalk::Get().Leave(this);
}

}  // namespace engine
