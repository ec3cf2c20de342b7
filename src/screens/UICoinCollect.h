#pragma once
// The offline-earnings popup: pays the coins earned while the game was closed, or twice as
// many after a rewarded video. The event-popup chain opens it with a completion that continues
// the chain; the completion runs once, after a button has paid. The back key before any button
// closes it without paying and without the completion (the chain ends there).
// Parts: "Panel" (where the paid coins burst from), "Panel/Amount/Text_Gold" (Text),
// "Panel/Button_Collect", "Panel/Button_Double" and its stand-in "Panel/Button_DoubleDisable"
// shown while no video is loaded (Buttons with the press clip "UI_Pause_press"; Button_Double
// also "UI_Upgrade_Button_Press"); the root plays "UI_Popup_top_Open" and "UI_Popup_top_close".
#include <cstdint>

#include "screens/UIBase.h"

class UICoinCollect : public UIBase {
public:
    engine::GameObject* panel = nullptr;
    engine::Text* txtGold = nullptr;
    engine::Button* btnCollect = nullptr;
    engine::Button* btnDouble = nullptr;
    engine::Button* btnDoubleDisable = nullptr;
    AnimationCustom* animCoinCollect = nullptr;
    AnimationCustom* animCollect = nullptr;
    AnimationCustom* animDouble = nullptr;
    AnimationCustom* animDoubleDisable = nullptr;

    // The chain's completion, run once when the coins have been paid.
    UIAction OnClosedCompleted;
    // 0 until a button acted, 1 after a collect button, 2 after a rewarded video.
    int _btnIndex = 0;
    // The collect button that was pressed: 1 the collect button, 2 the disabled double button.
    int _btnNumberCollectOrDouble = 1;
    // The video's reward came before its close.
    bool isRewarded = false;

    void Kel_OnAwake() override;

    // Joins the back-key stack, plays the opening clip, keeps the completion and shows the
    // offline coins; the double button when a video is loaded, else its disabled twin.
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    void Show(UIAction OnFunction) override { Show(UICustomData{}, std::move(OnFunction)); }
    void Show(const UICustomData& customData) override { Show(customData, UIAction{}); }
    // After a collect button: its press clip, the coins paid, the completion, the closing clip,
    // then the save. Before any button (the back key): the closing clip and the save only.
    // Ignored while a video is on or the popup is already closing.
    void Hide() override;

    // buttonNumber 1 from the collect button, 2 from the disabled double button.
    void OnButton_Collect(int buttonNumber);
    // Asks for a rewarded video; its close pays twice the coins, or once without the reward.
    void OnButton_Double();
    // The analytics sent just before the video shows.
    void SendLogEvent();
    // Rewarded-video listener.
    void OnAdmobUnitRewarded();
    void OnAdmobUnitClosed();

    // The coins on offer, as shown.
    std::int64_t OfflineGold() const { return _offlineGold; }

private:
    void Collect(AnimationCustom* pressed);
    // Adds the coins through the account (which keeps the cap), counts the coin bar up and
    // reselects the upgrade screen's saved tab when that screen is on.
    void Pay(std::int64_t coins);
    void RunCompletion();
    // The last steps of every close: the coin burst when paid, the save, and off.
    void Finish(bool paid);
    void BurstCoins();

    std::int64_t _offlineGold = 0;
    bool _isClosing = false;
    bool _isWatchingVideo = false;
    // Raised on every show, so that clip ends and a video of an earlier showing change nothing.
    int _showCount = 0;
};
