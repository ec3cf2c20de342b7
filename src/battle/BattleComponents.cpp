/*
 * Registers a factory under a type name for each pooled battle component, so that
 * ComponentRegistry can add it to an object by name.
 */
#include "battle/BattleComponents.h"

#include <string>

#include "battle/Ball.h"
#include "battle/BallShadow.h"
#include "battle/Bullet.h"
#include "battle/Coin.h"
#include "battle/CoinText.h"
#include "battle/GuidedMissile.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"

namespace {

template <class T>
void RegisterType(const char* type) {
    // The JSON and the error string go unused: a component starts with its own defaults, whatever
    // the template says.
    engine::ComponentRegistry::Register(
        type,
        [](engine::GameObject& owner, const nlohmann::json&, std::string*) -> engine::Component* {
            return owner.AddComponent<T>();
        });
}

}  // namespace

void RegisterBattleComponents() {
    RegisterType<Bullet>("Bullet");
    RegisterType<GuidedMissile>("GuidedMissile");
    RegisterType<Ball>("Ball");
    RegisterType<BallShadow>("BallShadow");
    RegisterType<Coin>("Coin");
    RegisterType<CoinText>("CoinText");
}
