#pragma once
// The realtime JSON database: a tree addressed by slash-separated paths (see
// backend/core/TreePath.h for the rules on paths and keys); the hosted side's access rules decide
// every read, write and listener of a client.
//
// Local persistence is always on. Writes are committed to the device's queue before the call
// returns, applied to the local view at once (listeners hear of them during the next frame) and
// sent to the hosted side in order while online; their tasks finish when the hosted side has
// taken them. Offline, reads of synced paths (kept synced or listened to) answer from the
// local copy; reads of anything else fail with Disconnected.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "sdk/backend/DeviceStore.h"
#include "sdk/backend/ListenerId.h"
#include "sdk/backend/Task.h"

namespace sdk::backend {

namespace detail {
struct Core;
struct HostedReply;
}  // namespace detail

// Error codes of failed database tasks and listener events (TaskError::code).
enum class DatabaseError : int {
    None = 0,
    Disconnected = 1,      // offline, and the path has no local copy
    PermissionDenied = 2,  // message "Permission denied"
    InvalidPath = 3,
    InvalidData = 4,     // bad JSON, bad keys, non-finite numbers, overlapping update keys
    StorageFailure = 5,  // the device's storage failed; the write was not taken
};

// The value at a path at one moment. A path that holds nothing gives a snapshot that does not
// exist, whose raw JSON value is none.
class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string path, nlohmann::json value)
        : m_path(std::move(path)), m_value(std::move(value)) {}

    bool Exists() const { return !m_value.is_null(); }
    const nlohmann::json& Value() const { return m_value; }
    std::optional<std::string> GetRawJsonValue() const;
    const std::string& Path() const { return m_path; }
    std::string Key() const;
    DataSnapshot Child(std::string_view path) const;
    bool HasChild(std::string_view path) const { return Child(path).Exists(); }
    std::size_t ChildrenCount() const { return m_value.is_structured() ? m_value.size() : 0; }

private:
    std::string m_path;
    nlohmann::json m_value;
};

// What a value listener hears: the new value, or an error after which it hears nothing more.
struct ValueChange {
    DataSnapshot snapshot;
    TaskError error;
    bool IsError() const { return error.code != 0; }
};
using ValueListener = std::function<void(const ValueChange&)>;

class Database;

// A path in the tree. Cheap to copy; outliving the backend is safe (its calls then cancel).
class DatabaseReference {
public:
    DatabaseReference() = default;

    // False for a path with an invalid segment: its calls fail with InvalidPath.
    bool IsValid() const { return m_valid; }
    const std::string& Path() const { return m_path; }
    std::string Key() const;
    DatabaseReference Child(std::string_view path) const;
    DatabaseReference Parent() const;

    Task<DataSnapshot> GetValueAsync() const;
    // Replaces the value (null removes it).
    Task<void> SetValueAsync(const nlohmann::json& value) const;
    // Replaces the value by the given JSON text; text that does not parse fails with InvalidData.
    Task<void> SetRawJsonValueAsync(std::string_view json) const;
    // Merges the children (keys may be paths below this one); other children stay.
    Task<void> UpdateChildrenAsync(const nlohmann::json& children) const;
    Task<void> RemoveValueAsync() const;
    // Keeps a local copy of this path fresh while online, so it can be read offline later.
    void KeepSynced(bool keep) const;

    // The listener hears the current value during a later frame, then every change at, below
    // or above the path that changes its value, until removed or after an error.
    ListenerId AddValueListener(ValueListener listener) const;
    void RemoveValueListener(ListenerId id) const;

private:
    friend class Database;
    DatabaseReference(std::weak_ptr<detail::Core> core, std::string path, bool valid)
        : m_core(std::move(core)), m_path(std::move(path)), m_valid(valid) {}
    Database* Db() const;

    std::weak_ptr<detail::Core> m_core;
    std::string m_path;
    bool m_valid = false;
};

class Database {
public:
    // Made by Backend; loads the queue of writes not yet sent.
    explicit Database(detail::Core& core);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "" or no argument: the root.
    DatabaseReference GetReference(std::string_view path = {}) const;

    // Connects or disconnects the database alone (the device may stay online for the rest).
    void GoOnline();
    void GoOffline();
    bool IsOnline() const;
    // Writes committed on the device and not yet taken by the hosted side.
    std::size_t PendingWriteCount() const { return m_pending.size(); }
    // Whether a write of this user is still to be sent.
    bool HasPendingWritesOf(const std::string& uid) const {
        for (const detail::PendingWrite& w : m_pending)
            if (w.uid == uid) return true;
        return false;
    }

    void RemoveValueListener(ListenerId id) { m_listeners.erase(id); }
    // Sends the queue again when it waits with nothing in flight (the server was out of reach).
    void RetryStalled() {
        if (!m_pending.empty() && m_flushing == 0) ScheduleSync(false);
    }

private:
    friend class DatabaseReference;
    friend struct detail::Core;

    struct Listener {
        std::string path;
        ValueListener fn;
        std::optional<std::string> lastDelivered;  // the dumped value last heard
        TaskError error;                           // an error still to deliver
    };

    Task<DataSnapshot> Read(const std::string& path);
    Task<void> Write(const std::string& path, bool update, nlohmann::json value);
    void KeepSynced(const std::string& path, bool keep);
    ListenerId Listen(const std::string& path, TaskError error, ValueListener fn);

    std::string CurrentUid() const;
    // Schedules one pass (for the next frame) that sends the queue, refreshes synced copies
    // and tells listeners what changed.
    void ScheduleSync(bool refresh);
    void Sync();
    // Sends queued writes in order, one at a time.
    void Flush();
    void OnWriteAnswered(std::int64_t seq, const detail::HostedReply& reply);
    // Fetches a fresh copy of every synced path.
    void RefreshSyncedRegions();
    void OnRegionAnswered(const std::string& path, const detail::HostedReply& reply);
    void NotifyListeners();
    // The region's value as this device sees it: the hosted copy given (else the device's copy)
    // with the queued writes applied on top.
    nlohmann::json LocalView(const std::string& path, const detail::LeafMap* hosted);
    bool HasCompleteLocalCopy(const std::string& path) const;
    void ProcessRead(const std::string& path, const std::string& uid,
                     TaskSource<DataSnapshot>& task);

    detail::Core& m_core;
    bool m_connected = true;
    std::deque<detail::PendingWrite> m_pending;
    std::map<std::int64_t, TaskSource<void>> m_writeTasks;
    std::set<std::string> m_synced;
    std::set<std::string> m_kept;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextListener = 0;
    bool m_syncScheduled = false;
    bool m_refreshNeeded = false;
    int m_flushing = 0;           // writes sent and not yet answered
    bool m_flushStalled = false;  // the last write could not reach the hosted side
    int m_refreshing = 0;         // refreshes sent and not yet answered
};

}  // namespace sdk::backend
