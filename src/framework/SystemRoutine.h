#pragma once
// A scene object under the routine host that holds one timed sequence; destroying it ends
// the sequence.
#include <cstdint>
#include <memory>

#include "framework/MnExtention.h"

class SystemComponent;

class SystemRoutine : public MnExtention {
public:
    // Destroys the holder's own object (at the end of the frame; its routines end then, or
    // at once if they were stopped first).
    void DestroyHolder();

private:
    friend class SystemComponent;
    // Identity of the component that asked for the sequence, compared only; cleared when
    // that component goes away so a later object at the same address can't match.
    const engine::Object* _requester = nullptr;
    // Shared state the sequence runs against, kept alive until the holder goes.
    std::shared_ptr<const void> _keepAlive;
};
