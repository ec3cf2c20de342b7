#pragma once
// Base of every screen. A screen is shown through its UIEntity (UIEntity.h), which switches
// the object on before calling Show, and hidden through Hide, which decides how the screen
// closes. The trace gets a "screen" line each time a screen managed by UIManager actually goes
// on or off, so shows and hides that animate are recorded when they take effect.
#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/GameObject.h"
#include "framework/MnExtention.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class AnimationCustom;

// A completion handed to a screen; the screen documents when it calls it.
using UIAction = std::function<void()>;

class UICustomData;
// Anything but a function (and the box itself).
template <class T>
concept UICustomValue =
    !std::is_same_v<std::decay_t<T>, UICustomData> && !std::is_invocable_v<std::decay_t<T>&>;

// Data handed to a screen when it is shown: a text number, a UIType, a background index. It
// takes anything but a function, so Show(data) and Show(completion) never mix up.
class UICustomData {
public:
    UICustomData() = default;
    template <UICustomValue T>
    UICustomData(T&& value) : _value(std::forward<T>(value)) {}  // NOLINT: boxes any value

    bool HasValue() const { return _value.has_value(); }
    // The value as T; null when it holds nothing or another type.
    template <class T>
    const T* As() const {
        return std::any_cast<T>(&_value);
    }

private:
    std::any _value;
};

// Switches a part of a screen on or off; a part the template lacks (null) is left alone.
inline void SetActive(engine::GameObject* part, bool active) {
    if (part) part->SetActive(active);
}

class UIBase : public MnExtention {
public:
    // Called with the object already on. By default they do nothing.
    virtual void Show(const UICustomData& customData);
    virtual void Show(UIAction OnFunction);
    virtual void Show(const UICustomData& customData, UIAction OnFunction);
    // Closes the screen. By default switches the object off; a screen with a closing
    // animation plays it first and switches itself off at its end.
    virtual void Hide();

    // The screen's property name in UIManager ("Top"), given when its entity loads it; empty
    // for a copy made outside the manager, which the trace then leaves out.
    const std::string& screenName() const { return _screenName; }
    void SetScreenName(std::string name) { _screenName = std::move(name); }

    // Record the show or hide; screens use the Kel_ hooks, not these.
    void OnEnable() final;
    void OnDisable() final;

protected:
    // The part at `path` below the screen ("Panel/Box1/Title"); null, with a diagnostic naming
    // the screen, when the template lacks it.
    engine::GameObject* FindPart(const std::string& path) const;
    template <class T>
    T* FindPart(const std::string& path) const;
    // Calls `onClick` when the part's button is clicked; false when the part has no button.
    bool BindButton(const std::string& path, std::function<void()> onClick) const;
    // Plays the clip through `animation` and calls `done` when it has ended. When the clip
    // cannot play (no player, its object off) `done` runs at once, so a close never hangs.
    static void PlayAnimation(AnimationCustom* animation, const std::string& clip, UIAction done);
    // The usual close of a popup: `closing` is set, `clip` plays, and at its end — unless the
    // screen was shown again meanwhile (`showCount` moved on) — `closing` is cleared, the screen
    // switches off and `completion` runs once (taken out first, so it may show the screen
    // again). The three are the screen's own members.
    void CloseWithClip(AnimationCustom* animation, const std::string& clip, const int& showCount,
                       bool& closing, UIAction& completion);
    static void PlayOneShot(const std::string& soundName);
    // The class in diagnostics: "[UICommon]".
    std::string Tag() const;

private:
    void Report(const char* op) const;
    std::string _screenName;
};

template <class T>
T* UIBase::FindPart(const std::string& path) const {
    engine::GameObject* part = FindPart(path);
    return part ? part->template GetComponent<T>() : nullptr;
}
