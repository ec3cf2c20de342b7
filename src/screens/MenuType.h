#pragma once
// Layout of the lobby menu.
enum class MenuType {
    Lobby = 0,
    NoAds = 1,
    LevelClear = 2,
};
