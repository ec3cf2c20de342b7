#pragma once
// The games service stand-in's own list screen (achievements, leaderboards): a title, one row
// per entry (a name on the left, its state or score on the right) in a scroll view, and a close
// button; the back key closes it too. Objects: <name> (root), "Panel/Title",
// "Panel/List/Content/Row<i>" with "Name" and "Detail", "Panel/Close".
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Scene;
}  // namespace engine

namespace sdk::games {

struct ListRow {
    std::string name;
    std::string detail;
};

class GamesListScreen : public engine::Component {
public:
    // Builds the screen as a new root object of `scene`; `closed` runs once when it closes.
    static GamesListScreen* Open(engine::Scene& scene, const std::string& name,
                                 const std::string& title, const std::vector<ListRow>& rows,
                                 const std::string& closeCaption, std::function<void()> closed);

    engine::Button* closeButton() const { return m_close.Get(); }
    std::size_t rowCount() const { return m_rows; }
    // What the close button and the back key do.
    void Close();

    void Update(float deltaTime) override;
    // Torn down without Close (scene cleared) still counts as closed.
    void OnDestroy() override;

private:
    std::function<void()> m_closed;
    engine::Ref<engine::Button> m_close;
    std::size_t m_rows = 0;
    bool m_done = false;
};

}  // namespace sdk::games
