#include "sdk/identity/TextField.h"

#include <SDL.h>

#include <mutex>

#include "engine/GameObject.h"
#include "engine/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/Text.h"

namespace sdk::identity {

namespace {

engine::Ref<TextField> g_focused;

// Counts the bytes that aren't continuation bytes (10xxxxxx): "aé" is 61 C3 A9, three bytes but
// two code points.
std::size_t CountCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

struct TextField::Feed {
    enum class Kind { Text, Backspace, Submit };
    struct Edit {
        Kind kind;
        std::string text;
    };

    // SDL calls watches from whichever thread pushes an event; edits wait here for Update.
    static int SDLCALL Watch(void* userdata, SDL_Event* event) {
        auto* feed = static_cast<Feed*>(userdata);
        if (event->type == SDL_TEXTINPUT) {
            feed->Push({Kind::Text, event->text.text});
        } else if (event->type == SDL_KEYDOWN) {
            const SDL_Keycode key = event->key.keysym.sym;
            if (key == SDLK_BACKSPACE) feed->Push({Kind::Backspace, {}});
            // Holding Enter submits once, while a held Backspace keeps its repeats and goes on
            // deleting.
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && event->key.repeat == 0)
                feed->Push({Kind::Submit, {}});
        }
        return 1;
    }

    void Push(Edit edit) {
        std::lock_guard lock(mutex);
        edits.push_back(std::move(edit));
    }
    std::vector<Edit> Take() {
        std::lock_guard lock(mutex);
        std::vector<Edit> out;
        // The lock ends with Take, so edits are applied without it and a callback that makes SDL
        // push events can enter Push without a deadlock.
        out.swap(edits);
        return out;
    }

    std::mutex mutex;
    std::vector<Edit> edits;
};

TextField::TextField() : m_feed(std::make_unique<Feed>()) {}

TextField::~TextField() {
    // The watch holds a raw pointer to m_feed, so it has to go before the members are destroyed.
    StopFeed();
}

void TextField::SetText(std::string_view text) {
    m_text.clear();
    Append(text);  // the same filtering and cut as typing
    Refresh();
}

void TextField::SetLabel(engine::Text* label) {
    m_label = label;
    Refresh();
}

void TextField::Focus() {
    if (IsFocused()) return;
    // The other field must blur while it still holds g_focused, since Blur does nothing otherwise.
    // Its StopFeed also turns SDL's text input off, which has to come before StartFeed turns it
    // on.
    if (TextField* other = Focused()) other->Blur();
    g_focused = this;
    StartFeed();
    Refresh();
}

void TextField::Blur() {
    if (!IsFocused()) return;
    g_focused.Reset();
    StopFeed();
    Refresh();
}

bool TextField::IsFocused() const {
    return g_focused.Get() == this;
}

TextField* TextField::Focused() {
    return g_focused.Get();
}

void TextField::InsertText(std::string_view utf8) {
    if (Append(utf8)) Changed();
}

bool TextField::Append(std::string_view utf8) {
    std::size_t count = CountCodePoints(m_text);
    bool changed = false;
    for (std::size_t i = 0; i < utf8.size() && count < maxLength;) {
        const engine::Utf8Unit unit = engine::DecodeUtf8At(utf8, i);
        const std::size_t len = unit.length;
        if (!unit.valid) {
            ++i;
            continue;
        }
        if (len > 1 || (unit.code >= 0x20 && unit.code != 0x7F)) {
            m_text.append(utf8.substr(i, len));
            ++count;
            changed = true;
        }
        i += len;
    }
    return changed;
}

void TextField::Backspace() {
    if (m_text.empty()) return;
    // Steps back to the lead byte: in "aé" (61 C3 A9) end goes from 2 to 1, and the erase leaves
    // "a".
    std::size_t end = m_text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80) --end;
    m_text.erase(end);
    Changed();
}

void TextField::Submit() {
    engine::Invoke(onSubmit);
}

void TextField::Awake() {
    if (!m_label)
        if (engine::GameObject* child = gameObject()->Find("Text"))
            m_label = child->GetComponent<engine::Text>();
    if (auto* button = GetComponent<engine::Button>()) {
        engine::Ref<TextField> self(this);
        button->onClick.push_back([self] {
            if (self) self->Focus();
        });
    }
    Refresh();
}

void TextField::OnDisable() {
    Blur();
}

void TextField::OnDestroy() {
    Blur();
}

void TextField::Update(float) {
    if (!m_feeding) return;
    for (Feed::Edit& edit : m_feed->Take()) {
        // An edit may hand the focus away (Enter closing the screen); the rest are dropped.
        if (!IsFocused()) break;
        switch (edit.kind) {
            case Feed::Kind::Text:
                InsertText(edit.text);
                break;
            case Feed::Kind::Backspace:
                Backspace();
                break;
            case Feed::Kind::Submit:
                Submit();
                break;
        }
    }
}

void TextField::Refresh() {
    engine::Text* label = m_label.Get();
    if (!label) return;
    if (m_text.empty() && !IsFocused()) {
        label->text = placeholder;
        label->color = placeholderColor;
    } else {
        // The bar is a caret for the label only; m_text doesn't get it.
        label->text = IsFocused() ? m_text + "|" : m_text;
        label->color = textColor;
    }
}

void TextField::Changed() {
    Refresh();
    engine::Invoke(onValueChanged);
}

void TextField::StartFeed() {
    if (m_feeding) return;
    // Edits left from an earlier focus are thrown away, so they can't turn up in this one.
    m_feed->Take();
    SDL_AddEventWatch(&Feed::Watch, m_feed.get());
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    m_feeding = true;
}

void TextField::StopFeed() {
    if (!m_feeding) return;
    // SDL finds the watch by function and userdata together, so both must match the pair given in
    // StartFeed.
    SDL_DelEventWatch(&Feed::Watch, m_feed.get());
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    m_feeding = false;
}

}  // namespace sdk::identity
