/*
 * Measures the time away and converts it to coins. GetTotalMinutes stores its result in
 * totalMinutes, which GetOfflineGold only reads, so a measurement or CanOfflineGetCoinPopupOpen
 * must come first.
 */
#include "services/OfflineGetCoinManager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "data/GameInfo.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"

OfflineGetCoinManager::PauseReferenceSource& OfflineGetCoinManager::PauseReference() {
    static PauseReferenceSource source;
    return source;
}

void OfflineGetCoinManager::SetPauseReferenceSource(PauseReferenceSource source) {
    PauseReference() = std::move(source);
}

int OfflineGetCoinManager::GetTotalMinutes() {
    std::optional<DateTime> reference;
    // Asking the source uses up the pending resume, so a second call without a new resume measures
    // from lastPlayDate.
    if (PauseReference()) reference = PauseReference()();
    if (!reference) {
        reference = DateTimeText::Parse(GameInfo::account.playerInfo.lastPlayDate);
        if (!reference) {
            MnDebug::LogWarning("[OfflineGetCoinManager] lastPlayDate can't be read: \"" +
                                GameInfo::account.playerInfo.lastPlayDate + "\"");
            totalMinutes = 0;
            return totalMinutes;
        }
    }
    const std::chrono::duration<double, std::ratio<60>> away =
        GameInfo::GetServerTime() - *reference;
    const double minutes = std::trunc(away.count());
    // Kept within int, so a clock set years off can't overflow the cast.
    totalMinutes = static_cast<int>(
        std::clamp(minutes, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    return totalMinutes;
}

bool OfflineGetCoinManager::CanOfflineGetCoinPopupOpen() {
    if (!Kel_Utils::IsNetworkConnected()) return false;
    // Cut minutes are compared: 15.9 minutes count as 15 and stay closed, 16 opens.
    if (GetTotalMinutes() > minMinutes) return true;
    totalMinutes = 0;
    return false;
}

int OfflineGetCoinManager::GetOfflineGold() const {
    // Minutes below 0 (a clock set back) earn nothing rather than take coins away.
    const float m = static_cast<float>(std::clamp(totalMinutes, 0, maxMinutes));
    const float c = GameInfo::configInfo.balance.selectedConfig.offlineCoin;
    const int p =
        GameInfo::account.GetTimePercent() + GameInfo::account.GetCashCannonOfflineReward();
    // For example, 3 coins a minute, 600 minutes away (held to 480) and 50 percent give 1440 × 0.5
    // = 720.
    const float coins = (c * m) * (static_cast<float>(p) * 0.01f);
    if (!(coins > 0.0f)) return 0;
    // INT_MAX rounds up to 2147483648 as a float, so >= keeps that value out of the cast, which it
    // would overflow.
    if (coins >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(coins);
}
