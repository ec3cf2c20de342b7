#pragma once
// The coin-and-life bar in the top corner: the coin balance and the number of extra lives,
// each in a group that comes in and goes out with its own clips. It stays open over the lobby
// and the play field; whoever changes the coins or the lives asks it to refresh, and a coin
// change is counted from the old balance to the new one over a fifth of a second.
// The template holds "Coin" (clips "UI_ComeCoin", "UI_HideCoin") with "Coin/Text" and the icon
// "Coin/Icon" (clip "UI_Coin"), "ExtraLife" (clips "UI_ComeExtraLife", "UI_HideExtraLife")
// with "ExtraLife/Text". Its edges keep to the device's safe area.
//
// At creation it installs itself in the top bar's hooks (RefreshCoinObject,
// RefreshExtraLifeObject, ResetCoinLife), which then act on the manager's CoinLife screen.
#include <cstdint>

#include "engine/Routine.h"
#include "screens/UIBase.h"

class UICoinLife : public UIBase {
public:
    // The coin number runs from the old to the new balance in 1 / kCountSpeed seconds.
    static constexpr float kCountSpeed = 5.0f;

    AnimationCustom* _animCoin = nullptr;
    engine::Text* _txtCoin = nullptr;
    AnimationCustom* _animExtraLife = nullptr;
    engine::Text* _txtExtraLife = nullptr;
    // Where picked-up coins fly to; it pulses with "UI_Coin" when one arrives.
    engine::GameObject* _coinIcon = nullptr;

    void Kel_OnAwake() override;
    void Kel_OnStart() override;

    // Every form: the coin icon back at its own size. Data and completions are not used.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Off at once; the groups' clips are what animates.
    void Hide() override;

    // Counts the coins and rewrites the lives.
    void Reset();
    // Counts the coin number from the balance before the last change to the balance. A
    // request during a count starts the blend again from there.
    void RefreshForCoin();
    // Writes the balance at once, with no count (another profile's balance has no "before").
    void RefreshForCoinWithLinkedAccount();
    // Writes the number of extra lives.
    void RefreshForExtraLife();
    // The icon's pulse, unless it is pulsing already.
    void PlayCoinAnimation();
    // true: a hidden (or going) coin group comes in with "UI_ComeCoin"; false: a shown one goes
    // out with "UI_HideCoin" and is switched off at its end.
    void RefreshCoinObject(bool active);
    // As RefreshCoinObject for the life group, which comes in only while the player has lives.
    void RefreshExtraLifeObject(bool active);

    // While the top bar's level row shares the top edge (failing, continuing), both groups sit
    // this far lower, under the level row and the score, which they would otherwise cover.
    static constexpr float kBelowLevelRow = 300.0f;
    void SetBelowLevelRow(bool below);

    // A count is running.
    bool IsCounting() const { return _isCounting; }

private:
    // Where a group's clips stand.
    struct Group {
        // The going-out clip is playing; the group is switched off at its end.
        bool hiding = false;
        // Raised on every come and go, so the end of a superseded go changes nothing.
        int serial = 0;
    };
    static void Come(AnimationCustom* anim, Group& group, const char* clip);
    static void Go(AnimationCustom* anim, Group& group, const char* clip);
    // Frame by frame until the blend parameter reaches 1; one runs at a time.
    engine::Routine Count();
    void SetCoinText(std::int64_t coins);
    static void InstallTopHooks();

    Group _coin;
    Group _extraLife;
    float _countTime = 0.0f;
    bool _isCounting = false;
    bool _safeAreaFitted = false;
    bool _belowLevelRow = false;
};
