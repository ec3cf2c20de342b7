/*
 * Looks up the text and the animation once at creation; each SetText then writes the amount and
 * leaves it to the end of the animation to pool the popup.
 */
#include "battle/CoinText.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/render/TextMesh.h"
#include "framework/AnimationCustom.h"
#include "framework/MnDebug.h"

void CoinText::Kel_OnAwake() {
    engine::GameObject* text = gameObject()->Find("cointext");
    if (!text) {
        MnDebug::LogError("[CoinText] Can't find a part. path : cointext, name : " +
                          gameObject()->name());
        // Both pointers stay null after this, so a later SetText writes nothing and pushes the
        // popup at once.
        return;
    }
    _txtCoinText = text->GetComponent<engine::TextMesh>();
    if (!_txtCoinText)
        MnDebug::LogError("[CoinText] Can't find a TextMesh. name : " + gameObject()->name());
    _animation = text->AddComponent<AnimationCustom>();
}

void CoinText::SetText(int text) {
    if (_txtCoinText) _txtCoinText->text = "$" + std::to_string(text);
    if (!_animation) {
        Push();
        return;
    }
    _animation->Play("CoinText", [this] { Push(); });
    if (!_animation->isPlaying) Push();
}
