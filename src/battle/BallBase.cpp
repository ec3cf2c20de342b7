#include "battle/BallBase.h"

#include "data/GameInfo.h"
#include "data/TableManager.h"

void BallBase::Kel_OnAwake() {
    // Pools are made once the tables are in; a copy made earlier simply has no row.
    if (!TableManager::tblBackGroundReader) return;
    if (const TblBackGround* row = TableManager::GetTblBackGround(GameInfo::GetBackgroundIndex()))
        tblBackGround = *row;
}

void BallBase::SetActive(bool active) {
    if (!active) _accumulateTimeForReady = 0.0f;
    MnIPools::SetActive(active);
}
