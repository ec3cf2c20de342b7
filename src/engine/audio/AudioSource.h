#pragma once
// A sound source on a scene object: one main clip (music or a looping effect) and any number
// of one-shots mixed over it.
//
// What is playing follows the run's unscaled clock, not the mixer: a sound plays from the
// frame it was started for its clip's length (forever when looping), with or without an audio
// device, so headless and silent runs behave like audible ones. Unscaled, because sound is not
// slowed by the time scale. The mixer only renders that state; a sound the clock says is over
// is halted on the mixer too. Main thread only; the mixer never calls back into a source.
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

class AudioClip;
class GameObject;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // A different clip stops the main clip; one-shots go on.
    void SetClip(std::shared_ptr<AudioClip> clip);

    float volume() const { return m_volume; }
    // Clamped to 0..1; applies at once to what is playing (one-shots keep their scale).
    void SetVolume(float volume);

    bool loop() const { return m_loop; }
    // Takes effect on the playing main clip too: switched off, it ends with the current pass.
    void SetLoop(bool loop);

    // Play the clip each time the source becomes active and enabled.
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

    // (Re)starts the main clip from its beginning; one-shots go on. Nothing happens without a
    // clip or while the source is not active and enabled (a warning says so).
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // The main clip is playing (one-shots don't count).
    bool isPlaying() const;
    // Seconds since the main clip started, within the current pass; 0 when it is not playing.
    double time() const;

    // Plays clip once over whatever this source plays, at volume × volumeScale (volumeScale
    // below 0 counts as 0; the product is clamped to 0..1).
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Sounds of this source still playing: the main clip and each one-shot.
    int PlayingCount() const;

    // Plays clip once on a new object "One shot audio" at position, destroyed once the clip
    // is over. Returns that object (nullptr without a clip); don't keep it past that. Needs a
    // running engine.
    static GameObject* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position,
                                       float volume = 1.0f);

    void OnEnable() override;
    // Ends sounds whose time is up; a temporary source destroys its object when all are over.
    void Update(float deltaTime) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Sound {
        std::shared_ptr<AudioClip> clip;  // keeps the decoded chunk alive while it plays
        double start = 0;                 // unscaled seconds
        double length = 0;                // one pass
        double end = 0;                   // unscaled seconds; infinity while looping
        float scale = 1.0f;
        Voice voice;
    };

    Sound Begin(std::shared_ptr<AudioClip> clip, float volume, bool loop, float scale) const;
    void EndExpired(double now);
    void StopAll();

    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_destroyWhenDone = false;
    std::optional<Sound> m_main;
    std::vector<Sound> m_oneShots;
};

}  // namespace engine
