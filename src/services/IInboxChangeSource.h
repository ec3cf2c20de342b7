#pragma once
// Where the inbox hears that the player's inbox branch changed: a listener on a database path
// that hears the current value once and then every change. The inbox reads no value from it;
// the posts themselves always come from the service.
#include <functional>
#include <string>

namespace Platform {

class IInboxChangeSource {
public:
    // The value at the path as JSON text ("null" for none or after an error).
    using Callback = std::function<void(const std::string& json)>;

    virtual ~IInboxChangeSource() = default;
    // Registers a listener; the key removes it again. Callbacks run on the main thread, never
    // inside this call.
    virtual std::string Listen(const std::string& path, Callback onValue) = 0;
    // An unknown or already removed key does nothing.
    virtual void StopListening(const std::string& key) = 0;
};

}  // namespace Platform
