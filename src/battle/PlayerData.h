#pragma once
// The numbers of a cannon that come from its table row.
#include "data/tables/TblCharacter.h"

struct PlayerData {
    // Steering gain: the share of the way to the finger covered per second of step.
    float moveSpeed = 0.0f;
    // Damage of the last bullet fired.
    int currentPower = 0;
    // Not set and not read.
    int tableBps = 0;
    int tablePower = 0;
    int tableGold = 0;

    static PlayerData FromTable(const TblCharacter& row) {
        PlayerData data;
        data.moveSpeed = row.moveSpeed;
        return data;
    }
};
