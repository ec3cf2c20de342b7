#pragma once
// What the screens ask of managers that live in other layers (scene flow, sound, consent,
// offline earnings, inbox, review). Each owner installs its answer when it is created; until
// then the defaults below apply, so the screens run on their own in tests and tools.
#include <functional>
#include <string>

#include "framework/ScenePlayState.h"

struct UIHooks {
    // The scene flow's current state; default ScenePlayStateNone.
    static inline std::function<ScenePlayState()> currentScenePlayState;
    // Whether a touch on the start area may start play in the current state; default yes.
    static inline std::function<bool()> canTouchStartPlay;
    // Plays an interface one-shot sound by its sound name ("popup_nomal"); default silent.
    static inline std::function<void(const std::string& soundName)> playOneShot;

    // Conditions of the event-popup chain's steps; default "not due".
    // The consent question is still open and the country asks for it.
    static inline std::function<bool()> canGDPRPopupOpen;
    // Connected, with more than 15 minutes of offline earnings waiting.
    static inline std::function<bool()> canOfflineGetCoinPopupOpen;
    // Connected, and the inbox holds rewards.
    static inline std::function<bool()> canInBoxPopupOpen;
    // The review prompt is due.
    static inline std::function<bool()> canReviewPopupOpen;

    // Rewarded videos. Whether one is loaded and may be offered now; default none.
    static inline std::function<bool()> isRewardedVideoLoaded;
    // Shows the rewarded video without waiting for its cool time; onClosed runs once when it
    // closes, rewarded telling whether the reward came before the close. Default: nothing is
    // shown and onClosed is never called, so screens offer no video while it is empty.
    static inline std::function<void(std::function<void(bool rewarded)> onClosed)>
        showRewardedVideo;

    static ScenePlayState CurrentScenePlayState() {
        return currentScenePlayState ? currentScenePlayState() : ScenePlayState::ScenePlayStateNone;
    }
    static bool CanTouchStartPlay() { return !canTouchStartPlay || canTouchStartPlay(); }
    static void PlayOneShot(const std::string& soundName) {
        if (playOneShot) playOneShot(soundName);
    }
    static bool Holds(const std::function<bool()>& condition) { return condition && condition(); }
    // A video can be offered: one is loaded and something can show it.
    static bool IsRewardedVideoLoaded() {
        return showRewardedVideo && Holds(isRewardedVideoLoaded);
    }

    // Back to the defaults (tests).
    static void Reset() {
        currentScenePlayState = nullptr;
        canTouchStartPlay = nullptr;
        playOneShot = nullptr;
        canGDPRPopupOpen = nullptr;
        canOfflineGetCoinPopupOpen = nullptr;
        canInBoxPopupOpen = nullptr;
        canReviewPopupOpen = nullptr;
        isRewardedVideoLoaded = nullptr;
        showRewardedVideo = nullptr;
    }
};
