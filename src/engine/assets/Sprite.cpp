/*
 * Makes a sprite that covers a whole texture.
 */
#include "engine/assets/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::WholeTexture(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    // Measured before the move below empties texture; a null texture gives a 0 by 0 rect.
    s->rect = Rect{0, 0, static_cast<float>(texture ? texture->width() : 0),
                   static_cast<float>(texture ? texture->height() : 0)};
    s->texture = std::move(texture);
    s->name = std::move(name);
    return s;
}

}  // namespace engine
