/*
 * Fills the engine's ComponentRegistry with one factory per screen class, keyed by the type name
 * that object templates use. RegisterScreenComponents is the only entry point; it sends the plain
 * screens through the RegisterScreen template, whose factories just add the component to the
 * owner. UIUpgradeTapAnimation and UIStaticText get factories of their own because they also read
 * the template's properties and can fail, and UISkinScrolling registers itself. Nothing is built
 * here: the factories run later, when the registry calls them.
 */
#include "screens/ScreenComponents.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "screens/UIAccount.h"
#include "screens/UIAskExtraLife.h"
#include "screens/UIBlur.h"
#include "screens/UICannon.h"
#include "screens/UIClose.h"
#include "screens/UICoinCollect.h"
#include "screens/UICoinLife.h"
#include "screens/UICommon.h"
#include "screens/UIGDPR.h"
#include "screens/UILevelClear.h"
#include "screens/UILoading.h"
#include "screens/UIMenu.h"
#include "screens/UIOption.h"
#include "screens/UIOptionLanguage.h"
#include "screens/UIPause.h"
#include "screens/UIPauseButton.h"
#include "screens/UIReview.h"
#include "screens/UIReward.h"
#include "screens/UIScoreBoard.h"
#include "screens/UISkin.h"
#include "screens/UISkinInfo.h"
#include "screens/UISkinScrolling.h"
#include "screens/UISpeedLevel.h"
#include "screens/UIStaticText.h"
#include "screens/UISwipe.h"
#include "screens/UITitle.h"
#include "screens/UITop.h"
#include "screens/UITutorial.h"
#include "screens/UIUpdate.h"
#include "screens/UIUpgrade.h"
#include "screens/UIUpgradeTapAnimation.h"

namespace {

// The class is fixed at compile time through T, so the lambda needs no captures and outlives this
// call without holding anything. The type string is the key, independent of the class name: a typo
// in it compiles and only shows up when a template is loaded.
template <class T>
void RegisterScreen(const std::string& type) {
    engine::ComponentRegistry::Register(
        type, [](engine::GameObject& owner, const nlohmann::json&, std::string*) {
            // Properties and error are ignored, so whatever a template sets on such a screen has
            // no effect through this factory.
            return static_cast<engine::Component*>(owner.AddComponent<T>());
        });
}

}  // namespace

void RegisterScreenComponents() {
    RegisterScreen<UIBlur>("UIBlur");
    RegisterScreen<UILoading>("UILoading");
    RegisterScreen<UICommon>("UICommon");
    RegisterScreen<UIClose>("UIClose");
    RegisterScreen<UIUpgrade>("UIUpgrade");
    RegisterScreen<UISpeedLevel>("UISpeedLevel");
    RegisterScreen<UITitle>("UITitle");
    RegisterScreen<UIMenu>("UIMenu");
    RegisterScreen<UITop>("UITop");
    RegisterScreen<UIPauseButton>("UIPauseButton");
    RegisterScreen<UIPause>("UIPause");
    RegisterScreen<UISwipe>("UISwipe");
    RegisterScreen<UITutorial>("UITutorial");
    RegisterScreen<UICoinLife>("UICoinLife");
    RegisterScreen<UIGDPR>("UIGDPR");
    RegisterScreen<UIReview>("UIReview");
    RegisterScreen<UIUpdate>("UIUpdate");
    RegisterScreen<UISkinInfo>("UISkinInfo");
    RegisterScreen<UICoinCollect>("UICoinCollect");
    RegisterScreen<UIReward>("UIReward");
    RegisterScreen<UIAskExtraLife>("UIAskExtraLife");
    RegisterScreen<UIScoreBoard>("UIScoreBoard");
    RegisterScreen<UILevelClear>("UILevelClear");
    RegisterScreen<UICannon>("UICannon");
    RegisterScreen<UIOption>("UIOption");
    RegisterScreen<UIOptionLanguage>("UIOptionLanguage");
    RegisterScreen<UIAccount>("UIAccount");
    RegisterScreen<UISkin>("UISkin");
    // Does its own registration, so it has to be called here rather than listed through
    // RegisterScreen.
    UISkinScrolling::RegisterTemplateType();
    // The component is added before its properties are checked. If Configure refuses them, the
    // factory returns null to report the failure, with error passed along for the reason, but the
    // component is not removed from the owner here.
    engine::ComponentRegistry::Register(
        "UIUpgradeTapAnimation",
        [](engine::GameObject& owner, const nlohmann::json& properties,
           std::string* error) -> engine::Component* {
            auto* tap = owner.AddComponent<UIUpgradeTapAnimation>();
            return tap->Configure(properties, error) ? tap : nullptr;
        });
    // Same contract as the tap animation: null means that Configure refused the properties.
    engine::ComponentRegistry::Register(
        "UIStaticText",
        [](engine::GameObject& owner, const nlohmann::json& properties,
           std::string* error) -> engine::Component* {
            auto* label = owner.AddComponent<UIStaticText>();
            return label->Configure(properties, error) ? label : nullptr;
        });
}
