#pragma once
// Makes the interface components available to object templates: "Canvas", "RectTransform",
// "Image", "Text", "Button", "ScrollRect", "RectMask2D". Call once at start-up, before
// templates are instantiated.
namespace engine {

void RegisterUIComponents();

}  // namespace engine
