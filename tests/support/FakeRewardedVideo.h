#pragma once
// What the ad layer is to a screen that offers a rewarded video: a video that is loaded or
// not, shown through the screens' slots, and closed (with or without its reward) when the test
// says so.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "screens/UIHooks.h"

namespace test_support {

struct FakeRewardedVideo {
    bool loaded = true;
    int shows = 0;
    std::function<void(bool rewarded)> onClosed;

    // Puts this video behind the screens' rewarded-video slots; it must outlive them
    // (UIHooks::Reset takes them back).
    void Install() {
        UIHooks::isRewardedVideoLoaded = [this] { return loaded; };
        UIHooks::showRewardedVideo = [this](std::function<void(bool)> closed) {
            ++shows;
            onClosed = std::move(closed);
        };
    }
    void Close(bool rewarded) {
        auto done = std::move(onClosed);
        onClosed = nullptr;
        ASSERT_TRUE(done) << "no video is showing";
        lastClosed = done;
        done(rewarded);
    }
    // The last video's close reported once more, as a network that reports it late and twice.
    void CloseAgain(bool rewarded) {
        auto done = lastClosed;
        ASSERT_TRUE(done) << "no video has closed";
        done(rewarded);
    }

private:
    std::function<void(bool rewarded)> lastClosed;
};

}  // namespace test_support
