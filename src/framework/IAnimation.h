#pragma once
// A part that plays a named clip and says when it has ended.
#include <functional>
#include <string>

class IAnimation {
public:
    virtual ~IAnimation() = default;
    virtual void Play(const std::string& animationName, std::function<void()> _fnCompleted) = 0;
};
