#pragma once
// A text whose words and font follow the language: registered with FontManager, which calls
// ChangeFont() on every one of them when the language changes.
class IFont {
public:
    virtual ~IFont() = default;
    // Adds itself to FontManager's list, once.
    virtual void RegisterComponent() = 0;
    // Takes its text and font for the current language.
    virtual void ChangeFont() = 0;
};
