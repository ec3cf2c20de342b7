#pragma once
// The "$" popup of a picked-up coin, pooled ("coinText"). Its template has the child
// "cointext" with the text and the animation "CoinText"; the popup returns to its pool when
// that animation ends.
#include "framework/MnExtention.h"
#include "framework/MnIPools.h"

namespace engine {
class TextMesh;
}
class AnimationCustom;

class CoinText : public MnExtention, public MnIPools {
public:
    // On "cointext"; added at creation.
    AnimationCustom* _animation = nullptr;
    engine::TextMesh* _txtCoinText = nullptr;

    void Kel_OnAwake() override;
    // Shows "$" and the number, plays "CoinText" and goes back to the pool at its end. A popup
    // whose animation cannot play goes back at once, so the pool is never drained by it.
    void SetText(int text);
};
