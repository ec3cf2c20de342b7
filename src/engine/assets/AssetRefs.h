#pragma once
// Synchronous lookups of assets named inside object templates ("sprite": "Textures/ball_s_1").
// They answer from the asset store's cache, loading on the main thread when the asset is not
// cached yet; nullptr (with a diagnostic) when the key is unknown or the file is bad.
#include <memory>
#include <string>

namespace engine {

struct Sprite;
class Font;
class AudioClip;

std::shared_ptr<Sprite> LoadSpriteNow(const std::string& key);
std::shared_ptr<Font> LoadFontNow(const std::string& key);
std::shared_ptr<AudioClip> LoadSoundNow(const std::string& key);

}  // namespace engine
