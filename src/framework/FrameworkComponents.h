#pragma once
// Registers the framework's components for object templates: "AnimationCustom" and
// "ButtonPress" (their JSON is described in AnimationCustom.h and ButtonPress.h). Call once at
// start-up, before templates are instantiated; calling again is harmless.
void RegisterFrameworkComponents();
