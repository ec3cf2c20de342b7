/*
 * Pins the arithmetic behind prices, damage, timers, forces, ball health and coins, together with
 * the identifiers and request addresses taken from the settings. The formulas draw much of their
 * input from shared state rather than arguments: account levels, the configuration, the fixture's
 * tables and the screen rate. A test therefore sets that state first and calls Defines afterwards.
 * The identifier test also changes the settings and the platform, and resets both before it ends.
 */
#include "data/Defines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "DataFixture.h"
#include "data/Rounding.h"
#include "data/Settings.h"

namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, double> whole[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2},
                                               {0.5, 0}, {1.5, 2}, {2.4, 2}};
    for (const auto& [in, out] : whole) EXPECT_EQ(Rounding::HalfEven(in), out) << in;
    EXPECT_EQ(Rounding::HalfEven(6.5f), 6.0f);

    // Scaled by an exact power of ten in double: 3.45 × 10 is exactly 34.5 there.
    const struct {
        double in;
        int digits;
        double out;
    } decimals[] = {{3.45, 1, 3.4}, {0.125, 2, 0.12}, {2.675, 2, 2.68}, {1.25, 1, 1.2},
                    {1.35, 1, 1.4}, {-0.25, 1, -0.2}, {1e16, 1, 1e16},  {7.0, 0, 7.0}};
    // ToDecimals scales up, rounds and scales back: 0.125 with two digits becomes 12.5, then 12,
    // then 0.12, while 1.35 with one digit becomes 13.5, then 14, then 1.4.
    for (const auto& c : decimals) EXPECT_EQ(Rounding::ToDecimals(c.in, c.digits), c.out) << c.in;
}

class BalanceFormulas : public DataTest {};

// Expected prices follow the formulas evaluated step by step in single precision. The levels
// with a half in the rounded step (coin 6 and 8, fire rate 167, power bojung at 36) tell
// half-to-even from half-away-from-zero.
TEST_F(BalanceFormulas, UpgradePrices) {
    // Both limits lie above the highest level used below, 100000, so the prices are compared with
    // no level at its limit.
    GameInfo::configInfo.update.maxPower = 1000000;
    GameInfo::configInfo.update.maxOfflineCoin = 1000000;
    const struct {
        int level;
        int bps, coin, power, offline;
    } cases[] = {
        {1, 1, 1, 1, 1},
        {2, 2, 2, 2, 2},
        {10, 13, 18, 17, 13},
        {100, 22050, 21712, 3140, 660},
    };
    for (const auto& c : cases) {
        // SetLevels takes the levels in the order bps, power, coin, offline, which is not the
        // order of the expected columns. The loops further down raise a single one of them and
        // leave the others at 1.
        SetLevels(c.level, c.level, c.level, c.level);
        EXPECT_EQ(Defines::GetBpsUpgradeGold(), c.bps) << c.level;
        EXPECT_EQ(Defines::GetCoinUpgradeGold(), c.coin) << c.level;
        EXPECT_EQ(Defines::GetPowerUpgrade(), c.power) << c.level;
        EXPECT_EQ(Defines::GetOfflineCoinUpgrade(), c.offline) << c.level;
    }

    const std::pair<int, int> bps[] = {{167, 1258307}, {199, 78728624}, {200, 109322984}};
    for (const auto& [level, price] : bps) {
        SetLevels(level, 1, 1, 1);
        EXPECT_EQ(Defines::GetBpsUpgradeGold(), price) << level;
    }
    const std::pair<int, int> coin[] = {
        {6, 7}, {8, 11}, {24, 173}, {290, 88879232}, {291, 102174568}};
    for (const auto& [level, price] : coin) {
        SetLevels(1, 1, level, 1);
        EXPECT_EQ(Defines::GetCoinUpgradeGold(), price) << level;
    }
    const std::pair<int, int> power[] = {
        {36, 264}, {553, 132662}, {100000, Defines::kMaxUpgradePrice}};
    for (const auto& [level, price] : power) {
        SetLevels(1, level, 1, 1);
        EXPECT_EQ(Defines::GetPowerUpgrade(), price) << level;
    }
}

