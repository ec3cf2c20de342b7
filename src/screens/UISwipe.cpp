/*
 * Turns a press on the area into a switch to the play state, and elapsed time into a growing hint.
 * Kel_OnAwake finds the hint and wires the press; each Show form resets timer and hint through
 * Open, and Kel_OnUpdate counts on from there. The hooks are one set shared by all instances.
 */
#include "screens/UISwipe.h"

#include "engine/GameObject.h"
#include "engine/render/Tween.h"
#include "engine/ui/Button.h"
#include "flow/ScenePlayStateManager.h"
#include "framework/MnDebug.h"
#include "screens/UIHooks.h"

namespace {
UISwipe::Hooks& InstalledHooks() {
    static UISwipe::Hooks hooks;
    return hooks;
}
}  // namespace

void UISwipe::SetHooks(Hooks hooks) {
    InstalledHooks() = std::move(hooks);
}

const UISwipe::Hooks& UISwipe::GetHooks() {
    return InstalledHooks();
}

void UISwipe::Kel_OnAwake() {
    goHint = FindPart("Hint");
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        MnDebug::LogError(Tag() + " The start area has no Button.");
        // Without a Button the hint still works, but no press reaches OnPointerDown.
        return;
    }
    button->onPress.push_back([this] { OnPointerDown(); });
}

void UISwipe::Show(const UICustomData&) {
    Open();
}

// The completion is dropped, so a caller must not wait for it.
void UISwipe::Show(UIAction) {
    Open();
}

void UISwipe::Show(const UICustomData&, UIAction) {
    Open();
}

void UISwipe::Open() {
    swipeTimer = 0.0f;
    if (!goHint) return;
    // A hint still growing from the last visit starts over hidden.
    engine::Tween::Stop(goHint);
    goHint->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
}

void UISwipe::Kel_OnUpdate(float deltaTime) {
    swipeTimer += deltaTime;
    if (swipeTimer < kHintDelay) return;
    // Restarting the count asks for the growth once per kHintDelay, not every frame.
    swipeTimer = 0.0f;
    if (goHint) engine::Tween::Scale(goHint, {1.0f, 1.0f, 1.0f}, kHintGrowTime);
}

void UISwipe::OnPointerDown() {
    if (UIHooks::CurrentScenePlayState() == ScenePlayState::ScenePlayStateSuccess) return;
    // The area covers the whole play field, so the state's own touch rule must hold here too.
    if (!UIHooks::CanTouchStartPlay()) return;
    // An installed hook replaces the manager; with neither, the press does nothing.
    if (const auto& set = GetHooks().SetScenePlayState)
        set(ScenePlayState::ScenePlayStatePlay);
    else if (ScenePlayStateManager* flow = ScenePlayStateManager::ExistingInstance())
        flow->SetState(ScenePlayState::ScenePlayStatePlay);
}
