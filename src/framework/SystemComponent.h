#pragma once
// The routine host: timed sequences started here run on holders under this persistent
// manager, so they outlive the object that asked for them (deactivated, pooled or reset
// meanwhile). Nothing ends one early except OnStopRoutine and the host's destruction.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/MnSingleton.h"
#include "framework/SystemRoutine.h"

// Who a sequence runs for, beyond the host. A member routine of a component holds that
// component's `this`: naming it as requester ends the sequence when the component is
// destroyed (OnStopRoutinesOf) instead of resuming into a freed object. A member routine
// of a plain shared object names the object in keepAlive instead.
struct SystemRoutineOwner {
    const engine::Object* requester = nullptr;
    std::shared_ptr<const void> keepAlive;
};

class SystemComponent : public MnSingleton<SystemComponent> {
public:
    // Holders of sequences that are still running, in starting order. Holders whose
    // sequences have ended are destroyed and dropped, so they don't pile up.
    std::vector<engine::Ref<SystemRoutine>> systemRoutines;

    void Kel_OnAwake() override;
    void Kel_OnUpdate(float deltaTime) override;

    // Starts the routine on a new holder object named after the routine's kind (its Name()),
    // under this object. The first step runs before this returns. param is not used.
    void OnStartRoutine(engine::Routine routine, std::vector<std::any> param = {});
    void OnStartRoutine(engine::Routine routine, std::vector<std::any> param,
                        SystemRoutineOwner owner);

    // Ends every running sequence of the routine's kind and destroys their holders. The
    // routine itself is only read for its kind; a kind never started changes nothing.
    void OnStopRoutine(const engine::Routine& routine);
    void OnStopRoutine(std::string_view kind);

    // Ends every sequence started for requester; called when it is destroyed.
    void OnStopRoutinesOf(const engine::Object* requester);

    // The object name of holders of routines with this kind.
    static std::string HolderName(std::string_view kind);
};
