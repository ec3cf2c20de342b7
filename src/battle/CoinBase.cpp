/*
 * Keeps a piece from entering its current state again, which would repeat the enter handler, and
 * sizes it equally in x and y.
 */
#include "battle/CoinBase.h"

#include "battle/BattleScreenScale.h"
#include "engine/Math.h"
#include "framework/MnDebug.h"

void CoinBase::SetState(StateValue state) {
    if (GetCurrentState() == state) {
        MnDebug::Log("[BallBase] State Overlap State. NewState : " + state.Name());
        return;
    }
    MnFSMBase::SetState(state);
}

void CoinBase::ApplyScreenScale() {
    const float k = BattleScreenScale();
    transform().SetLocalScale(engine::Vector3(k, k, 1.0f));
}
