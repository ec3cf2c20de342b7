#include "sdk/backend/Database.h"

#include <vector>

#include "engine/Log.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Core.h"

namespace sdk::backend {

namespace {

using Writes = std::vector<std::pair<std::string, nlohmann::json>>;

constexpr const char* kPermissionDenied = "Permission denied";

// A refusal of the hosted side as a database error.
DatabaseError ErrorOf(const detail::HostedReply& reply) {
    namespace w = hosted::wire;
    const std::string code = reply.Code();
    if (code == w::kInvalidPath) return DatabaseError::InvalidPath;
    if (code == w::kInvalidData || code == w::kBadRequest) return DatabaseError::InvalidData;
    return DatabaseError::PermissionDenied;
}

std::string MessageOf(const detail::HostedReply& reply) {
    return ErrorOf(reply) == DatabaseError::PermissionDenied ? kPermissionDenied : reply.Message();
}

int Code(DatabaseError e) {
    return static_cast<int>(e);
}

// Delivers the error in a later frame like an ordinary answer, so the caller can attach its
// continuation first. It posts directly and not through the Core, as references use it without
// touching the database.
template <class T>
Task<T> FailLater(DatabaseError code, std::string message) {
    TaskSource<T> task;
    detail::PostToMainThread(
        [task, code, message]() mutable { task.SetError(Code(code), message); });
    return task.GetTask();
}

template <class T>
Task<T> CanceledLater() {
    TaskSource<T> task;
    detail::PostToMainThread([task]() mutable { task.SetCanceled("The backend was shut down"); });
    return task.GetTask();
}

// The separate replacements a queued write stands for.
Writes Expand(const detail::PendingWrite& w) {
    Writes writes;
    if (!w.update)
        writes.emplace_back(w.path, w.value);
    else if (!detail::ExpandUpdate(w.path, w.value, &writes, nullptr))
        writes.clear();
    return writes;
}

}  // namespace

// --- DataSnapshot ---

std::optional<std::string> DataSnapshot::GetRawJsonValue() const {
    if (!Exists()) return std::nullopt;
    return m_value.dump();
}

// The part after the last slash: "users/u1" gives "u1". A path without a slash is its own key, so
// the root gives an empty string.
std::string DataSnapshot::Key() const {
    const auto slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

// Walks the value one path segment at a time. A missing segment leads to null, and the walk stays
// on null for the rest of the path; an empty path returns the same value.
DataSnapshot DataSnapshot::Child(std::string_view path) const {
    const nlohmann::json* node = &m_value;
    static const nlohmann::json kNull;
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        const std::size_t slash = path.find('/', start);
        // For the last segment find returns npos and substr cuts the length at the end. With "a/b"
        // the first key is "a", then start becomes 2 and the key is "b".
        const std::string key(path.substr(start, slash - start));
        if (node->is_object() && node->contains(key)) {
            node = &(*node)[key];
        } else if (node->is_array() && !key.empty() && key.size() < 10 &&
                   key.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoull(key) < node->size()) {
            node = &(*node)[std::stoull(key)];
        } else {
            node = &kNull;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return DataSnapshot(detail::JoinPath(m_path, path), *node);
}

// --- DatabaseReference ---

std::string DatabaseReference::Key() const {
    const auto slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

// Validity is carried along and not thrown: a child of an invalid reference stays invalid, and its
// tasks later fail with InvalidPath. The joined path is checked as well as the piece, since it has
// to pass the path rules as a whole.
DatabaseReference DatabaseReference::Child(std::string_view path) const {
    const std::string full = detail::JoinPath(m_path, path);
    const bool valid =
        m_valid && !path.empty() && detail::IsValidPath(path) && detail::IsValidPath(full);
    return DatabaseReference(m_core, full, valid);
}

// The parent of "a/b" is "a" and that of "a" is the root, whose path is empty.
DatabaseReference DatabaseReference::Parent() const {
    if (m_path.empty()) return DatabaseReference(m_core, m_path, false);  // the root has none
    const auto slash = m_path.rfind('/');
    return DatabaseReference(m_core, slash == std::string::npos ? "" : m_path.substr(0, slash),
                             m_valid);
}

// The lock ends on return, so the pointer is good only while the Backend lives. Callers fetch it
// anew in each call and don't store it.
Database* DatabaseReference::Db() const {
    auto core = m_core.lock();
    return core ? core->database.get() : nullptr;
}

Task<DataSnapshot> DatabaseReference::GetValueAsync() const {
    Database* db = Db();
    if (!db) return CanceledLater<DataSnapshot>();
    if (!m_valid) return FailLater<DataSnapshot>(DatabaseError::InvalidPath, "Invalid path");
    return db->Read(m_path);
}

Task<void> DatabaseReference::SetValueAsync(const nlohmann::json& value) const {
    Database* db = Db();
    if (!db) return CanceledLater<void>();
    if (!m_valid) return FailLater<void>(DatabaseError::InvalidPath, "Invalid path");
    return db->Write(m_path, false, value);
}

Task<void> DatabaseReference::SetRawJsonValueAsync(std::string_view json) const {
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded()) {
        // A destroyed backend is reported ahead of bad JSON, in the same order as the other calls
        // that check for it first.
        if (!Db()) return CanceledLater<void>();
        return FailLater<void>(DatabaseError::InvalidData, "The value is not valid JSON");
    }
    return SetValueAsync(value);
}

Task<void> DatabaseReference::UpdateChildrenAsync(const nlohmann::json& children) const {
    Database* db = Db();
    if (!db) return CanceledLater<void>();
    if (!m_valid) return FailLater<void>(DatabaseError::InvalidPath, "Invalid path");
    return db->Write(m_path, true, children);
}

Task<void> DatabaseReference::RemoveValueAsync() const {
    // Removal is a write of null and goes through the same checks, queue and task as any other
    // value.
    return SetValueAsync(nullptr);
}

void DatabaseReference::KeepSynced(bool keep) const {
    if (Database* db = Db(); db && m_valid) db->KeepSynced(m_path, keep);
}

// Returns 0 when the backend is gone, and the listener is then not called. An invalid path still
// gets an id; the error reaches the listener in the next pass, which also removes it.
ListenerId DatabaseReference::AddValueListener(ValueListener listener) const {
    Database* db = Db();
    if (!db) return 0;
    TaskError error;
    if (!m_valid) error = {Code(DatabaseError::InvalidPath), "Invalid path"};
    return db->Listen(m_path, error, std::move(listener));
}

void DatabaseReference::RemoveValueListener(ListenerId id) const {
    if (Database* db = Db()) db->RemoveValueListener(id);
}

// --- Database ---

Database::Database(detail::Core& core) : m_core(core) {
    // Writes restored here have no entry in m_writeTasks, since the tasks belonged to the earlier
    // run. The loaded regions let reads answer offline from what that run had synced.
    for (auto& w : m_core.device->LoadPending()) m_pending.push_back(std::move(w));
    m_synced = m_core.device->LoadSyncedRegions();
    // Writes left by an earlier run go out as soon as the hosted side is reachable.
    if (!m_pending.empty()) ScheduleSync(false);
}

// Posts directly because the Core is being destroyed, and work sent through Core::Post would find
// its weak reference expired. The rows in the device store are left in place for the next run.
Database::~Database() {
    for (auto& [seq, task] : m_writeTasks)
        detail::PostToMainThread([task = task]() mutable {
            task.SetCanceled("The backend was shut down; the write stays queued on the device");
        });
}

DatabaseReference Database::GetReference(std::string_view path) const {
    return DatabaseReference(m_core.weak_from_this(), std::string(path), detail::IsValidPath(path));
}

void Database::GoOnline() {
    m_connected = true;
    ScheduleSync(true);
}

void Database::GoOffline() {
    m_connected = false;
}

// Two separate switches: the app's GoOnline and GoOffline, and the device's reachability. Both
// must be on before anything is exchanged with the hosted side.
bool Database::IsOnline() const {
    return m_connected && m_core.reachable;
}

// Gives an empty string when nobody is signed in, and the access rules are then asked about that
// empty id.
std::string Database::CurrentUid() const {
    const UserPtr user = m_core.auth ? m_core.auth->CurrentUser() : nullptr;
    return user ? user->UserId() : std::string();
}

Task<DataSnapshot> Database::Read(const std::string& path) {
    TaskSource<DataSnapshot> task;
    // The rules are checked for the user who asked, not whoever is signed in a frame later.
    m_core.Post([task, path, uid = CurrentUid()](
                    detail::Core& core) mutable { core.database->ProcessRead(path, uid, task); },
                [task]() mutable { task.SetCanceled("The backend was shut down"); });
    return task.GetTask();
}

void Database::ProcessRead(const std::string& path, const std::string& uid,
                           TaskSource<DataSnapshot>& task) {
    auto offline = [this, path](TaskSource<DataSnapshot>& t) {
        try {
            if (!HasCompleteLocalCopy(path)) {
                t.SetError(Code(DatabaseError::Disconnected),
                           "The client is offline and has no local copy of this path");
                return;
            }
            t.SetResult(DataSnapshot(path, LocalView(path, nullptr)));
        } catch (const detail::SqliteError& e) {
            engine::Log::Error(std::string("[Database] ") + e.what());
            t.SetError(Code(DatabaseError::StorageFailure), "The local storage failed");
        }
    };
    if (!IsOnline()) {
        offline(task);
        return;
    }
    // What this device queued goes out first; meanwhile the answer shows it on top.
    if (!m_pending.empty()) ScheduleSync(false);
    m_core.CallAs(uid, "db/get", {{"path", path}},
                  [this, path, task, offline](const detail::HostedReply& reply) mutable {
                      if (reply.Unreachable()) {
                          offline(task);
                          return;
                      }
                      if (!reply.ok()) {
                          task.SetError(Code(ErrorOf(reply)), MessageOf(reply));
                          return;
                      }
                      detail::LeafMap leaves;
                      detail::Flatten(path, reply.body.value("value", nlohmann::json()), &leaves);
                      task.SetResult(DataSnapshot(path, LocalView(path, &leaves)));
                  });
}

Task<void> Database::Write(const std::string& path, bool update, nlohmann::json value) {
    std::string error;
    Writes writes;
    if (update) {
        if (!detail::ExpandUpdate(path, value, &writes, &error))
            return FailLater<void>(DatabaseError::InvalidData, error);
    } else {
        if (!detail::IsValidValue(path, value, &error))
            return FailLater<void>(DatabaseError::InvalidData, error);
        writes.emplace_back(path, value);
    }
    // The hosted side's rules decide; a refused write fails its task when it is sent.
    const std::string uid = CurrentUid();
    if (uid.empty()) return FailLater<void>(DatabaseError::PermissionDenied, kPermissionDenied);
    if (writes.empty()) {
        TaskSource<void> done;
        detail::PostToMainThread([done]() mutable { done.SetResult(); });
        return done.GetTask();
    }

    detail::PendingWrite w;
    w.uid = uid;
    w.update = update;
    w.path = path;
    w.value = std::move(value);
    try {
        w.seq = m_core.device->AddPending(w.uid, w.update, w.path, w.value);
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Database] ") + e.what());
        return FailLater<void>(DatabaseError::StorageFailure, "The local storage failed");
    }
    TaskSource<void> task;
    m_writeTasks.emplace(w.seq, task);
    m_pending.push_back(std::move(w));
    ScheduleSync(false);
    return task.GetTask();
}

void Database::KeepSynced(const std::string& path, bool keep) {
    // Ending it only stops later refreshes. The copy already stored stays known in m_synced and
    // can still answer offline reads.
    if (!keep) {
        m_kept.erase(path);
        return;
    }
    if (m_kept.insert(path).second) ScheduleSync(true);
}

// Registers at once, but the first callback comes from a later pass. An empty last value makes
// that first delivery happen even when the value is null.
ListenerId Database::Listen(const std::string& path, TaskError error, ValueListener fn) {
    const ListenerId id = ++m_nextListener;
    m_listeners.emplace(id, Listener{path, std::move(fn), std::nullopt, std::move(error)});
    ScheduleSync(true);
    return id;
}

// A pass already posted is reused, and a refresh asked for by any caller is remembered for it.
// Writes pass false because a successful Flush asks for the refresh itself.
void Database::ScheduleSync(bool refresh) {
    m_refreshNeeded = m_refreshNeeded || refresh;
    if (m_syncScheduled) return;
    m_syncScheduled = true;
    m_core.Post([](detail::Core& core) { core.database->Sync(); });
}

void Database::Sync() {
    m_syncScheduled = false;
    try {
        if (IsOnline()) {
            Flush();
            if (m_flushing == 0 && m_refreshNeeded) {
                m_refreshNeeded = false;
                RefreshSyncedRegions();
            }
        }
        NotifyListeners();
    } catch (const detail::SqliteError& e) {
        engine::Log::Error(std::string("[Database] ") + e.what());
    }
}

void Database::Flush() {
    // One write in flight at a time keeps them in order; an embedded hosted side answers inside
    // the call, so the loop sends the whole queue at once there.
    while (m_flushing == 0 && !m_pending.empty() && IsOnline()) {
        const detail::PendingWrite w = m_pending.front();
        ++m_flushing;
        m_core.CallAs(w.uid, "db/write",
                      {{"path", w.path}, {"update", w.update}, {"value", w.value}},
                      [this, seq = w.seq](const detail::HostedReply& reply) {
                          --m_flushing;
                          OnWriteAnswered(seq, reply);
                      });
        if (m_flushing != 0 || m_flushStalled) break;
    }
    m_flushStalled = false;
}

void Database::OnWriteAnswered(std::int64_t seq, const detail::HostedReply& reply) {
    if (m_pending.empty() || m_pending.front().seq != seq) return;
    if (reply.Unreachable()) {
        // Stays first in the queue and goes out with the next pass.
        m_flushStalled = true;
        return;
    }
    if (!reply.ok())
        engine::Log::Warning("[Database] a queued write was refused: " + MessageOf(reply));
    try {
        m_core.device->RemovePending(seq);
    } catch (const detail::SqliteError& e) {
        // Sent again after a restart; a replacement applied twice leaves the same value.
        engine::Log::Error(std::string("[Database] ") + e.what());
    }
    m_pending.pop_front();
    m_refreshNeeded = true;
    std::optional<TaskSource<void>> task;
    if (auto it = m_writeTasks.find(seq); it != m_writeTasks.end()) {
        task = it->second;
        m_writeTasks.erase(it);
    }
    // The rest of the queue, the refresh and the listeners follow in the next pass.
    ScheduleSync(true);
    if (!task) return;
    if (reply.ok())
        task->SetResult();
    else
        task->SetError(Code(ErrorOf(reply)), MessageOf(reply));
}

void Database::RefreshSyncedRegions() {
    const std::string uid = CurrentUid();
    std::set<std::string> wanted = m_kept;
    for (const auto& [id, l] : m_listeners)
        if (l.error.code == 0) wanted.insert(l.path);
    for (const std::string& path : wanted) {
        ++m_refreshing;
        m_core.CallAs(uid, "db/get", {{"path", path}},
                      [this, path](const detail::HostedReply& reply) {
                          --m_refreshing;
                          OnRegionAnswered(path, reply);
                      });
    }
}

void Database::OnRegionAnswered(const std::string& path, const detail::HostedReply& reply) {
    if (reply.Unreachable()) return;
    if (!reply.ok()) {
        // Listeners of a path the rules close hear the error once and are dropped.
        for (auto& [id, l] : m_listeners)
            if (l.path == path && l.error.code == 0)
                l.error = {Code(ErrorOf(reply)), MessageOf(reply)};
    } else {
        detail::LeafMap leaves;
        detail::Flatten(path, reply.body.value("value", nlohmann::json()), &leaves);
        try {
            m_core.device->StoreRegion(path, leaves);
            m_synced.insert(path);
        } catch (const detail::SqliteError& e) {
            engine::Log::Error(std::string("[Database] ") + e.what());
        }
    }
    if (m_refreshing == 0) NotifyListeners();
}

void Database::NotifyListeners() {
    std::vector<ListenerId> ids;
    for (const auto& [id, l] : m_listeners) ids.push_back(id);
    for (ListenerId id : ids) {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end()) continue;  // removed by an earlier callback
        Listener& l = it->second;
        if (l.error.code != 0) {
            ValueListener fn = std::move(l.fn);
            const std::string path = l.path;
            const TaskError error = l.error;
            m_listeners.erase(it);
            if (fn) fn(ValueChange{DataSnapshot(path, nullptr), error});
            continue;
        }
        if (!HasCompleteLocalCopy(l.path)) continue;  // nothing known yet
        nlohmann::json value = LocalView(l.path, nullptr);
        std::string dump = value.dump();
        if (l.lastDelivered == dump) continue;
        l.lastDelivered = std::move(dump);
        ValueListener fn = l.fn;  // the listener may remove itself
        if (fn) fn(ValueChange{DataSnapshot(l.path, std::move(value)), {}});
    }
}

nlohmann::json Database::LocalView(const std::string& path, const detail::LeafMap* hosted) {
    detail::LeafMap leaves = hosted ? *hosted : m_core.device->Cache().ReadRegion(path);
    for (const detail::PendingWrite& w : m_pending)
        for (const auto& [target, value] : Expand(w))
            if (detail::IsRelated(target, path)) detail::SetInLeafMap(&leaves, target, value);
    return detail::Unflatten(path, leaves);
}

// A synced region answers for itself and everything below it, even when the value there is null. A
// queued replacement of "a/b" likewise settles "a/b/c", but not "a", whose other children remain
// unknown.
bool Database::HasCompleteLocalCopy(const std::string& path) const {
    for (const std::string& region : m_synced)
        if (detail::IsAtOrBelow(path, region)) return true;
    // A queued replacement at or above the path decides its whole value.
    for (const detail::PendingWrite& w : m_pending)
        for (const auto& [target, value] : Expand(w))
            if (detail::IsAtOrBelow(path, target)) return true;
    return false;
}

}  // namespace sdk::backend
