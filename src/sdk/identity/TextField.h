#pragma once
// A one-line text input for the stand-ins' screens. It shows its text (or a placeholder while
// empty and unfocused) in a label, takes typing only while it has the keyboard focus, and
// reports Enter as a submit.
//
// Focus: one field at a time; a click on the field's own Button (if its object has one) focuses
// it, as does Focus(). While focused, SDL's text input is on (a phone shows its keyboard) and an
// SDL event watch collects SDL_TEXTINPUT text, Backspace and Enter/keypad Enter from whatever
// pumps SDL's events; the field applies them in its next Update. The same edits can be made
// directly with InsertText, Backspace and Submit. Escape is left to the back key.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Text;
}

namespace sdk::identity {

class TextField : public engine::Component {
public:
    TextField();
    ~TextField() override;

    // At most this many characters (code points); longer input is cut.
    std::size_t maxLength = 254;
    std::string placeholder;
    engine::Color textColor{0.13f, 0.14f, 0.18f, 1.0f};
    engine::Color placeholderColor{0.55f, 0.57f, 0.62f, 1.0f};
    // Run after every edit that changed the text, and on Enter.
    std::vector<std::function<void()>> onValueChanged;
    std::vector<std::function<void()>> onSubmit;

    const std::string& text() const { return m_text; }
    // Replaces the text (cut to maxLength); no onValueChanged.
    void SetText(std::string_view text);
    // The label that shows the text; by default the Text of the child named "Text".
    void SetLabel(engine::Text* label);

    void Focus();
    void Blur();
    bool IsFocused() const;
    static TextField* Focused();

    // Typed text: control characters and broken UTF-8 are dropped, the rest is appended.
    void InsertText(std::string_view utf8);
    // Removes the last character.
    void Backspace();
    // What Enter does: runs onSubmit.
    void Submit();

    void Awake() override;
    void OnDisable() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

    struct Feed;  // edits collected from SDL's events, applied on the main thread

private:
    // Appends the acceptable part of `utf8`; true when something was added.
    bool Append(std::string_view utf8);
    void Refresh();
    void Changed();
    void StartFeed();
    void StopFeed();

    std::string m_text;
    engine::Ref<engine::Text> m_label;
    std::unique_ptr<Feed> m_feed;
    bool m_feeding = false;
};

}  // namespace sdk::identity