TEST_F(BalanceFormulas, BulletPowerCarriesTheFractionFromShotToShot) {
    tables.AddCannon(1, 1, 0, /*power*/ 0);
    tables.AddCannon(2, 1, 0, /*power*/ 3);
    GameInfo::SetCharacterIndex(1);

    SetLevels(1, 1, 1, 1);  // 100 %: one damage every shot, nothing carried
    // The caller owns remainder: GetBulletPower leaves in it the fraction it could not deal as
    // whole damage and uses it again on the next shot, so the same variable must be passed each
    // time.
    float remainder = 0;
    for (int shot = 0; shot < 5; ++shot) EXPECT_EQ(Defines::GetBulletPower(remainder), 1);
    EXPECT_EQ(remainder, 0.0f);

    SetLevels(1, 2, 1, 1);  // 110 %: every tenth shot does 2
    remainder = 0;
    std::vector<int> damage;
    for (int shot = 0; shot < 20; ++shot) damage.push_back(Defines::GetBulletPower(remainder));
    // At 1.1 damage a shot, 0.1 is saved nine times; the tenth shot, index 9, then reaches 2 and
    // uses the savings up, so the pattern repeats at index 19.
    for (int shot = 0; shot < 20; ++shot) EXPECT_EQ(damage[shot], shot % 10 == 9 ? 2 : 1) << shot;

    GameInfo::SetCharacterIndex(2);  // the cannon's power adds to the player's: 140 %
    // The player's level 2 gives 110 % and the cannon's power 3 gives 30 % more. 1.4 plus the
    // carried 0.7 is 2.1, so the shot does 2 and 0.1 is left; the tolerance below allows for
    // single precision.
    remainder = 0.7f;
    EXPECT_EQ(Defines::GetBulletPower(remainder), 2);
    EXPECT_NEAR(remainder, 0.1f, 1e-6);
}

TEST_F(BalanceFormulas, DropAndInvincibilityTimersFollowTheScreenRate) {
    struct Case {
        float rate;
        double drop[6];  // ball index 0 to 5
        float invincible;
    };
    const Case cases[] = {
        {1.8f, {0, 0.8, 1.1, 1.4, 2.0, 0}, 0.7f},
        {2.2f, {0, 0.6, 0.9, 1.1, 1.6, 0}, 0.5f},
        {1.3f, {0, 1.1, 1.5, 2.0, 2.8, 0}, 0.9f},
    };
    for (const Case& c : cases) {
        screenRate = c.rate;
        // Indices 0 and 5 lie just outside the range that has a timer, 1 to 4, and expect 0 at all
        // three rates. A higher rate shortens the timers: index 4 takes 2.0 at rate 1.8 but 1.6 at
        // 2.2.
        for (int index = 0; index <= 5; ++index)
            EXPECT_DOUBLE_EQ(Defines::GetDropTimer(index), c.drop[index])
                << c.rate << " index " << index;
        EXPECT_FLOAT_EQ(Defines::GetInvincibilityTimer(), c.invincible) << c.rate;
    }
}

