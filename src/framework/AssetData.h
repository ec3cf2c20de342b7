#pragma once
// A loaded asset of any kind, as the asset store answered it.
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

class AssetData {
public:
    // Text assets (the JSON tables) are the whole file as one string. An image is kept as its
    // sprite, which holds the texture.
    using Asset =
        std::variant<std::monostate, std::shared_ptr<const std::string>,
                     std::shared_ptr<const engine::ObjectTemplate>, std::shared_ptr<engine::Sprite>,
                     std::shared_ptr<engine::AudioClip>, std::shared_ptr<engine::Font>>;

    Asset asset;

    AssetData() = default;
    explicit AssetData(Asset value) : asset(std::move(value)) {}
    // The asset a successful answer carries; empty for a failed one.
    static AssetData FromResult(const engine::AssetResult& result);

    // The asset as T, or null when it is of another kind. T is one of engine::ObjectTemplate,
    // engine::Sprite, engine::Texture (an image's texture), engine::AudioClip, engine::Font
    // and std::string (a text asset).
    template <class T>
    auto GetAsset() const {
        using U = std::remove_const_t<T>;
        if constexpr (std::is_same_v<U, engine::Texture>) {
            auto sprite = Get<std::shared_ptr<engine::Sprite>>();
            return sprite ? sprite->texture : std::shared_ptr<engine::Texture>();
        } else if constexpr (std::is_same_v<U, std::string> ||
                             std::is_same_v<U, engine::ObjectTemplate>) {
            return Get<std::shared_ptr<const U>>();
        } else {
            static_assert(std::is_same_v<U, engine::Sprite> ||
                              std::is_same_v<U, engine::AudioClip> ||
                              std::is_same_v<U, engine::Font>,
                          "not an asset kind");
            return Get<std::shared_ptr<U>>();
        }
    }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(asset); }

private:
    template <class P>
    P Get() const {
        const P* held = std::get_if<P>(&asset);
        return held ? *held : P();
    }
};

inline AssetData AssetData::FromResult(const engine::AssetResult& result) {
    if (!result.ok) return AssetData();
    if (result.objectTemplate) return AssetData(result.objectTemplate);
    if (result.sprite) return AssetData(result.sprite);
    if (result.texture) return AssetData(engine::Sprite::WholeTexture(result.texture, result.key));
    if (result.sound) return AssetData(result.sound);
    if (result.font) return AssetData(result.font);
    if (result.text) return AssetData(result.text);
    return AssetData();
}
