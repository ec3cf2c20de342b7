#pragma once
// What the backend keeps on the device, in <dataDir>/backend/device.db: the signed-in session,
// small settings (push token), the tokens of the users signed in here, unsent analytics lines,
// the local copy of synced parts of the tree, and the queue of
// writes not yet acknowledged by the hosted side. Every change is committed before the call
// that made it returns, so a write survives the process being killed while offline.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/core/Sqlite.h"
#include "backend/core/TreeStore.h"

namespace sdk::backend::detail {

// The device keeps its copy in the layout of the hosted store and shares its path helpers.
using namespace hosted;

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

    bool IsIntact() { return hosted::IsIntact(m_db); }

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

    // Analytics lines not yet taken by the hosted side, oldest first.
    void AddOutbox(const std::string& line);
    std::vector<std::pair<std::int64_t, std::string>> LoadOutbox(std::size_t limit);
    void RemoveOutboxUpTo(std::int64_t seq);

private:
    Connection m_db;
    TreeStore m_cache;
};

}  // namespace sdk::backend::detail
