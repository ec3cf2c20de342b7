#pragma once
// The sign-in stand-in's account picker: a panel over everything with a title, an e-mail field
// (focused, prefilled with the last account), a line for errors, Cancel and OK. OK or Enter
// with a valid address closes it with that address (normalised); with an invalid one it stays
// open and says so. Cancel or the back key closes it with none.
//
// Objects, for scripts and tests: "AccountPicker" (root), "Panel/Title", "Panel/Email" (field,
// with its label "Panel/Email/Text"), "Panel/Error" (inactive until an address is refused),
// "Panel/Cancel", "Panel/OK".
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Scene;
class Text;
}  // namespace engine

namespace sdk::identity {

class TextField;

// The picker's words; a phone's provider shows its own in the device language.
struct PickerTexts {
    std::string title = "Choose an account";
    std::string placeholder = "name@example.com";
    std::string invalidEmail = "Enter a valid e-mail address";
    std::string ok = "OK";
    std::string cancel = "Cancel";
};

class AccountPicker : public engine::Component {
public:
    static constexpr const char* kName = "AccountPicker";
    // The chosen address, or none when the player cancelled.
    using Done = std::function<void(std::optional<std::string> email)>;

    // Builds the screen as a new root object of `scene` and focuses its field.
    static AccountPicker* Open(engine::Scene& scene, const PickerTexts& texts,
                               const std::string& prefill, Done done);

    TextField* field() const { return m_field.Get(); }
    engine::Button* okButton() const { return m_ok.Get(); }
    engine::Button* cancelButton() const { return m_cancel.Get(); }
    bool ShowsError() const;

    // What OK and Cancel do.
    void Confirm();
    void Cancel();

    void Update(float deltaTime) override;
    // A picker destroyed before it finished (scene torn down) counts as cancelled.
    void OnDestroy() override;

private:
    void Finish(std::optional<std::string> email);

    Done m_done;
    engine::Ref<TextField> m_field;
    engine::Ref<engine::Button> m_ok;
    engine::Ref<engine::Button> m_cancel;
    engine::Ref<engine::Text> m_error;
    bool m_finished = false;
};

}  // namespace sdk::identity
