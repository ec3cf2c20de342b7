#pragma once
// The attribution stand-in: the app starts it with its developer key and app id and then
// tracks named events with text values. A sent event is appended durably to the event log
// (AttributionLog.h) and echoed into the trace as
//   {"kind":"attribution","name":…,"values":{…}}
//
// Before Start (or while Start is refused: no developer key, no data folder) tracked events
// wait in memory, in order, and are sent by the Start that succeeds, before anything tracked
// after it; events still waiting when the process ends are lost, as with an SDK that was never
// started. An event whose write fails stays queued and is retried with the next event or Flush.
//
// The install id is made once per data folder (<dataDir>/attribution/install.json, a random
// UUID with the first start's time) and stays for the life of the install. At each successful
// Start the conversion listener, if given, hears in a later frame on the main thread:
//   {"status":"organic","first_launch":"true"|"false","install_time":<Unix s>,"install_id":…}
//
// The developer key is kept only in memory and never logged or written. Main thread; tracking
// needs a running engine (the trace line carries its time).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sdk/attribution/AttributionLog.h"

namespace sdk::attribution {

struct AttributionSettings {
    std::string devKey;   // required, from the app's settings
    std::string appId;    // the app's package identifier
    bool debug = false;   // log every event sent (name and values, never the key)
    std::string dataDir;  // empty: RunSettings::dataDir
};

using ConversionData = std::map<std::string, std::string>;

class AttributionClient {
public:
    using ConversionListener = std::function<void(const ConversionData&)>;
    // Longest event name the service takes; longer or empty names are dropped with a warning.
    static constexpr std::size_t kMaxNameLength = 100;

    AttributionClient();
    ~AttributionClient();
    AttributionClient(const AttributionClient&) = delete;
    AttributionClient& operator=(const AttributionClient&) = delete;

    // Takes the settings; sends nothing yet.
    void Init(AttributionSettings settings);
    // Starts sending: false (events keep waiting) without a developer key or data folder, or
    // when the install record can't be made. Starting again only re-reports the conversion.
    bool Start(ConversionListener onConversionData = {});
    bool IsStarted() const { return m_started; }

    void TrackEvent(const std::string& name, const EventValues& values = {});
    // Retries events whose write failed.
    void Flush();

    // Empty before the first successful Start.
    const std::string& InstallId() const { return m_installId; }
    // Events tracked but not yet sent.
    std::size_t PendingCount() const { return m_pending.size(); }
    std::string LogPath() const;

private:
    struct Pending {
        std::int64_t timeMs;
        std::string name;
        EventValues values;
    };
    std::string DataDir() const;
    bool Send(const Pending& event);

    AttributionSettings m_settings;
    bool m_started = false;
    std::string m_installId;
    std::int64_t m_installTime = 0;
    std::deque<Pending> m_pending;
    // Lets callbacks posted to the main thread see whether the client is still alive.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace sdk::attribution
