// Object templates: any text either builds or is refused, a template with bad components
// builds without them, and the copy lives and dies through whole frames.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/BuiltinComponents.h"
#include "engine/Engine.h"
#include "engine/assets/ObjectTemplate.h"
#include "flow/presentation/Effect.h"
#include "framework/FrameworkComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine* engineInstance = [] {
        fuzz::SilenceDiagnostics();
        auto* e = new engine::Engine(engine::EngineOptions{.seed = 1});
        engine::RegisterBuiltinComponents();
        RegisterFrameworkComponents();
        Effect::RegisterTemplateType();
        return e;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto made = engine::ObjectTemplate::Parse(text, "Prefabs/Fuzz", &error);
    if (!made) return 0;
    engine::GameObject* object = made->Instantiate(engineInstance->GetScene());
    // Effects play as their pool plays them, reaching the parts their Awake found.
    for (Effect* effect : object->GetComponentsInChildren<Effect>(true)) effect->SetActive(true);
    engineInstance->RunFrames(2);
    engineInstance->GetScene().Destroy(object);
    engineInstance->RunFrames(1);
    return 0;
}
