#pragma once
// The continue offer after a hit on the cannon: spend one extra life, or watch a rewarded video,
// to play on in the same level, or decline and go on to the score board. The video is offered
// for 6 seconds; its gauge runs down and the button leaves with "UI_AskExtraLife_Pass". Exactly
// one outcome happens per showing: continuing (through a life or a rewarded video) resumes the
// balls and coins, sets the scene flow to ScenePlayStateRetry and closes at once; declining
// (its button, the back key, or a video closed before its reward) plays the closing clips and
// then runs the completion the screen was shown with.
//
// Parts (Panel/…): "Button_UseExtraLife" beside "Button_WatchADS", and
// "Button_UseExtraLife_Center" used when no video is offered (each with "Text_Count" and the
// clips "UI_AskExtraLife_press", "UI_AskExtraLife_PassClose", and "UI_AskExtraLife_Close2" /
// "UI_Retry_Close"); "Button_WatchADS" with its "Gauge" (filled Image) and the clips
// "UI_AskExtraLife_press", "UI_AskExtraLife_Close1", "UI_AskExtraLife_PassClose";
// "Button_Retry" with "UI_Retry_Press" and "UI_Retry_Close". The root plays
// "UI_AskExtraLife_Open" and "UI_AskExtraLife_Pass".
#include "screens/UIBase.h"

namespace engine {
class Image;
}

class UIAskExtraLife : public UIBase {
public:
    // Which use button was pressed.
    static constexpr int kUseButtonSide = 1;
    static constexpr int kUseButtonCenter = 2;

    AnimationCustom* _animAskExtraLife = nullptr;
    AnimationCustom* _animUseExtraLife = nullptr;
    AnimationCustom* _animUseExtraLifeCenter = nullptr;
    AnimationCustom* _animRetryPress = nullptr;
    AnimationCustom* _animWatchADS = nullptr;
    engine::Image* _imgWatchADSGauge = nullptr;
    engine::Text* _txtUseExtraLifeCount = nullptr;
    engine::Text* _txtUseExtraLifeCountCenter = nullptr;
    // Run once when the player declines, after the closing clips.
    UIAction OnAfterClosed;
    // The video countdown: _adsMaxTime at opening, down by _speed a second, so 6 seconds.
    float _adsTimeAccumulate = 60.0f;
    float _adsMaxTime = 60.0f;
    float _speed = 10.0f;
    // The countdown has ended.
    bool _isTimeCheck = false;
    // The video's reward came before its close.
    bool isRewarded = false;
    // A video was loaded when the screen opened, so the video button is offered.
    bool isLoadedRewardedVideo = false;
    // A button (or the back key) is being handled; every further one is ignored.
    bool isButtonClicked = false;
    // Seconds since opening; the back key acts from 1 second on.
    float _escActiveTimer = 0.0f;
    // The screen is closing.
    bool _isHide = false;

    void Kel_OnAwake() override;
    // The guard time and the countdown (which stands still once a button is being handled).
    void Kel_OnUpdate(float deltaTime) override;

    // Every form opens the offer; the completion is OnAfterClosed, data is not used. Joins the
    // back-key stack, offers the video button (with the use button beside it) when a video is
    // loaded, else the centred use button alone; a use button only with at least one life.
    void Show(UIAction onAfterClosed) override;
    void Show(const UICustomData& customData) override;
    void Show(const UICustomData& customData, UIAction onAfterClosed) override;
    // The back key: from 1 second after opening, when nothing is being handled, closes as a
    // decline without its time stamp and event. Refused, the screen stays on the back-key stack.
    void Hide() override;

    // Declines: time stamp and "retry" start event, the press clip, the closing clips, then
    // OnAfterClosed.
    void OnButton_Retry();
    // buttonFlag kUseButtonSide or kUseButtonCenter: spends a life and continues.
    void OnButton_UseExtraLife(int buttonFlag);
    // Offline: the common popup with text 138 and nothing else. Otherwise asks for a rewarded
    // video; its close continues with the reward and declines without it.
    void OnButton_WatchAds();
    // Rewarded-video listener.
    void OnAdmobUnitRewarded();
    void OnAdmobUnitClosed();

private:
    engine::GameObject* UseButton() const;
    // The closing clips of a decline, then off and OnAfterClosed.
    void Decline(bool stampAndLog);
    void CloseWithClips();
    // The battle continues: recorded as continued with `startType`, balls and coins resumed,
    // the scene flow in ScenePlayStateRetry, the blur off, the screen off at once.
    void Continue(int startType);
    void LeaveEscStack();

    engine::GameObject* _btnUseExtraLife = nullptr;
    engine::GameObject* _btnUseExtraLifeCenter = nullptr;
    engine::GameObject* _btnWatchADS = nullptr;
    engine::GameObject* _btnRetry = nullptr;
    bool _isWatchingVideo = false;
    // Raised on every show, so that clip ends and a video of an earlier showing change nothing.
    int _showCount = 0;
};
