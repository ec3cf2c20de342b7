#pragma once
// Base of the pooled coin pieces: a state machine over CoinState (handlers "<state>_<kind>"
// on the derived class) that its pool hands out and takes back. A piece keeps its last state
// while it waits in the pool.
//
// The pool's bookkeeping (template, pool, folder) is kept by MnIPools.
#include "framework/MnFSMBase.h"
#include "framework/MnIPools.h"
#include "framework/StateValue.h"

class CoinBase : public MnFSMBase, public MnIPools {
public:
    // Enters `state` unless it is already current (then only logs): the coin manager sets
    // every piece it threw, also those in the pool, when play stops and resumes.
    void SetState(StateValue state);

    // Local scale (k, k, 1) with the screen scale k.
    void ApplyScreenScale();
};
