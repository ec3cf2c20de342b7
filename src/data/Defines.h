#pragma once
// What the whole game shares: resource folders and limits, sound names, the keys of the common
// table, the deployment settings (read from the settings file, see Settings.h) and the balance
// formulas. The formulas compute in single precision in the order they are written, with halves
// rounded to even; they read the account, the configuration in force and the tables installed
// in ITableLookup. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "data/BallState.h"
#include "data/CoinState.h"
#include "data/SoundType.h"
#include "data/Speed.h"
#include "framework/Message.h"
#include "framework/PlayerState.h"
#include "framework/ScenePlayState.h"

// The platform the ad and games-service identifiers are chosen for.
enum class RuntimePlatform { Android = 0, IPhonePlayer = 1, Other = 2 };

class Defines {
public:
    // --- Resource folders ---
    static constexpr std::string_view PATH_Prefabs = "Prefabs";
    static constexpr std::string_view PATH_UI = "Prefabs/UI";
    static constexpr std::string_view PATH_TableDatas = "TableDatas";
    static constexpr std::string_view PATH_Characters = "Prefabs/Characters";
    static constexpr std::string_view PATH_Bullet = "Prefabs/Bullet";

    // --- Limits ---
    static constexpr int MAX_BPS = 200;
    // 291, not 290 or 300: the last coin-value level.
    static constexpr int MAX_GOLDUPGRADE = 291;
    static constexpr float GravityBojung = 35.0f;
    static constexpr int SBallLayer = 0;
    static constexpr int MBallLayer = 0;
    static constexpr int BBallLayer = 0;
    static constexpr int BBBalllayer = 0;

    // --- Keys of the common table ---
    static constexpr std::string_view CommonName_BaseHealth = "baseHealth";
    static constexpr std::string_view CommonName_BallCountBalance_S_A = "ballCountBalance_S_A";
    static constexpr std::string_view CommonName_BallCountBalance_M_A = "ballCountBalance_M_A";
    static constexpr std::string_view CommonName_BallCountBalance_B_A = "ballCountBalance_B_A";
    static constexpr std::string_view CommonName_BallCountBalance_BB_A = "ballCountBalance_BB_A";
    static constexpr std::string_view CommonName_BallCountBalance_S_B = "ballCountBalance_S_B";
    static constexpr std::string_view CommonName_BallCountBalance_M_B = "ballCountBalance_M_B";
    static constexpr std::string_view CommonName_BallCountBalance_B_B = "ballCountBalance_B_B";
    static constexpr std::string_view CommonName_BallCountBalance_BB_B = "ballCountBalance_BB_B";
    static constexpr std::string_view CommonName_AddSpawnRate = "addSpawnRate";
    static constexpr std::string_view CommonName_SpawnPos1Rate = "spawnPos1Rate";
    static constexpr std::string_view CommonName_SpawnPos2Rate = "spawnPos2Rate";
    static constexpr std::string_view CommonName_SpawnPos3Rate = "spawnPos3Rate";
    static constexpr std::string_view CommonName_SpawnPos4Rate = "spawnPos4Rate";
    static constexpr std::string_view CommonName_SpawnPos5Rate = "spawnPos5Rate";
    static constexpr std::string_view CommonName_SpawnPos6Rate = "spawnPos6Rate";
    static constexpr std::string_view CommonName_repeatInitOrder = "repeatInitOrder";

    // --- Sound names ---
    static constexpr std::string_view LoadSoundForCanonName = "Canon";
    static constexpr std::string_view LoadSoundForBallName = "Ball";
    static constexpr std::string_view LoadSoundForBGMName = "BGM";
    static constexpr std::string_view LoadSoundForCoin = "Coin";
    static constexpr std::string_view LoadSoundForDeath = "Death";
    static constexpr std::string_view LoadSoundForUpgrade = "Upgrade";
    static constexpr std::string_view LoadSoundForClear = "Clear";
    static constexpr std::string_view LoadSoundForScoreNormal = "score_normal";
    static constexpr std::string_view LoadSoundForScoreBest = "score_best";
    static constexpr std::string_view LoadSoundForDailey = "Dailey";
    static constexpr std::string_view LoadSoundForButton = "button";
    static constexpr std::string_view LoadSoundForCannonGet = "cannon_get";
    static constexpr std::string_view LoadSoundForMove = "move";
    static constexpr std::string_view LoadSoundForContinue = "continue";
    static constexpr std::string_view LoadSoundForPopup = "popup";
    static constexpr std::string_view LoadSoundForClear_Level = "clear_level";
    static constexpr std::string_view LoadSoundForTapButton = "tap_button";

