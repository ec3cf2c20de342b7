#pragma once
// Registers every engine component that object templates can name. Call once at start-up,
// before the first template is instantiated; calling again is harmless.
namespace engine {
void RegisterBuiltinComponents();
}
