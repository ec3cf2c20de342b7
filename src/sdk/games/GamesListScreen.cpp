/*
 * Builds a titled, scrollable list under its own root object and reports its closing through a
 * callback. Open assembles the objects, attaches the component to the root and hands it the
 * callback. The close button and the back key both lead to Close, while teardown from outside
 * arrives at OnDestroy; the done flag they share lets only the first of them run the callback.
 */
#include "sdk/games/GamesListScreen.h"

#include <algorithm>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "sdk/identity/ScreenKit.h"

namespace sdk::games {

namespace sk = screenkit;
using engine::TextAnchor;

namespace {

constexpr float kPanelWidth = 960;
constexpr float kPanelHeight = 1500;
constexpr float kListHeight = 1100;
constexpr float kRowHeight = 120;
constexpr float kRowGap = 12;

}  // namespace

GamesListScreen* GamesListScreen::Open(engine::Scene& scene, const std::string& name,
                                       const std::string& title, const std::vector<ListRow>& rows,
                                       const std::string& closeCaption,
                                       std::function<void()> closed) {
    engine::GameObject* root = sk::MakeScreen(scene, name);
    engine::GameObject* panel =
        sk::AddPanel(root, "Panel", {0, 0}, {kPanelWidth, kPanelHeight}, sk::kPanel)->gameObject();
    sk::AddLabel(panel, "Title", title, {0, 640}, {860, 110}, 60, sk::kInk,
                 TextAnchor::MiddleCenter);

    // The list scrolls when its rows are taller than the room between title and button.
    engine::RectTransform* list =
        sk::AddElement(panel, "List", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {880, kListHeight});
    list->gameObject()->AddComponent<engine::Image>()->color = sk::kPanel;
    list->gameObject()->AddComponent<engine::RectMask2D>();
    // A row takes 132 units with its gap, so 8 rows (1056) fit and the content keeps the list's
    // 1100, while 9 rows need 1188 and scroll.
    const float contentHeight =
        std::max(kListHeight, static_cast<float>(rows.size()) * (kRowHeight + kRowGap));
    engine::RectTransform* content =
        sk::AddElement(list->gameObject(), "Content", {0, 1}, {1, 1}, {0, 0}, {0, contentHeight});
    // With the pivot on the top edge, extra height extends downwards and position 0 shows the
    // first row.
    content->SetPivot({0.5f, 1.0f});
    content->SetAnchoredPosition({0, 0});
    auto* scroll = list->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    scroll->SetContent(content);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are placed by their centre, measured down from the content's top: row 0 at -60, row
        // 1 at -192.
        const float y = -(static_cast<float>(i) * (kRowHeight + kRowGap)) - kRowHeight / 2;
        engine::RectTransform* row =
            sk::AddElement(content->gameObject(), "Row" + std::to_string(i), {0, 1}, {1, 1}, {0, y},
                           {0, kRowHeight});
        row->gameObject()->AddComponent<engine::Image>()->color = sk::kField;
        sk::AddFillLabel(row->gameObject(), "Name", rows[i].name, 42, sk::kInk,
                         TextAnchor::MiddleLeft, 30);
        sk::AddFillLabel(row->gameObject(), "Detail", rows[i].detail, 42, sk::kFaint,
                         TextAnchor::MiddleRight, 30);
    }

    engine::Button* close = sk::AddButton(panel, "Close", closeCaption, {0, -640}, {420, 130},
                                          sk::kPrimary, sk::kOnPrimary);
    auto* screen = root->AddComponent<GamesListScreen>();
    screen->m_closed = std::move(closed);
    screen->m_close = close;
    screen->m_rows = rows.size();
    engine::Ref<GamesListScreen> self(screen);
    // The handler holds a Ref and tests it, so a click does nothing once the screen no longer
    // exists.
    close->onClick.push_back([self] {
        if (self) self->Close();
    });
    return screen;
}

void GamesListScreen::Close() {
    if (m_done) return;
    // Set before Destroy, so that OnDestroy finds it and leaves the callback to this method.
    m_done = true;
    gameObject()->GetScene().Destroy(gameObject());
    if (m_closed) std::exchange(m_closed, nullptr)();
}

void GamesListScreen::Update(float) {
    if (engine::Input::GetBackKeyDown()) Close();
}

void GamesListScreen::OnDestroy() {
    if (m_done) return;
    m_done = true;
    // Taking the callback out of the member first leaves m_closed empty while it runs.
    if (m_closed) std::exchange(m_closed, nullptr)();
}

}  // namespace sdk::games
