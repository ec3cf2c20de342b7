#pragma once
// Mode of the top bar and of the screens that follow it.
enum class UIType {
    Lobby = 0,
    Play = 1,
    LevelClear = 2,
    LevelClearNextLevel = 3,
    LevelFail = 4,
    ScoreBoard = 5,
    Retry = 6,
};
