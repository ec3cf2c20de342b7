#pragma once
// The background screen: every background on a sideways carousel (UISkinScrolling), the owned
// ones in colour, the locked ones grey; the player applies an owned one to the play field and
// the balls, opens the goal card (UISkinInfo) of the centred one, and switches random
// backgrounds per level on or off. The lobby menu opens it.
// Parts, all under "Panel": "Scroll View" (ScrollRect + UISkinScrolling, cards go into
// "Scroll View/Viewport/Content"), "Scroll View/Button_CenterInfo" (the centred card's tap
// area), "Count/Text_Number", "Button_OK" (with "Text", a UIStaticText), "Button_Info",
// "Button_Random" (with "Check"); both buttons carry the press clip "UI_Pause_press". The root
// plays "UI_Cannon_Open" and "UI_Cannon_Close".
//
// The cards are the previews BackGroundManager loads ("Prefabs/UI/UI_Skin/" + uiResourcesName);
// they are fetched at the first opening and stay on the carousel from then on.
#include <string>

#include "engine/Object.h"
#include "screens/UIBase.h"

namespace engine {
class Image;
}
class UISkinScrolling;
class UIStaticText;

class UISkin : public UIBase {
public:
    // The select button's label and colour for an owned and a locked centred background, the
    // info button's colour, and both buttons' colour while the carousel moves.
    static constexpr int kTextSelect = 25;
    static constexpr int kTextLocked = 27;
    static constexpr const char* kOwnedColor = "4672C2";
    static constexpr const char* kLockedColor = "822b46";
    static constexpr const char* kInfoColor = "71839C";
    static constexpr const char* kInactiveColor = "787878";
    // The lobby's camera height the screen goes back to.
    static constexpr float kLobbyCameraY = -0.8f;

    UISkinScrolling* m_scrolling = nullptr;
    engine::Text* txtNumber = nullptr;
    engine::Button* btnOK = nullptr;
    UIStaticText* okText = nullptr;
    engine::Image* imgOk = nullptr;
    engine::Button* btnInfo = nullptr;
    engine::Image* imgInfo = nullptr;
    engine::Button* btnCenterInfo = nullptr;
    engine::GameObject* imgCheck = nullptr;
    AnimationCustom* animSkin = nullptr;
    AnimationCustom* animOk = nullptr;
    AnimationCustom* animInfo = nullptr;

    // Background index of the centred card.
    int currentFocusingSkinIndex = 1;
    // The player has pressed select; the screen is on its way out.
    bool isSelected = false;
    // Completions of the play-field and ball-art changes of a selection (two are awaited).
    int loadCompletedCount = 0;

    // Finds the parts and lends the carousel's cards to the goal card.
    void Kel_OnAwake() override;
    void Kel_OnDestroy() override;

    using UIBase::Show;
    // Any data is ignored. Shows the loading overlay until the carousel is built (the first
    // opening loads every card), then joins the back-key stack, moves the camera to the shop
    // view and opens centred on the selected background.
    void Show(const UICustomData& customData) override;
    void Show(UIAction OnFunction) override;
    void Show(const UICustomData& customData, UIAction OnFunction) override;
    // Closing clip, then the camera back to the lobby and off.
    void Hide() override;

    // Once per opening. An owned background other than the selected one becomes the play field
    // and the balls' look once both have loaded, is marked seen and saved; otherwise the
    // selected one stays. Either way the screen closes.
    void OnButton_Select();
    // Opens the goal card of the centred background.
    void OnButton_Info();
    // Toggles a random background per level (preference "bru": 0 on, 1 off).
    void OnButton_RandomUse();
    void SetSkinIndex(int i);
    // Usable buttons coloured for the centred background, or grey unusable ones while the
    // carousel moves; ignored once the player has chosen.
    void ButtonActive(bool active);
    // The centred card's tap area; kept unusable while the goal card is open.
    void SetCenterInfoUsable(bool usable);

    // Background rows the player owns.
    static int OwnedCount();
    static bool IsOwned(int backgroundIndex);

private:
    void Open();
    void Build();
    void Present();
    // Normal or Gray by ownership; the new mark on owned backgrounds never selected.
    void RefreshCards();
    void OnChangeCompleted(int backgroundIndex);
    void PressAndClose();
    void FinishHide(int shown);

    bool _isHiding = false;
    bool _isInfoOpened = false;
    // Counts openings: a load or a clip that ends after a newer opening is ignored.
    int _showCount = 0;
};
