/*
 * Fills and serializes the player's saved profile. Set copies the running game's values into the
 * record and its nested records, ToJson and FromJson move it to and from text through JsonHelper,
 * and LoadNumberGuard copies the upgrade levels of a record into the number guard. Set and
 * LoadNumberGuard are separate steps, so overwriting a record here leaves the guard as it was.
 */
#include "data/PlayerInfo.h"

#include "data/JsonHelper.h"
#include "data/XEncryptionDividedNumberManager.h"

using XLib::XEncryptionDividedNumberManager;

UpgradeInfo::UpgradeInfo(int bps, int power, int goldUpgrade, int offlineEarnings)
    : bps(bps), power(power), goldUpgrade(goldUpgrade), offlineEarnings(offlineEarnings) {
    // Runs after the members are initialized, because the guard is filled from them. The default
    // constructor does not do this, so a record that is default-constructed and then filled needs
    // its own LoadNumberGuard call.
    LoadNumberGuard();
}

void UpgradeInfo::LoadNumberGuard() const {
    XEncryptionDividedNumberManager::Set(kBpsKey, bps);
    XEncryptionDividedNumberManager::Set(kPowerKey, power);
    XEncryptionDividedNumberManager::Set(kGoldUpgradeKey, goldUpgrade);
    XEncryptionDividedNumberManager::Set(kOfflineEarningsKey, offlineEarnings);
}

// Writes the upgrade levels straight into upgradeInfo instead of building a new UpgradeInfo, whose
// constructor would also load the guard. appsFlyerData has no argument here and keeps its value.
void PlayerInfo::Set(int level, int bps, int power, int goldUpgrade, std::int64_t gold,
                     int extraLife, int offlineEarnings, int characterIndex, int backgroundIndex,
                     std::int64_t bestScore, std::int64_t dailyScore, DateTime registedDate,
                     DateTime startPlayDate, DateTime lastPlayDate, double accTime, int playCount,
                     int ballDestroyCount, int gdpr, const std::string& configidentifier,
                     int dropCoinAccumulated, std::int64_t accumulatedCoins, int continueDay,
                     const std::string& countryCode, const std::vector<int>& cannons,
                     const std::vector<int>& skins, const std::vector<int>& selectedSkins) {
    this->level = level;
    upgradeInfo.bps = bps;
    upgradeInfo.power = power;
    upgradeInfo.goldUpgrade = goldUpgrade;
    upgradeInfo.offlineEarnings = offlineEarnings;
    this->gold = gold;
    this->extraLife = extraLife;
    this->characterIndex = characterIndex;
    this->backgroundIndex = backgroundIndex;
    scoreInfo.bestScore = bestScore;
    scoreInfo.dailyScore = dailyScore;
    this->registedDate = DateTimeText::Format(registedDate);
    this->startPlayDate = DateTimeText::Format(startPlayDate);
    this->lastPlayDate = DateTimeText::Format(lastPlayDate);
    // The argument is the time since the last Set, not the total: with 100 stored, passing 30
    // gives 130. Calling Set twice with the same span counts it twice.
    this->accTime += accTime;
    gamePlayInfo.playCount = playCount;
    gamePlayInfo.ballDestroyCount = ballDestroyCount;
    gamePlayInfo.dropCoinAccumulated = dropCoinAccumulated;
    gamePlayInfo.accumulatedCoins = accumulatedCoins;
    this->gdpr = gdpr;
    this->configidentifier = configidentifier;
    this->continueDay = continueDay;
    this->countryCode = countryCode;
    this->cannons = cannons;
    this->skins = skins;
    this->selectedSkins = selectedSkins;
}

std::string PlayerInfo::ToJson() const {
    return JsonHelper::ToJson(*this);
}

std::optional<PlayerInfo> PlayerInfo::FromJson(std::string_view json) {
    return JsonHelper::RecordFromJson<PlayerInfo>(json, "PlayerInfo");
}
