#include "framework/SystemComponent.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

void SystemRoutine::DestroyHolder() {
    if (gameObject()) GetScene().Destroy(gameObject());
}

void SystemComponent::Kel_OnAwake() {
    DontDestroyOnLoad();
}

void SystemComponent::Kel_OnUpdate(float /*deltaTime*/) {
    // Runs before the frame's routines resume, so a holder dropped here never misses a step.
    std::erase_if(systemRoutines, [](const engine::Ref<SystemRoutine>& ref) {
        SystemRoutine* holder = ref.Get();
        if (!holder) return true;
        if (holder->RunningRoutines() > 0) return false;
        holder->DestroyHolder();
        return true;
    });
}

std::string SystemComponent::HolderName(std::string_view kind) {
    return kind.empty() ? std::string("SystemRoutine") : std::string(kind);
}

void SystemComponent::OnStartRoutine(engine::Routine routine, std::vector<std::any> param) {
    OnStartRoutine(std::move(routine), std::move(param), SystemRoutineOwner{});
}

void SystemComponent::OnStartRoutine(engine::Routine routine, std::vector<std::any> /*param*/,
                                     SystemRoutineOwner owner) {
    // An empty routine ends at once; a holder for it would only be destroyed again.
    if (routine.Empty()) return;
    engine::GameObject* object =
        GetScene().CreateGameObject(HolderName(routine.Name()), gameObject());
    SystemRoutine* holder = object->AddComponent<SystemRoutine>();
    holder->_requester = owner.requester;
    holder->_keepAlive = std::move(owner.keepAlive);
    systemRoutines.emplace_back(holder);
    // The first step may start or stop other routines here; nothing above is held across it.
    holder->StartRoutine(std::move(routine));
    if (holder->IsAlive() && holder->RunningRoutines() == 0) {
        auto it = std::find(systemRoutines.rbegin(), systemRoutines.rend(),
                            engine::Ref<SystemRoutine>(holder));
        if (it != systemRoutines.rend()) systemRoutines.erase(std::next(it).base());
        holder->DestroyHolder();
    }
}

void SystemComponent::OnStopRoutine(const engine::Routine& routine) {
    OnStopRoutine(routine.Name());
}

void SystemComponent::OnStopRoutine(std::string_view kind) {
    const std::string name = HolderName(kind);
    std::vector<engine::Ref<SystemRoutine>> matching;
    std::erase_if(systemRoutines, [&](const engine::Ref<SystemRoutine>& ref) {
        SystemRoutine* holder = ref.Get();
        if (!holder) return true;
        if (holder->gameObject()->name() != name) return false;
        matching.push_back(ref);
        return true;
    });
    // Ending a sequence runs its locals' destructors, which may start routines: act on the
    // collected holders only after the list is settled.
    for (auto& ref : matching)
        if (SystemRoutine* holder = ref.Get()) {
            holder->StopAllRoutines();
            holder->DestroyHolder();
        }
}

void SystemComponent::OnStopRoutinesOf(const engine::Object* requester) {
    if (!requester) return;
    std::vector<engine::Ref<SystemRoutine>> matching;
    std::erase_if(systemRoutines, [&](const engine::Ref<SystemRoutine>& ref) {
        SystemRoutine* holder = ref.Get();
        if (!holder) return true;
        if (holder->_requester != requester) return false;
        holder->_requester = nullptr;
        matching.push_back(ref);
        return true;
    });
    for (auto& ref : matching)
        if (SystemRoutine* holder = ref.Get()) {
            holder->StopAllRoutines();
            holder->DestroyHolder();
        }
}
