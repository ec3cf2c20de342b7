/*
 * Plays one main clip and overlapping one-shots, deciding from the engine's unscaled clock what
 * counts as playing. Play and PlayOneShot go through Begin, which stamps a Sound with start and
 * end times and asks AudioSystem for a voice; an empty voice changes nothing in the timing. Update
 * then drops sounds whose end has passed, relaunches loops that lost their channel and removes
 * temporary objects. A Sound must be halted before it is discarded, since its voice is the handle
 * to the mixer channel.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Trace.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/ClipInfo.h"

namespace engine {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// Unscaled seconds of the running engine; sounds are timed on it.
double Now() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetTime().unscaledTime : 0.0;
}

// NaN needs its own test because std::clamp would hand it back unchanged.
float Clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Rounds up so the mixer does not cut a sound before the clock ends it: 0.0204 s gives 21 ms, not
// 20.
int Milliseconds(double seconds) {
    return static_cast<int>(std::ceil(seconds * 1000.0));
}

void TraceSound(const AudioClip& clip, bool loop, float volume) {
    // Three decimals keep trace lines short and identical across runs.
    double shown = std::round(static_cast<double>(volume) * 1000.0) / 1000.0;
    Trace::Emit("sound", {{"name", ClipDisplayName(clip)}, {"loop", loop}, {"volume", shown}});
}

}  // namespace

AudioSource::~AudioSource() {
    // Normally already silent (OnDisable); this covers sources freed without the lifecycle.
    if (m_main) AudioSystem::Halt(m_main->voice);
    for (auto& s : m_oneShots) AudioSystem::Halt(s.voice);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == m_clip) return;
    if (m_main) {
        AudioSystem::Halt(m_main->voice);
        m_main.reset();
    }
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    m_volume = Clamp01(volume);
    if (m_main) AudioSystem::SetVolume(m_main->voice, m_volume);
    // The stored scale is not capped at 1: with scale 2, volume 0.5 plays at 1.0 and volume 0.25
    // at 0.5.
    for (auto& s : m_oneShots) AudioSystem::SetVolume(s.voice, Clamp01(m_volume * s.scale));
}

void AudioSource::SetLoop(bool loop) {
    if (loop == m_loop) return;
    m_loop = loop;
    if (!isPlaying()) return;
    Sound& s = *m_main;
    double now = Now();
    if (loop) {
        s.end = kForever;
        // Started this very frame (the usual "play, then set looping"): restart it looping,
        // nothing has been heard yet. Otherwise Update relaunches it when its pass is over.
        if (s.start == now && AudioSystem::Owns(s.voice)) {
            AudioSystem::Halt(s.voice);
            // Only the new voice is kept; start stays as it was.
            s.voice = Begin(s.clip, m_volume, true, 1.0f).voice;
        }
    } else {
        // Ends at the next pass boundary: a 2 s clip started at 10 and switched at 15 has
        // floor(2.5) + 1 = 3 passes, so end is 16 and the mixer gets 1000 ms. A length of 0 gives
        // no passes, so the sound is over at once.
        double passes = s.length > 0 ? std::floor((now - s.start) / s.length) + 1.0 : 0.0;
        s.end = s.start + passes * s.length;
        AudioSystem::StopAfter(s.voice, Milliseconds(s.end - now));
    }
}

// The clip must not be null. A clip of unknown length (0) gets an end equal to its start, so
// unless it loops it never counts as playing and the next Update drops it.
AudioSource::Sound AudioSource::Begin(std::shared_ptr<AudioClip> clip, float volume, bool loop,
                                      float scale) const {
    Sound s;
    s.start = Now();
    s.length = ClipLengthSeconds(*clip);
    s.end = loop ? kForever : s.start + s.length;
    s.scale = scale;
    if (AudioSystem::Open())
        s.voice = AudioSystem::Start(clip->Chunk(), Clamp01(volume * scale), loop, 0);
    s.clip = std::move(clip);
    return s;
}

void AudioSource::Play() {
    if (!m_clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("[AudioSource] can't play '" + ClipDisplayName(*m_clip) +
                     "' on an inactive source");
        return;
    }
    if (m_main) AudioSystem::Halt(m_main->voice);
    m_main = Begin(m_clip, m_volume, m_loop, 1.0f);
    TraceSound(*m_clip, m_loop, m_volume);
}

void AudioSource::StopAll() {
    if (m_main) {
        AudioSystem::Halt(m_main->voice);
        m_main.reset();
    }
    for (auto& s : m_oneShots) AudioSystem::Halt(s.voice);
    m_oneShots.clear();
}

void AudioSource::Stop() {
    StopAll();
}

bool AudioSource::isPlaying() const {
    return m_main && Now() < m_main->end;
}

double AudioSource::time() const {
    if (!isPlaying()) return 0.0;
    double elapsed = Now() - m_main->start;
    // A loop 5 s into a 2 s clip reports 1.
    return m_main->length > 0 ? std::fmod(elapsed, m_main->length) : 0.0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("[AudioSource] can't play '" + ClipDisplayName(*clip) +
                     "' on an inactive source");
        return;
    }
    float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    // Stays valid after the move below, because the stored Sound shares ownership of the clip.
    const AudioClip& shown = *clip;
    m_oneShots.push_back(Begin(std::move(clip), m_volume, false, scale));
    TraceSound(shown, false, Clamp01(m_volume * scale));
}

// Asks the clock instead of taking the list's size, since finished one-shots stay listed until the
// next Update.
int AudioSource::PlayingCount() const {
    double now = Now();
    int count = isPlaying() ? 1 : 0;
    for (auto& s : m_oneShots)
        if (now < s.end) ++count;
    return count;
}

GameObject* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position,
                                         float volume) {
    if (!clip) return nullptr;
    GameObject* object = Engine::Current().GetScene().CreateGameObject("One shot audio");
    object->transform().SetPosition(position);
    auto* source = object->AddComponent<AudioSource>();
    // Without this, disabling and enabling the object would play the clip a second time.
    source->m_playOnAwake = false;
    source->m_destroyWhenDone = true;
    source->SetVolume(volume);
    source->SetClip(std::move(clip));
    source->Play();
    return object;
}

void AudioSource::EndExpired(double now) {
    if (m_main && now >= m_main->end) {
        AudioSystem::Halt(m_main->voice);
        m_main.reset();
    }
    std::erase_if(m_oneShots, [now](const Sound& s) {
        if (now < s.end) return false;
        AudioSystem::Halt(s.voice);
        return true;
    });
}

void AudioSource::OnEnable() {
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::Update(float /*deltaTime*/) {
    // Must run first, as the destroy test below relies on finished sounds being gone.
    EndExpired(Now());
    // A looping clip whose single pass ran out on the mixer (looping was switched on late, or no
    // channel was free) is started again so it is heard as long as it counts as playing.
    if (m_main && m_main->end == kForever && AudioSystem::IsOpen() &&
        !AudioSystem::Owns(m_main->voice))
        m_main->voice = Begin(m_main->clip, m_volume, true, 1.0f).voice;
    if (m_destroyWhenDone && !m_main && m_oneShots.empty()) GetScene().Destroy(gameObject());
}

// Sounds are dropped, not paused; enabling the source again starts the clip from its beginning,
// and only with playOnAwake set.
void AudioSource::OnDisable() {
    StopAll();
}

void AudioSource::OnDestroy() {
    StopAll();
}

}  // namespace engine
