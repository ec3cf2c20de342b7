#pragma once
// What the ad objects of one MobileAds share: the settings, the app's volume and mute flags,
// the one full-screen slot, and the clock that delivers every answer on the main thread at the
// start of a later frame (the input phase), as the vendor SDK's main-thread dispatch does.
// Internal to the stand-in.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/AdTypes.h"

namespace engine {
class Engine;
}

namespace sdk::ads {

class AdsCore : public std::enable_shared_from_this<AdsCore> {
public:
    static std::shared_ptr<AdsCore> Create(AdsSettings settings);
    ~AdsCore();
    AdsCore(const AdsCore&) = delete;
    AdsCore& operator=(const AdsCore&) = delete;

    // Runs `fn` in the input phase of the first frame that starts at least `seconds` of
    // unscaled time from now, never inside this call. Dropped when the engine shuts down.
    void After(double seconds, std::function<void()> fn);
    // False once the engine that runs the clock is shutting down or gone: nothing may be
    // delivered into the game any more.
    bool Attached() const { return m_engine != nullptr; }
    engine::Engine* GetEngine() const { return m_engine; }

    // The network's answer to request `seq` (a load, a show; numbered by NextRequest), handed
    // over `seconds` from now as After does: `decide` makes it then and `deliver` takes it.
    // Recording notes it on the run's replay; a replay takes it from there, in the frame it
    // came, and asks nothing of the stand-in.
    void Answer(std::uint64_t seq, double seconds, std::function<nlohmann::json()> decide,
                std::function<void(const nlohmann::json&)> deliver);
    static std::uint64_t NextRequest();
    // What a shown ad's screen reports (played out, closed): recording notes it; a replay
    // checks it against the recorded one. True when it goes on to the app.
    static bool ScreenEvent(std::uint64_t seq, const char* event);
    // Decides a load's answer when it comes (LoadOutcome then).
    std::function<nlohmann::json()> DecideLoad();
    // The failure or fill of an answer.
    static nlohmann::json LoadAnswer(const std::optional<AdError>& error);
    static std::optional<AdError> LoadError(const nlohmann::json& answer);

    // How a load asked now ends: nothing for a fill, else the error.
    std::optional<AdError> LoadOutcome() const;
    void NoteRequest(const std::string& adUnitId, const AdRequest& request);

    AdsSettings settings;
    std::string appId;
    bool initialized = false;
    bool pauseAppWhileFullScreen = false;
    bool appMuted = false;
    float appVolume = 1.0f;
    // A full-screen ad is up (or about to open); a second one is not shown meanwhile.
    bool fullScreenUp = false;
    int requestCount = 0;
    std::string lastAdUnitId;
    AdRequest lastRequest;

private:
    explicit AdsCore(AdsSettings s);
    void Tick();

    struct Timer {
        double due;
        std::function<void()> fn;
    };
    engine::Engine* m_engine = nullptr;
    int m_hook = 0;
    std::vector<Timer> m_timers;
    // Playing a replay: who takes the recorded answer of each request.
    std::map<std::uint64_t, std::function<void(const nlohmann::json&)>> m_awaiting;
};

}  // namespace sdk::ads
