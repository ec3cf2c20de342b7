/*
 * Builds the account picker's screen and turns what the player does there into one answer. Open
 * assembles the widgets, hooks their events to the component and focuses the prefilled field. OK
 * and a submitted field lead to Confirm; the Cancel button and the back key lead to Cancel. An
 * accepted address and a cancellation both end in Finish, which destroys the screen and hands over
 * the answer. m_finished guards these paths and OnDestroy, so the callback runs at most once.
 */
#include "sdk/identity/AccountPicker.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/identity/EmailAddress.h"
#include "sdk/identity/ScreenKit.h"
#include "sdk/identity/TextField.h"

namespace sdk::identity {

namespace sk = screenkit;
using engine::TextAnchor;

AccountPicker* AccountPicker::Open(engine::Scene& scene, const PickerTexts& texts,
                                   const std::string& prefill, Done done) {
    engine::GameObject* root = sk::MakeScreen(scene, kName);
    engine::GameObject* panel =
        sk::AddPanel(root, "Panel", {0, 0}, {920, 760}, sk::kPanel)->gameObject();
    sk::AddLabel(panel, "Title", texts.title, {0, 270}, {820, 100}, 56, sk::kInk,
                 TextAnchor::MiddleCenter);

    engine::GameObject* email =
        sk::AddPanel(panel, "Email", {0, 80}, {820, 130}, sk::kField)->gameObject();
    sk::AddFillLabel(email, "Text", "", 46, sk::kInk, TextAnchor::MiddleLeft, 30);
    email->AddComponent<engine::Button>();
    auto* field = email->AddComponent<TextField>();
    field->placeholder = texts.placeholder;

    engine::Text* error = sk::AddLabel(panel, "Error", texts.invalidEmail, {0, -40}, {820, 70}, 36,
                                       sk::kError, TextAnchor::MiddleCenter);
    error->gameObject()->SetActive(false);

    // Centred at -215 and 215 and 390 wide, the two buttons span -410 to -20 and 20 to 410: a gap
    // of 40, with outer edges in line with the 820-wide field.
    engine::Button* cancel = sk::AddButton(panel, "Cancel", texts.cancel, {-215, -250}, {390, 130},
                                           sk::kSecondary, sk::kInk);
    engine::Button* ok =
        sk::AddButton(panel, "OK", texts.ok, {215, -250}, {390, 130}, sk::kPrimary, sk::kOnPrimary);

    auto* picker = root->AddComponent<AccountPicker>();
    picker->m_done = std::move(done);
    picker->m_field = field;
    picker->m_ok = ok;
    picker->m_cancel = cancel;
    picker->m_error = error;

    // The handlers test a Ref before each call, so an event that comes after the picker is gone
    // does nothing.
    engine::Ref<AccountPicker> self(picker);
    ok->onClick.push_back([self] {
        if (self) self->Confirm();
    });
    cancel->onClick.push_back([self] {
        if (self) self->Cancel();
    });
    field->onSubmit.push_back([self] {
        if (self) self->Confirm();
    });
    field->onValueChanged.push_back([self] {
        if (self && self->m_error) self->m_error->gameObject()->SetActive(false);
    });
    field->SetText(prefill);
    field->Focus();
    engine::Trace::Emit("screen", {{"name", kName}, {"op", "show"}});
    return picker;
}

bool AccountPicker::ShowsError() const {
    return m_error && m_error->gameObject()->activeSelf();
}

void AccountPicker::Confirm() {
    if (m_finished || !m_field) return;
    std::string email = NormalizeEmail(m_field->text());
    if (!IsValidEmail(email)) {
        if (m_error) m_error->gameObject()->SetActive(true);
        return;
    }
    Finish(std::move(email));
}

void AccountPicker::Cancel() {
    Finish(std::nullopt);
}

void AccountPicker::Update(float) {
    if (engine::Input::GetBackKeyDown()) Cancel();
}

void AccountPicker::OnDestroy() {
    if (m_finished) return;
    m_finished = true;
    if (m_done) std::exchange(m_done, nullptr)(std::nullopt);
}

void AccountPicker::Finish(std::optional<std::string> email) {
    if (m_finished) return;
    // Set before Destroy, so OnDestroy returns early and cannot answer with none in place of the
    // chosen address.
    m_finished = true;
    if (m_field) m_field->Blur();
    engine::Trace::Emit("screen", {{"name", kName}, {"op", "hide"}});
    gameObject()->GetScene().Destroy(gameObject());
    // The exchange empties m_done before the callback runs, and what the callback captured is
    // released once it returns.
    if (m_done) std::exchange(m_done, nullptr)(std::move(email));
}

}  // namespace sdk::identity
