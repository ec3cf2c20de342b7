#pragma once
// Plain records of the ad network stand-in: sizes and positions of banners, requests, errors,
// rewards and the settings that decide how the local network answers.
#include <map>
#include <string>
#include <vector>

namespace sdk::ads {

// A banner's size in density-independent pixels (dp).
struct AdSize {
    int width = 0;
    int height = 0;

    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
};

// What a load asks for. The stand-in serves every request alike; it keeps the last one so a
// caller can see what it sent.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    // Network extras such as {"npa", "1"} for non-personalised ads.
    std::map<std::string, std::string> extras;
    bool tagForChildDirectedTreatment = false;

    bool IsPlain() const {
        return testDevices.empty() && keywords.empty() && extras.empty() &&
               !tagForChildDirectedTreatment;
    }
};

// Load failures, with the codes mobile ad networks use.
struct AdError {
    enum Code { InternalError = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3 };
    int code = InternalError;
    std::string message;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// The words on the stand-in's full-screen ads.
struct AdsTexts {
    std::string sponsored = "Sponsored";
    std::string rewardIn = "Reward in";  // followed by the seconds left
    std::string rewarded = "Reward granted";
    std::string close = "Close";
};

struct AdsSettings {
    // Whether loads are filled. Offline runs (RunSettings::offline) never fill.
    bool fill = true;
    // Unscaled seconds from a load to its answer; the answer always comes in a later frame.
    double loadSeconds = 0.5;
    // How long the rewarded video plays before its reward, and the interstitial before it
    // may close by itself.
    double videoSeconds = 5.0;
    double interstitialSeconds = 3.0;
    // A full-screen ad that has played out closes by itself after this many seconds; below 0
    // it waits for its close button.
    double closeAfterSeconds = 1.0;
    AdsTexts texts;

    // Defaults, with the environment's ADS_FILL=0 turning fill off (test runs of the game).
    static AdsSettings FromEnvironment();
};

}  // namespace sdk::ads
