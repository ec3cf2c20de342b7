/*
 * Gives screens their shared tools: part lookup, button binding, show and hide tracing, and
 * closing by clip. Closing rests on PlayAnimation, which runs the completion even when the clip
 * cannot play, so a screen does not hang half closed.
 */
#include "screens/UIBase.h"

#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/Trace.h"
#include "engine/ui/Button.h"
#include "framework/AnimationCustom.h"
#include "framework/MnDebug.h"
#include "framework/MnTypeName.h"
#include "screens/UIHooks.h"

// Empty, so a screen overrides just the forms it supports and the others do nothing.
void UIBase::Show(const UICustomData&) {}
void UIBase::Show(UIAction) {}
void UIBase::Show(const UICustomData&, UIAction) {}

void UIBase::Hide() {
    gameObject()->SetActive(false);
}

void UIBase::OnEnable() {
    Report("show");
}

void UIBase::OnDisable() {
    // Teardown switches everything off; that is not a hide.
    if (!gameObject()->IsDestroyRequested()) Report("hide");
}

void UIBase::Report(const char* op) const {
    // A screen without a name is never traced.
    if (_screenName.empty() || !engine::Trace::Active()) return;
    engine::Trace::Emit("screen", {{"name", _screenName}, {"op", op}});
}

engine::GameObject* UIBase::FindPart(const std::string& path) const {
    engine::GameObject* part = gameObject()->Find(path);
    if (!part)
        MnDebug::LogError(Tag() + " Can't find a part. path : " + path +
                          ", screen : " + gameObject()->name());
    return part;
}

bool UIBase::BindButton(const std::string& path, std::function<void()> onClick) const {
    auto* button = FindPart<engine::Button>(path);
    if (!button) return false;
    // Appended, so binding the same path twice runs both handlers.
    button->onClick.push_back(std::move(onClick));
    return true;
}

// The count, flag and completion are held by reference until the clip ends, so they must outlive
// it, as members of the screen do; only `shown` is a copy.
void UIBase::CloseWithClip(AnimationCustom* animation, const std::string& clip,
                           const int& showCount, bool& closing, UIAction& completion) {
    closing = true;
    const int shown = showCount;
    PlayAnimation(animation, clip, [this, shown, &showCount, &closing, &completion] {
        if (shown != showCount) return;
        closing = false;
        gameObject()->SetActive(false);
        UIAction done = std::move(completion);
        completion = nullptr;
        if (done) done();
    });
}

void UIBase::PlayAnimation(AnimationCustom* animation, const std::string& clip, UIAction done) {
    if (animation && animation->gameObject()->activeInHierarchy()) {
        animation->Play(clip, std::move(done));
        return;
    }
    // Without a playable clip the completion runs before this call returns.
    if (done) done();
}

void UIBase::PlayOneShot(const std::string& soundName) {
    UIHooks::PlayOneShot(soundName);
}

std::string UIBase::Tag() const {
    // typeid on the object yields the derived screen's type, not UIBase.
    return "[" + mn_detail::DemangledTypeName(typeid(*this)) + "]";
}