    // Sound volume while an ad plays.
    static constexpr float adsSoundVolume = 0.01f;
    // Identifier of the return notification scheduled on pause.
    static constexpr int notificationIdentifier = 901004;

    // --- Deployment settings (values from the settings file) ---
    static const std::string& APPSFLYER_DEV_KEY();
    static const std::string& AUTH_WEBCLIENT_ID();
    static const std::string& APPLE_APP_STORE_ID();
    static const std::string& ADMOB_APPID_ANDROID();
    static const std::string& ADMOB_APPID_IOS();
    static const std::string& ADMOB_BANNER_ANDROID();
    static const std::string& ADMOB_BANNER_IOS();
    static const std::string& ADMOB_MIDDLE_BANNER_ANDROID();
    static const std::string& ADMOB_MIDDLE_BANNER_IOS();
    static const std::string& ADMOB_INTERSTITIAL_ANDROID();
    static const std::string& ADMOB_INTERSTITIAL_IOS();
    static const std::string& ADMOB_REWARDEDVIDEO_ANDROID();
    static const std::string& ADMOB_REWARDEDVIDEO_IOS();
    static const std::string& leaderboard_GoogleLevel();
    static const std::string& leaderboard_GoogleScore();
    static const std::string& leaderboard_GoogleballDestroy();
    static const std::string& leaderboard_IOSLevel();
    static const std::string& leaderboard_IOSScore();
    static const std::string& leaderboard_IOSBallDestroy();
    // Address of the cloud database; read only by the developer preset screen.
    static const std::string& ServerDevUrl();

    // The game-service's base address: the run's --service-url when given, else the settings
    // file's; empty means there is no service and requests fail.
    static std::string ServiceBaseUrl();
    static std::string TimeRequestUrl();
    static std::string LocationRequestUrl();
    static std::string INBOX_ALL_USER_URL();
    static std::string INBOX_ALL_USER_CONSUME_URL();
    static std::string INBOX_USER_URL();
    static std::string INBOX_USER_CONSUME_URL();

    // Ad identifiers for the running platform; empty on any platform but Android and iPhone.
    static std::string GetAppID();
    static std::string GetBannerID();
    static std::string GetMiddleBannerID();
    static std::string GetInterstitialID();
    static std::string GetRewardVideoID();

    // The running platform: from the build target unless set (tests, tools).
    static RuntimePlatform GetRuntimePlatform();
    static void SetRuntimePlatform(RuntimePlatform platform);

    // Run-time values of the developer preset screen.
    static inline std::string LoginId;
    static inline std::string LoginPass;
    static inline bool isPreset = false;
    static inline bool NewUser = false;

    // --- Balance formulas ---
    // The screen rate the formulas scale with: height ÷ width to one decimal, halves to even,
    // taken from the engine's screen unless a source is set (nullptr restores that).
    static float GetScreenRate();
    static void SetScreenRateSource(std::function<float()> source);

    // Base health of a ball at a level, for the given fire-rate and power levels.
    static float GetBallHealth(int level, int bps, int powerCount);
    // Balls of one size in a level; the count grows with the account's level (the level
    // argument is not used).
    static int GetBallSpawnCount(float balanceA, float balanceB, int level);
    // Whole damage of one bullet; the fraction carries in `remainder` to the next bullet.
    static int GetBulletPower(float& remainder);
    static float GetConditionsForIncreaseCoins();
    static int GetPlayerCoin(int maxSmall, int currentSmall, float coinBojung);
    static float GetGravity();
    static float GetBallHeightForce(int ballIndex, float origPercent);
    static float GetAngle(float origPercent);
    static float GetSpreadWidthForce(float origPercent);
    static float GetSpreadHeightForce(float origPercent);
    // Seconds a ball of a size waits before it drops; 0 for an index that is not a ball size.
    static double GetDropTimer(int ballIndex);
    static float GetInvincibilityTimer();

    // Upgrade prices for the account's current levels, at most kMaxUpgradePrice coins.
    static constexpr int kMaxUpgradePrice = 2100000000;
    static int GetBpsUpgradeGold();
    static int GetCoinUpgradeGold();
    static int GetPowerUpgrade();
    static int GetOfflineCoinUpgrade();
};
