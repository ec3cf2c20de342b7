#pragma once
// What the profile storage needs from the layers above data: the backend's cloud database, the
// account events for analytics and attribution, and the game's clock. Data may not include
// those layers, so the services implement this and install it when the game starts. Until then
// there is no cloud database (reads and writes are left out, as before the backend starts),
// each account event is written to the run's trace as {"kind":"account","event":…} and the
// clock is the device's. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "data/DateTime.h"

class IStorageLinks {
public:
    enum class ReadStatus { Fault, Success };
    // `json` is none when the path holds nothing; "null" after a failure.
    using ReadCallback = std::function<void(const std::optional<std::string>& json, ReadStatus)>;

    virtual ~IStorageLinks() = default;

    // --- The cloud database (slash-separated paths) ---
    // False while the backend has not started: nothing can be read or sent.
    virtual bool HasCloud() = 0;
    // Keeps a local copy of the path fresh, then reads it once on a later frame.
    virtual void ReadKeptSynced(const std::string& path, ReadCallback callback) = 0;
    // Replaces the value by the JSON text, sent without waiting.
    virtual void Write(const std::string& path, const std::string& json) = 0;

    // --- Account events ---
    virtual void AccountPermission(const std::string& uid, bool granted) = 0;
    virtual void AccountCheck(const std::string& uid, bool isNewUser) = 0;
    // A new profile was made through `platform`.
    virtual void SignedUp(const std::string& uid, const std::string& platform) = 0;
    // The attribution's first open of a new player.
    virtual void FirstOpen() = 0;
    virtual void UserGroup(const std::string& uid, const std::string& group) = 0;

    // The game's clock (the server's time once known) for a new profile's registration date.
    virtual DateTime CurrentTime() = 0;

    static IStorageLinks& Instance();
    // Installs the links used from now on; nullptr goes back to the defaults above. The links
    // must outlive their installation.
    static void SetInstance(IStorageLinks* links);
};
