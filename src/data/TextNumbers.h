#pragma once
// The numbers of the texts the game shows, by what they say: every text the code or a screen
// template asks the language table for by a fixed number. Each of them has a row with a text in
// every language (the table test checks it against kUsed). Cannon names and background goals are
// numbered by their table rows (`characterName`, `text`) instead.
#include <array>

namespace TextNo {

// Screen labels.
inline constexpr int TapToStart = 1;
inline constexpr int TapToContinue = 2;
inline constexpr int LevelClear = 3;
inline constexpr int Score = 4;
inline constexpr int Bonus = 5;
inline constexpr int ContinueQuestion = 6;
inline constexpr int UseALife = 7;
inline constexpr int WatchAVideo = 8;
inline constexpr int NoThanks = 9;
inline constexpr int Paused = 10;
inline constexpr int Resume = 12;
inline constexpr int Home = 13;
inline constexpr int Upgrade = 14;
inline constexpr int Cannons = 15;
inline constexpr int Skins = 17;
inline constexpr int Options = 18;
inline constexpr int Sound = 19;
inline constexpr int Vibration = 20;
inline constexpr int Language = 21;
inline constexpr int Account = 22;
inline constexpr int Leaderboard = 23;
inline constexpr int Achievements = 24;
inline constexpr int RateUs = 28;
inline constexpr int Help = 29;
inline constexpr int Ok = 30;
inline constexpr int Cancel = 31;
inline constexpr int Confirm = 32;
inline constexpr int TermsOfService = 33;
inline constexpr int PrivacyPolicy = 34;
inline constexpr int AgreeToBoth = 35;
inline constexpr int EnjoyingTheGame = 36;
inline constexpr int NotNow = 37;
inline constexpr int YesILoveIt = 38;
inline constexpr int NewVersionAvailable = 39;
inline constexpr int UpdateNow = 46;
inline constexpr int Later = 47;
inline constexpr int WelcomeBack = 48;
inline constexpr int Collect = 49;
inline constexpr int Double = 50;
inline constexpr int GiftForYou = 51;
inline constexpr int Get = 52;
inline constexpr int RandomCannon = 56;
inline constexpr int RandomSkin = 57;
inline constexpr int Play = 58;
inline constexpr int Free = 59;
inline constexpr int QuitTheGame = 60;
inline constexpr int Yes = 61;
inline constexpr int No = 62;
inline constexpr int DailyBest = 63;
inline constexpr int ConsentTitle = 152;
inline constexpr int ConsentMessage = 153;

// Start-up and loading.
inline constexpr int ConnectingToServer = 11;
inline constexpr int Loading = 16;

// Shop and upgrade buttons.
inline constexpr int Select = 25;
inline constexpr int Max = 26;  // an upgrade at its cap, and the shop with every cannon owned
inline constexpr int Locked = 27;
inline constexpr int FireRateTab = 40;
inline constexpr int ShotsPerSecond = 41;  // follows the fire-rate level, leading space included
inline constexpr int PowerTab = 42;
inline constexpr int CoinValueTab = 44;
inline constexpr int OfflineEarningsTab = 45;
inline constexpr int CoinBonusBadge = 130;     // {0}: percent points
inline constexpr int OfflineBonusBadge = 143;  // {0}: percent points

// Results.
inline constexpr int BestScore = 53;
inline constexpr int NewBestScore = 54;

// The return notification.
inline constexpr int NotificationTitle = 55;
inline constexpr int NotificationMessage = 128;

// Account and sign-in.
inline constexpr int Guest = 79;
inline constexpr int LevelLabel = 80;
inline constexpr int PlayTimeLabel = 81;
inline constexpr int UpgradesLabel = 82;
inline constexpr int CannonsLabel = 83;
inline constexpr int AccountLinked = 86;
inline constexpr int ChooseDataToKeep = 87;
inline constexpr int OtherDataDeleted = 133;
inline constexpr int SignedIn = 135;
inline constexpr int SignInFailed = 136;

// Every language's own name, one per column.
inline constexpr int LanguageNames = 88;

// Blocking messages of start-up.
inline constexpr int NoNetwork = 138;
inline constexpr int ServicesDisabled = 145;
inline constexpr int ServicesInvalid = 146;
inline constexpr int ServicesFailed = 147;
inline constexpr int ServicesNeedPermission = 148;
inline constexpr int ServicesNeedUpdate = 149;
inline constexpr int ServicesUpdating = 150;
inline constexpr int ServicesMissing = 151;

inline constexpr std::array kUsed = {
    TapToStart,
    TapToContinue,
    LevelClear,
    Score,
    Bonus,
    ContinueQuestion,
    UseALife,
    WatchAVideo,
    NoThanks,
    Paused,
    Resume,
    Home,
    Upgrade,
    Cannons,
    Skins,
    Options,
    Sound,
    Vibration,
    Language,
    Account,
    Leaderboard,
    Achievements,
    RateUs,
    Help,
    Ok,
    Cancel,
    Confirm,
    TermsOfService,
    PrivacyPolicy,
    AgreeToBoth,
    EnjoyingTheGame,
    NotNow,
    YesILoveIt,
    NewVersionAvailable,
    UpdateNow,
    Later,
    WelcomeBack,
    Collect,
    Double,
    GiftForYou,
    Get,
    RandomCannon,
    RandomSkin,
    Play,
    Free,
    QuitTheGame,
    Yes,
    No,
    DailyBest,
    ConsentTitle,
    ConsentMessage,
    ConnectingToServer,
    Loading,
    Select,
    Max,
    Locked,
    FireRateTab,
    ShotsPerSecond,
    PowerTab,
    CoinValueTab,
    OfflineEarningsTab,
    CoinBonusBadge,
    OfflineBonusBadge,
    BestScore,
    NewBestScore,
    NotificationTitle,
    NotificationMessage,
    Guest,
    LevelLabel,
    PlayTimeLabel,
    UpgradesLabel,
    CannonsLabel,
    AccountLinked,
    ChooseDataToKeep,
    OtherDataDeleted,
    SignedIn,
    SignInFailed,
    LanguageNames,
    NoNetwork,
    ServicesDisabled,
    ServicesInvalid,
    ServicesFailed,
    ServicesNeedPermission,
    ServicesNeedUpdate,
    ServicesUpdating,
    ServicesMissing,
};

}  // namespace TextNo
