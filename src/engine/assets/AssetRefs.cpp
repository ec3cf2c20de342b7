/*
 * Each lookup asks the shared store for its key with a fixed kind and returns the matching field,
 * which stays null when the load fails.
 */
#include "engine/assets/AssetRefs.h"

#include "engine/assets/AssetStore.h"

namespace engine {

std::shared_ptr<Sprite> LoadSpriteNow(const std::string& key) {
    return AssetStore::Instance().LoadNow(key, AssetKind::Image).sprite;
}

std::shared_ptr<Font> LoadFontNow(const std::string& key) {
    return AssetStore::Instance().LoadNow(key, AssetKind::Font).font;
}

std::shared_ptr<AudioClip> LoadSoundNow(const std::string& key) {
    return AssetStore::Instance().LoadNow(key, AssetKind::Sound).sound;
}

}  // namespace engine
