/*
 * Serves the deployment settings, the service addresses, the ad identifiers for the platform and
 * the balance formulas, all worked out afresh on each call. The only state kept here is two
 * optional overrides, one for the screen rate and one for the platform, and each wins over the
 * detected value. Many formulas share the term a - a / (x / a + 1), which starts at 0, reaches a /
 * 2 at x = a and levels off towards a. Results that become integers pass through ToInt or
 * CappedPrice, except the bullet damage.
 */
#include "data/Defines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "data/GameInfo.h"
#include "data/ITableLookup.h"
#include "data/Rounding.h"
#include "data/Settings.h"
#include "engine/Engine.h"
#include "engine/RunSettings.h"

namespace {

std::function<float()>& ScreenRateSource() {
    // An empty function means no source is set, which GetScreenRate tests before calling it. As a
    // function-local static it exists before its first use, even during static initialisation.
    static std::function<float()> source;
    return source;
}

std::optional<RuntimePlatform>& PlatformOverride() {
    // Empty means the build target decides; a platform set here stays until another one replaces
    // it.
    static std::optional<RuntimePlatform> platform;
    return platform;
}

const ConfigInfo::BalanceConfig& Balance() {
    return GameInfo::configInfo.balance.selectedConfig;
}

// Joins by plain concatenation, so the path must begin with a slash; the base arrives with its
// trailing slashes already removed.
std::string ServiceAddress(std::string_view path) {
    const std::string base = Defines::ServiceBaseUrl();
    return base + std::string(path);
}

// Returns one of its arguments by reference, so pass only strings that outlive the result, not
// temporaries.
const std::string& ForPlatform(const std::string& android, const std::string& ios) {
    // Static because a reference to it leaves the function.
    static const std::string none;
    switch (Defines::GetRuntimePlatform()) {
        case RuntimePlatform::Android:
            return android;
        case RuntimePlatform::IPhonePlayer:
            return ios;
        default:
            return none;
    }
}

float OneDecimal(float value) {
    return static_cast<float>(Rounding::ToDecimals(static_cast<double>(value), 1));
}

// A float result as an integer; a coefficient of 0 in the configuration makes the formulas go
// through infinity or NaN, which must not reach an integer conversion.
int ToInt(float value, int fallback) {
    // NaN must be tested first: it compares false with both limits below and would reach the cast.
    if (std::isnan(value)) return fallback;
    // As a float this literal is 2147483648, one past the largest int, so >= keeps out exactly the
    // values that do not fit; the next float below, 2147483520, does.
    if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int CappedPrice(float price) {
    const float cap = static_cast<float>(Defines::kMaxUpgradePrice);
    // The comparison is written so that NaN and positive infinity fail it and give the cap.
    return price < cap ? ToInt(price, Defines::kMaxUpgradePrice) : Defines::kMaxUpgradePrice;
}

}  // namespace

// --- Settings ---

const std::string& Defines::APPSFLYER_DEV_KEY() {
    // Looked up on every call, as in the accessors below; nothing is cached here, and the caller
    // receives a reference to the settings' own string.
    return Settings::Current().APPSFLYER_DEV_KEY;
}
const std::string& Defines::AUTH_WEBCLIENT_ID() {
    return Settings::Current().AUTH_WEBCLIENT_ID;
}
const std::string& Defines::APPLE_APP_STORE_ID() {
    return Settings::Current().APPLE_APP_STORE_ID;
}
const std::string& Defines::ADMOB_APPID_ANDROID() {
    return Settings::Current().ADMOB_APPID_ANDROID;
}
const std::string& Defines::ADMOB_APPID_IOS() {
    return Settings::Current().ADMOB_APPID_IOS;
}
const std::string& Defines::ADMOB_BANNER_ANDROID() {
    return Settings::Current().ADMOB_BANNER_ANDROID;
}
const std::string& Defines::ADMOB_BANNER_IOS() {
    return Settings::Current().ADMOB_BANNER_IOS;
}
const std::string& Defines::ADMOB_MIDDLE_BANNER_ANDROID() {
    return Settings::Current().ADMOB_MIDDLE_BANNER_ANDROID;
}
const std::string& Defines::ADMOB_MIDDLE_BANNER_IOS() {
    return Settings::Current().ADMOB_MIDDLE_BANNER_IOS;
}
const std::string& Defines::ADMOB_INTERSTITIAL_ANDROID() {
    return Settings::Current().ADMOB_INTERSTITIAL_ANDROID;
}
const std::string& Defines::ADMOB_INTERSTITIAL_IOS() {
    return Settings::Current().ADMOB_INTERSTITIAL_IOS;
}
const std::string& Defines::ADMOB_REWARDEDVIDEO_ANDROID() {
    return Settings::Current().ADMOB_REWARDEDVIDEO_ANDROID;
}
const std::string& Defines::ADMOB_REWARDEDVIDEO_IOS() {
    return Settings::Current().ADMOB_REWARDEDVIDEO_IOS;
}
const std::string& Defines::leaderboard_GoogleLevel() {
    return Settings::Current().leaderboard_GoogleLevel;
}
const std::string& Defines::leaderboard_GoogleScore() {
    return Settings::Current().leaderboard_GoogleScore;
}
const std::string& Defines::leaderboard_GoogleballDestroy() {
    return Settings::Current().leaderboard_GoogleballDestroy;
}
const std::string& Defines::leaderboard_IOSLevel() {
    return Settings::Current().leaderboard_IOSLevel;
}
const std::string& Defines::leaderboard_IOSScore() {
    return Settings::Current().leaderboard_IOSScore;
}
const std::string& Defines::leaderboard_IOSBallDestroy() {
    return Settings::Current().leaderboard_IOSBallDestroy;
}
const std::string& Defines::ServerDevUrl() {
    return Settings::Current().ServerDevUrl;
}

std::string Defines::ServiceBaseUrl() {
    std::string base = engine::RunSettings::Current().serviceUrl;
    // The choice is made before the slashes are stripped: a run value of "/" still counts as given
    // and then ends up empty, which means no service.
    if (base.empty()) base = Settings::Current().serviceBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// With no base address the paths alone would look like addresses to the HTTP layer; an empty
// base gives empty addresses, which fail at once.
std::string Defines::TimeRequestUrl() {
    return ServiceBaseUrl().empty() ? std::string() : ServiceAddress("/api/v1/time/get-timestamp");
}
std::string Defines::LocationRequestUrl() {
    return ServiceBaseUrl().empty() ? std::string()
                                    : ServiceAddress("/api/v1/location/get-country");
}
std::string Defines::INBOX_ALL_USER_URL() {
    return ServiceBaseUrl().empty() ? std::string()
                                    : ServiceAddress("/api/v1/inbox/get-all-users-inbox");
}
std::string Defines::INBOX_ALL_USER_CONSUME_URL() {
    return ServiceBaseUrl().empty() ? std::string()
                                    : ServiceAddress("/api/v1/inbox/consume-all-users-post");
}
std::string Defines::INBOX_USER_URL() {
    return ServiceBaseUrl().empty() ? std::string()
                                    : ServiceAddress("/api/v1/inbox/get-user-inbox");
}
std::string Defines::INBOX_USER_CONSUME_URL() {
    return ServiceBaseUrl().empty() ? std::string()
                                    : ServiceAddress("/api/v1/inbox/consume-user-post");
}

std::string Defines::GetAppID() {
    return ForPlatform(ADMOB_APPID_ANDROID(), ADMOB_APPID_IOS());
}
std::string Defines::GetBannerID() {
    return ForPlatform(ADMOB_BANNER_ANDROID(), ADMOB_BANNER_IOS());
}
std::string Defines::GetMiddleBannerID() {
    return ForPlatform(ADMOB_MIDDLE_BANNER_ANDROID(), ADMOB_MIDDLE_BANNER_IOS());
}
std::string Defines::GetInterstitialID() {
    return ForPlatform(ADMOB_INTERSTITIAL_ANDROID(), ADMOB_INTERSTITIAL_IOS());
}
std::string Defines::GetRewardVideoID() {
    return ForPlatform(ADMOB_REWARDEDVIDEO_ANDROID(), ADMOB_REWARDEDVIDEO_IOS());
}

RuntimePlatform Defines::GetRuntimePlatform() {
    if (PlatformOverride()) return *PlatformOverride();
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return RuntimePlatform::IPhonePlayer;
#else
    return RuntimePlatform::Other;
#endif
}

void Defines::SetRuntimePlatform(RuntimePlatform platform) {
    PlatformOverride() = platform;
}

// --- Balance formulas ---

float Defines::GetScreenRate() {
    // A source's value is used as it is, without the rounding to one decimal applied below.
    if (ScreenRateSource()) return ScreenRateSource()();
    // Without a running engine (tools, tests) the reference screen of 1080 × 1920 stands in.
    int width = 1080, height = 1920;
    // The width is the divisor below, so a screen that reports 0 keeps the reference size, whose
    // rate is 1920 / 1080 = 1.78, rounded to 1.8.
    if (const engine::Engine* running = engine::Engine::TryCurrent();
        running && running->ScreenWidth() > 0) {
        width = running->ScreenWidth();
        height = running->ScreenHeight();
    }
    return OneDecimal(static_cast<float>(height) / static_cast<float>(width));
}

void Defines::SetScreenRateSource(std::function<float()> source) {
    ScreenRateSource() = std::move(source);
}

float Defines::GetBallHealth(int level, int bps, int powerCount) {
    const TblLevelDesign* row = ITableLookup::Instance().GetTblLevelDesign(level);
    // A level without a design row counts as 100 percent.
    const float p = row ? static_cast<float>(row->baseHealthPercent) * 0.01f : 1.0f;
    const float l = static_cast<float>(level);
    const auto& balance = Balance();
    const float hpv1 = balance.hpv1;
    const float hpv2 = balance.hpv2;
    const float hpv3 = balance.hpv3;

    // The first part grows without limit at 1 / hpv3 per level, while the second levels off at
    // hpv1; without the first, health would stop rising at high levels.
    const float curve1 = (l / hpv3 + (hpv1 - hpv1 / (l / hpv1 + 1.0f))) * 0.3f;
    const float curve2 = hpv2 - hpv2 / (l / hpv2 + 1.0f);
    const float health = std::ceil(p * curve1 * curve2);

    // Unlike the fire-rate and power levels, which are arguments, this level comes from the
    // account.
    const float goldUpgrade = static_cast<float>(GameInfo::account.goldUpgrade());
    // The parts are added before rounding down, so fractions can combine: bps 4 gives 0.6 and
    // powerCount 5 gives 0.5, and with goldUpgrade 1 the bonus is 1.
    const float bonus = std::floor(static_cast<float>(bps - 1) / 5.0f +
                                   static_cast<float>(powerCount) / 10.0f + (goldUpgrade - 1.0f));
    return health + bonus;
}

int Defines::GetBallSpawnCount(float balanceA, float balanceB, int /*level*/) {
    const float a = balanceA;
    const float l = static_cast<float>(GameInfo::account.level());
    // With balanceA 100, account level 25 and balanceB 2 this is 20 * 0.02 + 2 = 2.4, so 3 balls.
    // A balanceA of 0 at a positive level leaves just balanceB rounded up.
    return ToInt(std::ceil((a - a / (l / a + 1.0f)) * 0.02f + balanceB), 0);
}

int Defines::GetBulletPower(float& remainder) {
    const TblCharacter* cannon =
        ITableLookup::Instance().GetTblCharacter(GameInfo::GetCharacterIndex());
    const int cannonPower = cannon ? cannon->power : 0;
    // Power 1 with a cannon power of 0 gives 100 percent, and each further point of either adds
    // 10.
    const int percent = (GameInfo::account.power() + cannonPower) * 10 + 90;
    // The caller must keep the same remainder from shot to shot: at 110 percent a bullet deals 1
    // and carries about 0.1, so roughly every tenth deals 2.
    const float x = remainder + static_cast<float>(percent) * 0.01f;
    const float whole = std::trunc(x);
    remainder = x - whole;
    return static_cast<int>(whole);
}

float Defines::GetConditionsForIncreaseCoins() {
    const float c = Balance().coinCount;
    const float l = static_cast<float>(GameInfo::account.level());
    // With coinCount 100 at level 100 this is 50 * 0.08 + 2.1 = 6.1, so 6; a positive level never
    // gives less than 2.
    return std::floor((c - c / (l / c + 1.0f)) * 0.08f + 2.1f);
}

// The chain of divisions amounts to 1 + currentSmall * coinBojung / maxSmall, rounded down: 10 of
// 20 with a coinBojung of 4 gives 3. Shortening it can shift the float rounding next to a whole
// number, and with it the result.
int Defines::GetPlayerCoin(int maxSmall, int currentSmall, float coinBojung) {
    const float m = static_cast<float>(maxSmall);
    const float c = static_cast<float>(currentSmall);
    // Before the first burst c is 0: the chain goes through infinity and gives 1. A level
    // without small balls (m = 0) gives 1 as well.
    return ToInt(std::floor(m / (m / (c / (m / coinBojung))) + 1.0f), 1);
}

float Defines::GetGravity() {
    const float rate = GetScreenRate();
    // At the reference rate of 1.8 this is 33.38 * 0.03 = 1.001, rounded to 1.0.
    return OneDecimal((35.0f - 35.0f / (rate * 400.0f / 35.0f + 1.0f)) * 0.03f);
}

float Defines::GetBallHeightForce(int ballIndex, float origPercent) {
    // The row must match origPercent exactly; without one the force is 0.
    const TblMath* row = ITableLookup::Instance().GetTblMath(origPercent);
    const float tansung = row ? row->tansungValue : 0.0f;
    float k = 1.0f;
    switch (ballIndex) {
        case 1:
            k = 0.76f;
            break;
        case 2:
            k = 0.84f;
            break;
        case 3:
            k = 0.92f;
            break;
        default:
            break;
    }
    return k * (origPercent * 0.01f * GetGravity() * tansung);
}

float Defines::GetAngle(float origPercent) {
    const TblMath* row = ITableLookup::Instance().GetTblMath(origPercent);
    return row ? row->moveValue : 0.0f;
}

float Defines::GetSpreadWidthForce(float origPercent) {
    return GetAngle(origPercent) * 0.5f;
}

float Defines::GetSpreadHeightForce(float origPercent) {
    // Index 4 takes the unscaled factor of 1, so this is a fifth of the full height force.
    return GetBallHeightForce(4, origPercent) / 5.0f;
}

double Defines::GetDropTimer(int ballIndex) {
    // Rounding the base before scaling changes results: at rate 2.2 the base 1.636 becomes 1.6 and
    // ball 1 waits 0.64, rounded to 0.6, where the unrounded base would give 0.7.
    const double base = Rounding::ToDecimals(static_cast<double>(3.6f / GetScreenRate()), 1);
    switch (ballIndex) {
        case 1:
            return Rounding::ToDecimals(base * 0.4, 1);
        case 2:
            return Rounding::ToDecimals(base * 0.55, 1);
        case 3:
            return Rounding::ToDecimals(base * 0.7, 1);
        case 4:
            return base;
        default:
            return 0;
    }
}

float Defines::GetInvincibilityTimer() {
    // At rate 1.8 this is 0.667, rounded to 0.7 seconds.
    return OneDecimal(2.0f / GetScreenRate() * 0.6f);
}

int Defines::GetBpsUpgradeGold() {
    const float b = static_cast<float>(GameInfo::account.bps());
    // The curve climbs steeply towards level 206, where it divides by zero and the price becomes
    // the cap; MAX_BPS of 200 stays below that.
    const float curve = 206.0f / (1.0f - b / 206.0f);
    const float bojung = std::floor(curve - 206.0f - b) + 1.0f;
    // Rounds the multiplier down to tenths, kept as a whole number until the division by 10 below.
    // At level 11 it is 11, so the price is 1.1 * 10 * 1.2 = 13.2, rounded to 13, plus 1 = 14.
    const float increase = std::floor(((curve - 206.0f) * (bojung / 100.0f) + 1.0f) * 10.0f);
    return CappedPrice(Rounding::HalfEven(increase / 10.0f * (b - 1.0f) * 1.2f) + 1.0f);
}

int Defines::GetCoinUpgradeGold() {
    const float g = static_cast<float>(GameInfo::account.goldUpgrade());
    // Same shape as the fire-rate curve, with its pole at 306, above MAX_GOLDUPGRADE. At level 11
    // bojung is 10 and the multiplier 2.1, so the price is 21 + 1 = 22.
    const float curve = 306.0f / (1.0f - g / 306.0f);
    const float bojung = std::floor(curve - 306.0f - 1.0f);
    const float increase = std::floor(((curve - 306.0f) * (bojung / 100.0f) + 1.0f) * 10.0f);
    return CappedPrice(Rounding::HalfEven(increase / 10.0f * (g - 1.0f)) + 1.0f);
}

int Defines::GetPowerUpgrade() {
    const float p = static_cast<float>(GameInfo::account.power());
    const float bojung = Rounding::HalfEven(60.0f - 60.0f / (p / 60.0f + 1.0f));
    // At power 10 bojung is 9, so the price is 7.2 + 9 + 1 = 17.2, rounded to 17. The final 1 is
    // added before rounding; moving it outside would change exact halves, which go to the even
    // neighbour.
    return CappedPrice(Rounding::HalfEven(bojung / 100.0f * (p * 0.8f * p) + (p - 1.0f) + 1.0f));
}

int Defines::GetOfflineCoinUpgrade() {
    const float o = static_cast<float>(GameInfo::account.offlineEarnings());
    const float bojung = Rounding::HalfEven(8.0f - 8.0f / (o * 0.125f + 1.0f));
    // Here the 1 is added after rounding. At level 8 bojung is 4, giving 2.048 + 7, rounded to 9,
    // and a price of 10.
    return CappedPrice(Rounding::HalfEven(bojung / 100.0f * (o * 0.8f * o) + (o - 1.0f)) + 1.0f);
}