TEST_F(BalanceFormulas, GravityAndBallForces) {
    const std::pair<float, float> gravity[] = {
        {0.5f, 0.9f}, {1.0f, 1.0f}, {1.8f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& [rate, g] : gravity) {
        screenRate = rate;
        EXPECT_FLOAT_EQ(Defines::GetGravity(), g) << rate;
    }

    screenRate = 1.8f;  // gravity 1.0
    tables.maths[100.0f] = TblMath{100.0f, 12.0f, 3.0f};
    // The factor grows by 0.08 a ball from 0.76 and stops at 1 from ball 4 on, so ball 7 gets the
    // full 12 of the table row.
    const std::pair<int, float> heights[] = {
        {1, 0.76f * 12}, {2, 0.84f * 12}, {3, 0.92f * 12}, {4, 12}, {7, 12}};
    for (const auto& [ball, force] : heights)
        EXPECT_FLOAT_EQ(Defines::GetBallHeightForce(ball, 100.0f), force) << ball;
    EXPECT_FLOAT_EQ(Defines::GetAngle(100.0f), 3.0f);
    EXPECT_FLOAT_EQ(Defines::GetSpreadWidthForce(100.0f), 1.5f);
    EXPECT_FLOAT_EQ(Defines::GetSpreadHeightForce(100.0f), 12.0f / 5);
}

TEST_F(BalanceFormulas, BallHealthUsesTheLevelRowOrAFactorOfOne) {
    auto& balance = GameInfo::configInfo.balance.selectedConfig;
    balance.hpv1 = 30;
    balance.hpv2 = 50;
    balance.hpv3 = 2;
    SetLevels(1, 1, 1, 1);
    // With a coin-value level of 1 and the last two arguments at 1, the added part is floor(0 +
    // 0.1 + 0) = 0, so these results show the base health alone.
    EXPECT_FLOAT_EQ(Defines::GetBallHealth(1, 1, 1), 1);
    EXPECT_FLOAT_EQ(Defines::GetBallHealth(100, 1, 1), 731);

    // Until this row is added, level 100 has no design row and its factor is 1, giving 731. The
    // row's 150 % raises that to 1097.
    TblLevelDesign row;
    row.level = 100;
    row.baseHealthPercent = 150;
    tables.levels[100] = row;
    EXPECT_FLOAT_EQ(Defines::GetBallHealth(100, 1, 1), 1097);
    // floor((11 − 1) ÷ 5 + 25 ÷ 10 + (3 − 1)) = 6 more, the coin-value level from the account.
    SetLevels(1, 1, 3, 1);
    EXPECT_FLOAT_EQ(Defines::GetBallHealth(100, 11, 25), 1103);
}

TEST_F(BalanceFormulas, CountsAndCoinsGrowWithTheAccountLevel) {
    const std::pair<int, int> spawn[] = {{1, 2}, {500, 3}, {5000, 3}};
    for (const auto& [level, count] : spawn) {
        GameInfo::account.set_level(level);
        // The level argument is not what counts: the account's level is.
        EXPECT_EQ(Defines::GetBallSpawnCount(100, 1, 9999), count) << level;
    }

    GameInfo::configInfo.balance.selectedConfig.coinCount = 50;
    const std::pair<int, float> growth[] = {{1, 2}, {50, 4}, {1000000, 6}};
    for (const auto& [level, factor] : growth) {
        GameInfo::account.set_level(level);
        EXPECT_FLOAT_EQ(Defines::GetConditionsForIncreaseCoins(), factor) << level;
    }

    // From 1 before the first burst up to the growth factor + 1 at the last.
    const std::pair<int, int> coins[] = {{0, 1}, {1, 1}, {10, 2}, {39, 4}, {40, 5}};
    // The results fit 1 + floor(4 × bursts ÷ 40): 10 bursts give 2, and 39 give 1 + floor(3.9) =
    // 4. With a total of 0 there is no share to take, and the answer stays 1.
    for (const auto& [bursts, coin] : coins)
        EXPECT_EQ(Defines::GetPlayerCoin(40, bursts, 4), coin) << bursts;
    EXPECT_EQ(Defines::GetPlayerCoin(0, 0, 4), 1);  // a level without small balls
}

TEST_F(BalanceFormulas, IdentifiersFollowThePlatform) {
    Settings settings;
    settings.ADMOB_APPID_ANDROID = "app-a";
    settings.ADMOB_APPID_IOS = "app-i";
    settings.ADMOB_BANNER_ANDROID = "banner-a";
    settings.ADMOB_BANNER_IOS = "banner-i";
    settings.ADMOB_MIDDLE_BANNER_ANDROID = "middle-a";
    settings.ADMOB_MIDDLE_BANNER_IOS = "middle-i";
    settings.ADMOB_INTERSTITIAL_ANDROID = "inter-a";
    settings.ADMOB_INTERSTITIAL_IOS = "inter-i";
    settings.ADMOB_REWARDEDVIDEO_ANDROID = "video-a";
    settings.ADMOB_REWARDEDVIDEO_IOS = "video-i";
    settings.serviceBaseUrl = "http://127.0.0.1:9000/";
    Settings::Set(settings);

    const struct {
        RuntimePlatform platform;
        const char* suffix;
    } platforms[] = {{RuntimePlatform::Android, "-a"},
                     {RuntimePlatform::IPhonePlayer, "-i"},
                     {RuntimePlatform::Other, ""}};
    for (const auto& p : platforms) {
        Defines::SetRuntimePlatform(p.platform);
        // An empty suffix marks the platform without identifiers, for which the getters must
        // return empty strings instead of a bare name such as app.
        const bool any = *p.suffix != '\0';
        EXPECT_EQ(Defines::GetAppID(), any ? std::string("app") + p.suffix : "");
        EXPECT_EQ(Defines::GetBannerID(), any ? std::string("banner") + p.suffix : "");
        EXPECT_EQ(Defines::GetMiddleBannerID(), any ? std::string("middle") + p.suffix : "");
        EXPECT_EQ(Defines::GetInterstitialID(), any ? std::string("inter") + p.suffix : "");
        EXPECT_EQ(Defines::GetRewardVideoID(), any ? std::string("video") + p.suffix : "");
    }
    Defines::SetRuntimePlatform(RuntimePlatform::Other);

    // The base address ends in a slash, and the paths must join it without a second one.
    EXPECT_EQ(Defines::TimeRequestUrl(), "http://127.0.0.1:9000/api/v1/time/get-timestamp");
    EXPECT_EQ(Defines::LocationRequestUrl(), "http://127.0.0.1:9000/api/v1/location/get-country");
    EXPECT_EQ(Defines::INBOX_ALL_USER_URL(),
              "http://127.0.0.1:9000/api/v1/inbox/get-all-users-inbox");
    EXPECT_EQ(Defines::INBOX_ALL_USER_CONSUME_URL(),
              "http://127.0.0.1:9000/api/v1/inbox/consume-all-users-post");
    EXPECT_EQ(Defines::INBOX_USER_URL(), "http://127.0.0.1:9000/api/v1/inbox/get-user-inbox");
    EXPECT_EQ(Defines::INBOX_USER_CONSUME_URL(),
              "http://127.0.0.1:9000/api/v1/inbox/consume-user-post");

    settings.serviceBaseUrl.clear();  // no service: no address, so requests fail at once
    Settings::Set(settings);
    EXPECT_EQ(Defines::TimeRequestUrl(), "");
    Settings::Set(Settings{});
}

}  // namespace
