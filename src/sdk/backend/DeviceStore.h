#pragma once
// What the backend keeps on the device, in <dataDir>/backend/device.db: the signed-in session,
// small settings (push token), the local copy of synced parts of the tree, and the queue of
// writes not yet acknowledged by the hosted side. Every change is committed before the call
// that made it returns, so a write survives the process being killed while offline.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdk/backend/Sqlite.h"
#include "sdk/backend/TreeStore.h"

namespace sdk::backend::detail {

struct PendingWrite {
    std::int64_t seq = 0;
    std::string uid;      // the user who wrote it; the hosted rules are checked for it
    bool update = false;  // false: replace the value at path; true: merge value's children
    std::string path;
    nlohmann::json value;
};

class DeviceStore {
public:
    static constexpr const char* kFileName = "device.db";

    // Throws SqliteError when the database can't be opened.
    explicit DeviceStore(const std::string& backendDir);

    std::optional<std::string> Get(const std::string& key);
    void Put(const std::string& key, const std::string& value);
    void Erase(const std::string& key);

    TreeStore& Cache() { return m_cache; }
    // Regions whose whole content the cache holds as of the last sync.
    std::set<std::string> LoadSyncedRegions();
    // Stores a fresh copy of a region and marks it synced, in one transaction.
    void StoreRegion(const std::string& path, const LeafMap& leaves);

    // The write queue, oldest first.
    std::vector<PendingWrite> LoadPending();
    std::int64_t AddPending(const std::string& uid, bool update, const std::string& path,
                            const nlohmann::json& value);
    void RemovePending(std::int64_t seq);

private:
    Connection m_db;
    TreeStore m_cache;
};

}  // namespace sdk::backend::detail
