#pragma once
// A particle emitter drawn in the world pass.
//
// Advances in Update with the scaled deltaTime (a time scale of 0 freezes it): live particles
// age, fall by gravity (−9.81 × gravityModifier units/s²) and move; then, while emitting, the
// rate and the bursts add particles at the emitter. Random choices come from the engine's
// seeded generator, so runs repeat. Sizes, speeds and shape radii are world units: in world
// simulation the emitter's scale does not change them; in local simulation the emitter's
// transform carries positions and speeds (sizes stay as they are).
//
// States: Play starts emitting (time 0 of the duration); a looping system emits until Stop, a
// non-looping one until its duration has passed. Stop ends emitting at once and the system
// counts as stopped, but its live particles finish their lives. A system that ends by itself
// counts as stopped once its last particle has died. IsAlive() is true while a system emits or
// has live particles. The "withChildren" forms also cover the other ParticleSystems on the
// object and on its descendants (Play skips those switched off). isStopped() asks whether this
// one and all of those have stopped, so an effect made of several emitters reads as stopped
// only when all of them are. Disabling clears the particles and stops; enabling plays again
// when playOnAwake.
//
// IsAlive(withChildren) here is about particles; whether the component itself still exists is
// Object::IsAlive() (call it qualified) or a Ref.
//
// Template JSON (every key optional; defaults shown):
//   {
//     "type": "ParticleSystem",
//     "duration": 5, "looping": true, "playOnAwake": true, "startDelay": 0,
//     "startLifetime": 5,          // seconds; a number, or [min, max] for a random value
//     "startSpeed": 5,             // units/s; number or [min, max]
//     "startSize": 1,              // units, the width (a sprite keeps its aspect); or [min, max]
//     "startRotation": 0,          // degrees; number or [min, max]
//     "startColor": [1, 1, 1, 1],  // or "#RRGGBB(AA)"
//     "gravityModifier": 0,
//     "simulationSpace": "world",  // "world": particles stay where emitted;
//                                  // "local": they follow the emitter
//     "maxParticles": 1000,
//     "rateOverTime": 10,          // particles per second
//     "bursts": [{"time": 0, "count": 30, "cycles": 1, "interval": 0.01}],
//     "shape": {"type": "cone", "angle": 25, "radius": 0, "rotation": 0},
//         // cone: along the emitter's up (+y) turned by rotation degrees, spread +/- angle,
//         //   from a base 2 x radius wide;
//         // {"type": "circle", "radius": 1, "arc": 360, "rotation": 0}: from inside a disc,
//         //   outwards, directions within arc degrees from +x turned by rotation
//     "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]],
//         // [life 0..1, r, g, b, a] or [life, "#RRGGBBAA"], multiplies the start colour;
//         // default none
//     "sizeOverLifetime": [[0, 1], [1, 0]],  // [life 0..1, factor]; default none
//     "sprite": "Textures/particle",         // asset key; none: flat squares
//     "sortingLayer": 0, "sortingOrder": 0
//   }
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/fx/KeyCurve.h"
#include "engine/render/Renderable.h"

namespace engine {

struct Sprite;

// A constant (min == max) or a uniformly random value in [min, max].
struct MinMax {
    float min = 0.0f;
    float max = 0.0f;
    MinMax() = default;
    MinMax(float value) : min(value), max(value) {}  // NOLINT: a constant reads as a number
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the duration
    int count = 0;
    int cycles = 1;          // repetitions
    float interval = 0.01f;  // seconds between repetitions
};

enum class ParticleShape { Cone, Circle };

struct EmitterShape {
    ParticleShape type = ParticleShape::Cone;
    float angle = 25.0f;    // cone: half spread in degrees
    float radius = 0.0f;    // cone: half width of the base; circle: disc radius
    float arc = 360.0f;     // circle: degrees of directions used
    float rotation = 0.0f;  // degrees added to the emitter's direction
};

enum class SimulationSpace { Local, World };

struct Particle {
    Vector2 position;  // world units; in the emitter's local frame for Local simulation
    Vector2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;
    Color color;
};

class ParticleSystem : public Renderable {
public:
    // Start values of each particle, and the run of the emitter.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    MinMax startLifetime{5.0f};
    MinMax startSpeed{5.0f};
    MinMax startSize{1.0f};
    MinMax startRotation{0.0f};
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    SimulationSpace simulationSpace = SimulationSpace::World;
    int maxParticles = 1000;
    // Emission; both may change while playing.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    EmitterShape shape;
    // Over the particle's life (0..1); empty curves leave colour and size alone.
    KeyCurve colorOverLifetime{4};
    KeyCurve sizeOverLifetime{1};
    // Drawn for each particle; none draws flat squares.
    std::shared_ptr<Sprite> sprite;

    static constexpr float kGravity = -9.81f;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // Adds `count` particles now (up to maxParticles), playing or not.
    void Emit(int count);

    bool isPlaying() const { return !isStopped(); }
    bool isStopped() const;  // this system and every descendant system
    bool isEmitting() const { return m_playing && m_emitting; }
    bool IsAlive(bool withChildren = true) const;
    // Seconds into the duration.
    float time() const { return m_time; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }

    // A descendant's emitter by relative path ("Particle_Circle/Dust"), else the first
    // descendant (depth first) of that name; nullptr with a report when none has one.
    ParticleSystem* GetChildEmitter(std::string_view nameOrPath) const;

    // World position of a particle, whichever the simulation space.
    Vector2 WorldPosition(const Particle& p) const;

    bool Configure(const nlohmann::json& properties, std::string* error);

    void Update(float deltaTime) override;
    void Draw(RenderContext& context) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // This system, then (withChildren) the others on its object and on its descendants.
    std::vector<ParticleSystem*> Family(bool withChildren, bool activeOnly) const;
    bool SelfStopped() const { return !m_playing; }
    bool SelfAlive() const { return m_playing || !m_particles.empty(); }
    void Restart();
    void EmitOver(float from, float to);
    void Spawn();
    float Draw01();
    float DrawRange(const MinMax& range);

    std::vector<Particle> m_particles;
    float m_time = 0.0f;
    float m_delayLeft = 0.0f;
    float m_rateCarry = 0.0f;  // fraction of a particle owed by the rate
    bool m_playing = false;
    bool m_emitting = false;
};

}  // namespace engine
