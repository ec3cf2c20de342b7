/*
 * Allows the popup only while the player's gdpr value is 0 and the region qualifies.
 */
#include "services/GDPRManager.h"

#include "data/GameInfo.h"

bool GDPRManager::CanGDPRPopupOpen() const {
    if (GameInfo::account.playerInfo.gdpr != 0) return false;
    if (GameInfo::countryCode == "KR" || GameInfo::countryCode == "Unknown") return true;
    return GameInfo::isEu;
}
