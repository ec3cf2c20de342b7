#pragma once
// Base of the pooled balls: a state machine over BallState (handlers "<state>_<kind>" on the
// derived class) that its pool hands out and takes back. A ball keeps its last state while it
// waits in the pool; whoever takes it out sets the next one.
//
// The pool's bookkeeping (template, pool, folder) is kept by MnIPools.
#include <optional>

#include "data/tables/TblBackGround.h"
#include "framework/MnFSMBase.h"
#include "framework/MnIPools.h"

class BallBase : public MnFSMBase, public MnIPools {
public:
    // Seconds spent in the current ready phase.
    float _accumulateTimeForReady = 0.0f;
    // The background row in force when this copy was made; none before the tables are in.
    std::optional<TblBackGround> tblBackGround;

    void Kel_OnAwake() override;
    // Taken back by the pool: the ready time starts again from 0 at the next use.
    void SetActive(bool active) override;

    virtual void OnDamage(int /*damage*/) {}
};
