#pragma once
// Registers the effect components for object templates: "ParticleSystem", "Animation" and
// "Animator" (their JSON is described in ParticleSystem.h, Animation.h with AnimationClip.h, and
// Animator.h). Call once at start-up, before templates are instantiated.
namespace engine {

void RegisterFxComponents();

}  // namespace engine
