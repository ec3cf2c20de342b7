#pragma once
// Makes "Camera", "SpriteRenderer" and "TextMesh" available to object templates. Call once at
// start-up, before templates are instantiated.
namespace engine {

void RegisterRenderComponents();

}  // namespace engine
