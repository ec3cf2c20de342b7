#pragma once
// Deployment settings: identifiers, hosts and keys of the outside services. They live in
// "settings.json" in the user's data folder, which is created from (and later completed with)
// the defaults shipped in the assets folder; nothing of the kind is compiled in. Keys are the
// member names below.
#include <filesystem>
#include <string>
#include <tuple>

#include "data/JsonFields.h"
#include "engine/prefs/EncryptedPrefs.h"

struct Settings {
    std::string APPSFLYER_DEV_KEY;
    std::string AUTH_WEBCLIENT_ID;
    std::string APPLE_APP_STORE_ID;
    std::string ADMOB_APPID_ANDROID;
    std::string ADMOB_APPID_IOS;
    std::string ADMOB_BANNER_ANDROID;
    std::string ADMOB_BANNER_IOS;
    std::string ADMOB_MIDDLE_BANNER_ANDROID;
    std::string ADMOB_MIDDLE_BANNER_IOS;
    std::string ADMOB_INTERSTITIAL_ANDROID;
    std::string ADMOB_INTERSTITIAL_IOS;
    std::string ADMOB_REWARDEDVIDEO_ANDROID;
    std::string ADMOB_REWARDEDVIDEO_IOS;
    std::string leaderboard_GoogleLevel;
    std::string leaderboard_GoogleScore;
    std::string leaderboard_GoogleballDestroy;
    std::string leaderboard_IOSLevel;
    std::string leaderboard_IOSScore;
    std::string leaderboard_IOSBallDestroy;
    // Base address of the game-service ("http://host:port", no trailing path).
    std::string serviceBaseUrl;
    // Address of the cloud database (developer preset screen) and the backend project's name.
    std::string ServerDevUrl;
    std::string backendProject;
    // Support page (opened with "?id=" + package identifier) and the legal pages.
    std::string supportUrl;
    std::string privacyUrlKorea;
    std::string termsUrlKorea;
    std::string privacyUrlConsentRegion;
    std::string termsUrlConsentRegion;
    // The app's page in the platform store (opened with "?id=" + package identifier).
    std::string storePageUrl;
    // The five key texts of the encrypted preference store (8 characters each). Changing any
    // of them makes every value sealed before unreadable.
    std::string prefsCipherKey1;
    std::string prefsCipherKey2;
    std::string prefsCipherKey3;
    std::string prefsCipherKey4;
    std::string prefsCipherKey5;

    static constexpr const char* kFileName = "settings.json";

    // The five cipher key texts in order, as the encrypted preference store takes them.
    engine::EncryptedPrefs::KeyTexts PrefsCipherKeys() const {
        return {prefsCipherKey1, prefsCipherKey2, prefsCipherKey3, prefsCipherKey4,
                prefsCipherKey5};
    }

    // The settings in force (all empty until Load or Set).
    static const Settings& Current();
    static void Set(Settings settings);

    // Reads assetsDir/settings.json as the defaults, lays dataDir/settings.json over them,
    // installs the result and returns it. A missing data file is created from the defaults; one
    // that lacks keys is completed and rewritten. A data file that is not a JSON object is
    // reported and left alone, and the defaults are used. Never throws.
    static Settings Load(const std::filesystem::path& dataDir,
                         const std::filesystem::path& assetsDir);

    static constexpr auto Fields() {
        using S = Settings;
        using JsonFields::Field;
        return std::tuple{
            Field{"APPSFLYER_DEV_KEY", &S::APPSFLYER_DEV_KEY},
            Field{"AUTH_WEBCLIENT_ID", &S::AUTH_WEBCLIENT_ID},
            Field{"APPLE_APP_STORE_ID", &S::APPLE_APP_STORE_ID},
            Field{"ADMOB_APPID_ANDROID", &S::ADMOB_APPID_ANDROID},
            Field{"ADMOB_APPID_IOS", &S::ADMOB_APPID_IOS},
            Field{"ADMOB_BANNER_ANDROID", &S::ADMOB_BANNER_ANDROID},
            Field{"ADMOB_BANNER_IOS", &S::ADMOB_BANNER_IOS},
            Field{"ADMOB_MIDDLE_BANNER_ANDROID", &S::ADMOB_MIDDLE_BANNER_ANDROID},
            Field{"ADMOB_MIDDLE_BANNER_IOS", &S::ADMOB_MIDDLE_BANNER_IOS},
            Field{"ADMOB_INTERSTITIAL_ANDROID", &S::ADMOB_INTERSTITIAL_ANDROID},
            Field{"ADMOB_INTERSTITIAL_IOS", &S::ADMOB_INTERSTITIAL_IOS},
            Field{"ADMOB_REWARDEDVIDEO_ANDROID", &S::ADMOB_REWARDEDVIDEO_ANDROID},
            Field{"ADMOB_REWARDEDVIDEO_IOS", &S::ADMOB_REWARDEDVIDEO_IOS},
            Field{"leaderboard_GoogleLevel", &S::leaderboard_GoogleLevel},
            Field{"leaderboard_GoogleScore", &S::leaderboard_GoogleScore},
            Field{"leaderboard_GoogleballDestroy", &S::leaderboard_GoogleballDestroy},
            Field{"leaderboard_IOSLevel", &S::leaderboard_IOSLevel},
            Field{"leaderboard_IOSScore", &S::leaderboard_IOSScore},
            Field{"leaderboard_IOSBallDestroy", &S::leaderboard_IOSBallDestroy},
            Field{"serviceBaseUrl", &S::serviceBaseUrl},
            Field{"ServerDevUrl", &S::ServerDevUrl},
            Field{"backendProject", &S::backendProject},
            Field{"supportUrl", &S::supportUrl},
            Field{"privacyUrlKorea", &S::privacyUrlKorea},
            Field{"termsUrlKorea", &S::termsUrlKorea},
            Field{"privacyUrlConsentRegion", &S::privacyUrlConsentRegion},
            Field{"termsUrlConsentRegion", &S::termsUrlConsentRegion},
            Field{"storePageUrl", &S::storePageUrl},
            Field{"prefsCipherKey1", &S::prefsCipherKey1},
            Field{"prefsCipherKey2", &S::prefsCipherKey2},
            Field{"prefsCipherKey3", &S::prefsCipherKey3},
            Field{"prefsCipherKey4", &S::prefsCipherKey4},
            Field{"prefsCipherKey5", &S::prefsCipherKey5},
        };
    }
};
