#pragma once
// Steps of the event-popup chain, in the order the chain examines them.
enum class EventPopupType {
    Start = 0,
    GDPR = 1,
    Account = 2,
    Update = 3,
    Tutoria = 4,
    OfflineGold = 5,
    BgAchievement = 6,
    Reward = 7,
    Review = 8,
    End = 9,
};
