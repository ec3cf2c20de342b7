/*
 * Simulates and draws 2D particles for one emitter, and fills the emitter's settings from JSON.
 * Configure writes the public fields. Restart resets the run, and each Update then ages and moves
 * the live particles before handing the elapsed stretch of the duration to EmitOver, which turns
 * rate and bursts into a count that Emit passes to Spawn one particle at a time. Draw only reads
 * the particle list, applying the lifetime curves afresh each time. The calls that cover several
 * emitters gather them through Family, and random values come from the engine's shared generator,
 * so the order of draws is part of the behaviour.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/assets/AssetRefs.h"
#include "engine/assets/Sprite.h"
#include "engine/fx/FxJson.h"
#include "engine/render/PropertyReader.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// Bounds the wrap-around work of a looping system handed a frame far longer than its duration.
constexpr int kMaxCyclesPerUpdate = 64;
// Bounds what one system emits in one step: a template with an absurd rate, burst or cycle
// count costs at most this much work, never the process.
constexpr int kMaxParticles = 10000;

// Unit vector for an angle measured from +x towards +y: 0 gives (1, 0) and 90 gives (0, 1).
Vector2 Direction(float degrees) {
    return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
}

// Depth first, and the root itself is not tested. A child that has the name but no ParticleSystem
// does not end the search; its own descendants are still looked at.
ParticleSystem* FindByName(const GameObject& root, std::string_view name) {
    for (GameObject* child : root.children()) {
        if (child->name() == name)
            if (auto* ps = child->GetComponent<ParticleSystem>()) return ps;
        if (auto* ps = FindByName(*child, name)) return ps;
    }
    return nullptr;
}

}  // namespace

// Every call advances a generator shared with the rest of the engine, so adding, removing or
// reordering draws changes whatever is drawn after them in a repeated run.
float ParticleSystem::Draw01() {
    return random::Unit(Engine::Current().Rng());
}

float ParticleSystem::DrawRange(const MinMax& range) {
    // Constants draw nothing, so a plain effect leaves the game's random sequence alone.
    if (range.min == range.max) return range.min;
    // A range of 2 to 6 with a draw of 0.25 gives 3.
    return range.min + (range.max - range.min) * Draw01();
}

// This system comes first, so callers treat it and its relatives alike. The const_cast lets const
// queries and the calls that change state share one list. The pointers are plain and gathered anew
// for each call; they are not meant to be kept.
std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren, bool activeOnly) const {
    std::vector<ParticleSystem*> out{const_cast<ParticleSystem*>(this)};
    if (!withChildren || !gameObject()) return out;
    for (auto* ps : gameObject()->GetComponents<ParticleSystem>())
        if (ps != this) out.push_back(ps);
    for (GameObject* child : gameObject()->children())
        for (ParticleSystem* ps : child->GetComponentsInChildren<ParticleSystem>(!activeOnly))
            out.push_back(ps);
    return out;
}

// Resets the clock, the delay and the owed fraction but leaves live particles in place, so a
// replay overlaps what is left of the previous run. A negative startDelay counts as none.
void ParticleSystem::Restart() {
    m_playing = true;
    m_emitting = true;
    m_time = 0.0f;
    m_delayLeft = std::max(0.0f, startDelay);
    m_rateCarry = 0.0f;
}

// A system that is still emitting is not rewound. One that has finished emitting but still has
// live particles is started again.
void ParticleSystem::Play(bool withChildren) {
    // Children switched off are left alone: they could not run, and would hold the effect
    // from ever reading as stopped.
    for (ParticleSystem* ps : Family(withChildren, true))
        if (!ps->isEmitting()) ps->Restart();
}

// Takes in inactive descendants too, unlike Play. Particles and the clock are left as they are;
// only Restart rewinds the clock.
void ParticleSystem::Stop(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren, false)) {
        ps->m_playing = false;
        ps->m_emitting = false;
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren, false)) ps->m_particles.clear();
}

bool ParticleSystem::isStopped() const {
    for (ParticleSystem* ps : Family(true, false))
        if (!ps->SelfStopped()) return false;
    return true;
}

// Differs from isStopped after a Stop: the system already reads as stopped, yet this stays true
// until the last particle is gone.
bool ParticleSystem::IsAlive(bool withChildren) const {
    for (ParticleSystem* ps : Family(withChildren, false))
        if (ps->SelfAlive()) return true;
    return false;
}

// The limit is tested before each particle, so a huge count ends as soon as the list is full, and
// a zero or negative count adds nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < maxParticles; ++i) Spawn();
}

ParticleSystem* ParticleSystem::GetChildEmitter(std::string_view nameOrPath) const {
    GameObject* self = gameObject();
    if (!self) return nullptr;
    // A path match without a ParticleSystem is not final; the search by name below still runs.
    if (GameObject* at = self->Find(nameOrPath))
        if (auto* ps = at->GetComponent<ParticleSystem>()) return ps;
    if (auto* ps = FindByName(*self, nameOrPath)) return ps;
    Log::Warning("[ParticleSystem] no child emitter '" + std::string(nameOrPath) + "' under '" +
                 self->name() + "'");
    return nullptr;
}

Vector2 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::World) return p.position;
    return transform().LocalToWorld().Apply(p.position);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Restart();
}

// Both calls are needed, since Stop alone leaves the live particles in the list.
void ParticleSystem::OnDisable() {
    Stop(false);
    Clear(false);
}

// Builds one particle in the space it will be simulated in. The random draws happen in a fixed
// order: shape first, then speed, lifetime, size and rotation.
void ParticleSystem::Spawn() {
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    const bool world = simulationSpace == SimulationSpace::World;
    // In local simulation the emitter's rotation is left out here because Draw applies the whole
    // transform; adding it would turn the particles twice.
    const float base = shape.rotation + (world ? transform().rotation() : 0.0f);
    Vector2 dir, offset;
    if (shape.type == ParticleShape::Cone) {
        // Maps the draw from 0..1 to -1..1, so with an angle of 25 a draw of 0.75 tilts the
        // particle by +12.5 degrees. A zero angle draws nothing.
        float spread = shape.angle != 0.0f ? (Draw01() * 2.0f - 1.0f) * shape.angle : 0.0f;
        dir = Direction(90.0f + base + spread);  // 90°: the emitter's up
        float across = shape.radius > 0.0f ? (Draw01() * 2.0f - 1.0f) * shape.radius : 0.0f;
        offset = Direction(base) * across;  // along the base, square to the axis
    } else {
        dir = Direction(base + (shape.arc != 0.0f ? Draw01() * shape.arc : 0.0f));
        // sqrt: uniform over the disc's area rather than crowded at its centre.
        float r = shape.radius > 0.0f ? shape.radius * std::sqrt(Draw01()) : 0.0f;
        // The offset uses the same direction as the velocity, so particles move straight away from
        // the centre. With a radius of 2, a draw of 0.25 places one at distance 1, as half the
        // radius encloses a quarter of the area.
        offset = dir * r;
    }
    Particle p;
    p.position = world ? Vector2(transform().position()) + offset : offset;
    p.velocity = dir * DrawRange(startSpeed);
    p.lifetime = DrawRange(startLifetime);
    p.size = DrawRange(startSize);
    p.rotation = DrawRange(startRotation);
    p.color = startColor;
    m_particles.push_back(p);
}

// Emits for the half-open window [from, to) of the duration. Since neighbouring windows share only
// an end that the earlier one leaves out, a burst on the boundary fires once.
void ParticleSystem::EmitOver(float from, float to) {
    m_rateCarry += std::max(0.0f, rateOverTime) * (to - from);
    // Not a number (an infinite rate over no time) emits nothing; more than fits is dropped.
    if (!(m_rateCarry >= 0.0f)) m_rateCarry = 0.0f;
    m_rateCarry = std::min(m_rateCarry, static_cast<float>(kMaxParticles));
    // Only whole particles are emitted and the fraction is kept. At a rate of 10 and steps of 0.25
    // s, the first step owes 2.5 and emits 2; the next owes 3.0 and emits 3.
    int count = static_cast<int>(std::floor(m_rateCarry));
    m_rateCarry -= static_cast<float>(count);
    for (const ParticleBurst& b : bursts)
        for (int k = 0; k < std::clamp(b.cycles, 1, kMaxParticles) && count < kMaxParticles; ++k) {
            // A burst at 1 with an interval of 0.5 and 3 cycles fires at 1, 1.5 and 2. With an
            // interval of 0 all its cycles fall at the same time and add up.
            float at = b.time + static_cast<float>(k) * b.interval;
            if (b.interval > 0.0f && at >= to) break;  // later cycles fall later still
            if (at >= from && at < to) count += std::clamp(b.count, 0, kMaxParticles - count);
        }
    Emit(count);
}

// Existing particles are handled before new ones are emitted, so a particle spawned in this call
// keeps age 0 and its starting position until the next one.
void ParticleSystem::Update(float dt) {
    if (dt <= 0.0f) return;

    // Live particles: age, drop the expired, fall and move.
    Vector2 gravity{0.0f, kGravity * gravityModifier};
    // Local velocities are later carried through the emitter's transform, so gravity is taken
    // through the inverse first to point down in the world. For an unscaled emitter turned by 90
    // degrees, (0, -9.81) becomes (-9.81, 0).
    if (simulationSpace == SimulationSpace::Local)
        gravity = transform().LocalToWorld().Inverse().ApplyVector(gravity);
    for (Particle& p : m_particles) p.age += dt;
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    for (Particle& p : m_particles) {
        // Velocity changes before position, so the move already includes this step's gravity.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }

    // Emission over this frame's share of the duration, after any start delay.
    if (isEmitting()) {
        float step = dt;
        // The delay uses up only its own part of the frame: with 0.3 s left and a step of 0.5 s,
        // emission still covers 0.2 s.
        if (m_delayLeft > 0.0f) {
            float used = std::min(step, m_delayLeft);
            m_delayLeft -= used;
            step -= used;
        }
        if (step > 0.0f) {
            // The floor keeps the fmod below from dividing by zero if the field was set to 0
            // directly, past Configure's check.
            const float length = std::max(duration, 1e-3f);
            float from = m_time;
            float to = m_time + step;
            if (looping) {
                // Splits the step at each wrap. With a duration of 5, a clock at 4.8 and a step of
                // 0.5, this emits over [4.8, 5), and the call after the loop covers [0, 0.3).
                for (int i = 0; to >= length && i < kMaxCyclesPerUpdate; ++i) {
                    EmitOver(from, length);
                    from = 0.0f;
                    to -= length;
                }
                // Changes the value only when the loop hit its cycle limit; the cycles beyond it
                // are skipped and the clock still ends inside the duration.
                to = std::fmod(to, length);
                EmitOver(from, to);
                m_time = to;
            } else if (to >= length) {
                EmitOver(from, length);
                m_time = length;
                // m_playing stays true here, so the system does not read as stopped until the
                // check at the end of Update finds no particles left.
                m_emitting = false;
            } else {
                EmitOver(from, to);
                m_time = to;
            }
        }
    }

    // A finished non-looping system stops with its last particle.
    if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;
}

void ParticleSystem::Draw(RenderContext& context) {
    const bool local = simulationSpace == SimulationSpace::Local;
    const Affine2 toWorld = local ? transform().LocalToWorld() : Affine2{};
    const float turn = local ? transform().rotation() : 0.0f;
    // The width test also protects the division that computes the aspect below.
    const bool textured = sprite && sprite->texture && sprite->rect.width > 0;
    for (const Particle& p : m_particles) {
        // Curves are keyed by the fraction of life passed, not by seconds: age 1 of lifetime 4
        // reads them at 0.25. A lifetime of zero counts as the end of life, which avoids dividing
        // by it.
        float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        Color c = p.color;
        if (!colorOverLifetime.Empty()) {
            auto v = colorOverLifetime.Evaluate(life);
            c = Color{c.r * v[0], c.g * v[1], c.b * v[2], c.a * v[3]};
        }
        float size = p.size;
        if (!sizeOverLifetime.Empty()) size *= sizeOverLifetime.Evaluate(life)[0];
        if (size <= 0.0f || c.a <= 0.0f) continue;
        Vector2 at = local ? toWorld.Apply(p.position) : p.position;
        if (textured) {
            // Size is the width, so a 64 by 32 rect at size 2 is drawn 2 wide and 1 high.
            float aspect = sprite->rect.height / sprite->rect.width;
            context.DrawTexture(*sprite->texture, sprite->rect, at, {size, size * aspect},
                                sprite->pivot, p.rotation + turn, c);
        } else {
            context.FillRect(at, {size, size}, c);
        }
    }
}

// --- Template properties ---

namespace {

const char* kOwner = "ParticleSystem";

// A missing key leaves the current value alone. A wrong form is reported through the reader, so it
// surfaces when Configure calls Finish.
void ReadRange(const nlohmann::json& props, const char* key, MinMax& out, PropertyReader& read) {
    auto it = props.find(key);
    if (it == props.end()) return;
    if (it->is_number()) {
        out = MinMax(it->get<float>());
        return;
    }
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
        out = MinMax((*it)[0].get<float>(), (*it)[1].get<float>());
        return;
    }
    read.Fail(std::string("'") + key + "' must be a number or [min, max]");
}

// Absent keys keep what the shape already holds. A type that is not a string matches neither name
// and is refused like an unknown one.
bool ReadShape(const nlohmann::json& j, EmitterShape& shape, std::string* error) {
    if (!j.is_object()) return fxjson::Fail(error, kOwner, "'shape' must be an object");
    if (auto t = j.find("type"); t != j.end()) {
        if (*t == "cone")
            shape.type = ParticleShape::Cone;
        else if (*t == "circle")
            shape.type = ParticleShape::Circle;
        else
            return fxjson::Fail(error, kOwner, "'shape.type' must be \"cone\" or \"circle\"");
    }
    PropertyReader read(j, kOwner);
    read.Float("angle", shape.angle);
    read.Float("radius", shape.radius);
    read.Float("arc", shape.arc);
    read.Float("rotation", shape.rotation);
    return read.Finish(error);
}

// The given list replaces the old bursts instead of adding to them, and an empty list removes them
// all. Each entry starts from the defaults of ParticleBurst.
bool ReadBursts(const nlohmann::json& j, std::vector<ParticleBurst>& out, std::string* error) {
    if (!j.is_array()) return fxjson::Fail(error, kOwner, "'bursts' must be a list");
    out.clear();
    for (const auto& bj : j) {
        if (!bj.is_object()) return fxjson::Fail(error, kOwner, "a burst must be an object");
        ParticleBurst b;
        PropertyReader read(bj, kOwner);
        read.Float("time", b.time);
        read.Int("count", b.count);
        read.Int("cycles", b.cycles);
        read.Float("interval", b.interval);
        if (!read.Finish(error)) return false;
        if (b.count < 0)
            return fxjson::Fail(error, kOwner, "a burst's 'count' must not be negative");
        out.push_back(b);
    }
    return true;
}

void ReadCurve(const nlohmann::json& props, const char* key, int channels, KeyCurve& out,
               PropertyReader& read) {
    auto it = props.find(key);
    if (it == props.end()) return;
    std::string reason;
    // Only four-channel curves accept colour strings, and the 0 turns off the short form that
    // repeats one value.
    if (!fxjson::ParseKeys(*it, channels, channels == 4, 0, out, reason))
        read.Fail(std::string("'") + key + "': " + reason);
}

}  // namespace

// Keys left out keep their current values. Settings are written as they are read, with the plain
// properties checked together by Finish before the nested ones are parsed.
bool ParticleSystem::Configure(const nlohmann::json& props, std::string* error) {
    using namespace fxjson;
    if (!props.is_object()) return Fail(error, kOwner, "properties must be an object");
    PropertyReader read(props, kOwner);
    read.Float("duration", duration);
    read.Bool("looping", looping);
    read.Bool("playOnAwake", playOnAwake);
    read.Float("startDelay", startDelay);
    ReadRange(props, "startLifetime", startLifetime, read);
    ReadRange(props, "startSpeed", startSpeed, read);
    ReadRange(props, "startSize", startSize, read);
    ReadRange(props, "startRotation", startRotation, read);
    read.ColorValue("startColor", startColor);
    read.Float("gravityModifier", gravityModifier);
    read.Int("maxParticles", maxParticles);
    read.Float("rateOverTime", rateOverTime);
    ReadCurve(props, "colorOverLifetime", 4, colorOverLifetime, read);
    ReadCurve(props, "sizeOverLifetime", 1, sizeOverLifetime, read);
    read.Int("sortingLayer", sortingLayer);
    read.Int("sortingOrder", sortingOrder);
    if (!read.Finish(error)) return false;
    if (duration <= 0.0f) return Fail(error, kOwner, "'duration' must be positive");
    if (maxParticles < 0) return Fail(error, kOwner, "'maxParticles' must not be negative");
    if (auto s = props.find("simulationSpace"); s != props.end()) {
        if (*s == "world")
            simulationSpace = SimulationSpace::World;
        else if (*s == "local")
            simulationSpace = SimulationSpace::Local;
        else
            return Fail(error, kOwner, "'simulationSpace' must be \"world\" or \"local\"");
    }
    if (auto s = props.find("shape"); s != props.end() && !ReadShape(*s, shape, error))
        return false;
    if (auto b = props.find("bursts"); b != props.end() && !ReadBursts(*b, bursts, error))
        return false;
    if (auto s = props.find("sprite"); s != props.end()) {
        if (!s->is_string()) return Fail(error, kOwner, "'sprite' must be an asset key");
        sprite = LoadSpriteNow(s->get<std::string>());
        if (!sprite) return Fail(error, kOwner, "no sprite '" + s->get<std::string>() + "'");
    }
    // Enabled before these settings existed: start over with them.
    if (IsActiveAndEnabled()) {
        // playOnAwake is true by default, so OnEnable may already have started the system; when
        // the template sets it to false, this Stop is what ends that run. Only this system is
        // touched.
        Stop(false);
        if (playOnAwake) Restart();
    }
    return true;
}

}  // namespace engine
