/*
 * Wraps the backend's database behind one pointer, mDatabase, which Detach clears for good. Calls
 * given a path build a reference from it, and the resulting task is either returned to the caller
 * or handed to Send, which logs a failure. Once the pointer is null, reads, updates and removes
 * get a task that fails, while plain writes return at once. Listeners stay in a map by key, since
 * removing one needs both its reference and its id.
 */
#include "services/Database.h"

#include <utility>

#include "framework/MnDebug.h"

namespace Platform {

namespace {

using sdk::backend::DatabaseError;
using sdk::backend::DataSnapshot;
using sdk::backend::Task;
using sdk::backend::TaskSource;

constexpr const char* kNull = "null";

// A task that fails on a later frame, as the backend's own refusals do.
template <class T>
Task<T> FailedTask(DatabaseError code, std::string message) {
    TaskSource<T> source;
    // The lambda holds a copy of the source, so the task can still be failed after this function
    // has returned; posting it lets the caller attach ContinueWith first.
    sdk::backend::detail::PostToMainThread(
        [source, code, message]() mutable { source.SetError(static_cast<int>(code), message); });
    return source.GetTask();
}

Task<void> Detached() {
    return FailedTask<void>(DatabaseError::Disconnected, "The database is gone");
}

// The JSON text as an object, or none (logged) when it is not one.
std::optional<nlohmann::json> ParseObject(const std::string& refs, const std::string& json) {
    // With exceptions turned off by the last argument, bad text gives a discarded value instead of
    // a throw. Valid JSON of another kind, such as [1,2], fails the object test.
    nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        MnDebug::LogError("[Database] Update refused, not a JSON object. refs : " + refs);
        return std::nullopt;
    }
    return value;
}

nlohmann::json ToObject(const std::map<std::string, nlohmann::json>& map) {
    // Starting from object() makes an empty map come out as {}; a default json would be null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : map) object[key] = value;
    return object;
}

}  // namespace

Database::Database(sdk::backend::Database& database) : mDatabase(&database) {}

Database::~Database() {
    Detach();
}

// A second call finds an empty map and a null pointer, so the destructor may run this again after
// FirebaseManager already has.
void Database::Detach() {
    // References know when their backend is gone, so removing is safe either way.
    for (auto& [key, registration] : mReadOnReference)
        registration.ref.RemoveValueListener(registration.id);
    mReadOnReference.clear();
    mDatabase = nullptr;
}

// Dereferences mDatabase without a test, so each caller has to check it for null first.
sdk::backend::DatabaseReference Database::Ref(const std::string& refs) const {
    return mDatabase->GetReference(refs);
}

void Database::KeepSynced(const std::string& refs, bool isSynced) {
    if (!mDatabase) return;
    Ref(refs).KeepSynced(isSynced);
}

// There is no null test here because ReadAsync returns a failing task after Detach, and that case
// then takes the same FAULT branch as a refused read.
void Database::Read(const std::string& refs, ReadCallback callback) {
    ReadAsync(refs).ContinueWith(
        [refs, callback = std::move(callback)](const Task<DataSnapshot>& task) {
            if (!callback) return;
            if (!task.IsCompletedSuccessfully()) {
                MnDebug::LogWarning("[Database] Read failed. refs : " + refs + ", " +
                                    task.Error().message);
                callback(std::string(kNull), STATUS::FAULT);
                return;
            }
            callback(task.Result().GetRawJsonValue(), STATUS::SUCCESS);
        });
}

Task<DataSnapshot> Database::ReadAsync(const std::string& refs) {
    if (!mDatabase)
        return FailedTask<DataSnapshot>(DatabaseError::Disconnected, "The database is gone");
    return Ref(refs).GetValueAsync();
}

std::string Database::ReadOn(const std::string& refs, ValueCallback callback) {
    // With readOnCount at 4, path "a/b" gives "a/b:4" and the next key ends in 5. The count rises
    // even when the database is gone; that key names no registration, so ReadOnOff ignores it.
    std::string key = refs + ":" + std::to_string(readOnCount);
    ++readOnCount;
    if (!mDatabase) return key;
    sdk::backend::DatabaseReference ref = Ref(refs);
    const sdk::backend::ListenerId id = ref.AddValueListener(
        [callback = std::move(callback)](const sdk::backend::ValueChange& change) {
            if (!callback) return;
            if (change.IsError()) {
                callback(kNull);
                return;
            }
            // A path with nothing in it becomes the text "null" here, whereas Read passes on none
            // for it.
            callback(change.snapshot.GetRawJsonValue().value_or(kNull));
        });
    mReadOnReference[key] = Registration{std::move(ref), id};
    return key;
}

void Database::ReadOnOff(const std::string& key) {
    const auto it = mReadOnReference.find(key);
    if (it == mReadOnReference.end()) return;
    // The kept reference is the path before the first colon of the key.
    it->second.ref.RemoveValueListener(it->second.id);
    mReadOnReference.erase(it);
}

void Database::Send(const std::string& what, const std::string& refs, Task<void> task) {
    task.ContinueWith([what, refs](const Task<void>& t) {
        if (!t.IsCompletedSuccessfully())
            MnDebug::LogWarning("[Database] " + what + " not taken. refs : " + refs + ", " +
                                t.Error().message);
    });
}

void Database::Write(const std::string& refs, const std::string& json) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetRawJsonValueAsync(json));
}

void Database::WriteValue(const std::string& refs, const std::string& value) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetValueAsync(value));
}

// Without this overload a string literal would pick the bool one, because pointer to bool is a
// standard conversion and beats the one to std::string. The null test is needed since std::string
// can't be built from a null pointer.
void Database::WriteValue(const std::string& refs, const char* value) {
    WriteValue(refs, std::string(value ? value : ""));
}

// The cast selects the 64-bit overload; without it this method would call itself.
void Database::WriteValue(const std::string& refs, int value) {
    WriteValue(refs, static_cast<std::int64_t>(value));
}

void Database::WriteValue(const std::string& refs, std::int64_t value) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetValueAsync(value));
}

void Database::WriteValue(const std::string& refs, double value) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetValueAsync(value));
}

void Database::WriteValue(const std::string& refs, bool value) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetValueAsync(value));
}

void Database::WriteValue(const std::string& refs,
                          const std::map<std::string, nlohmann::json>& value) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetValueAsync(ToObject(value)));
}

void Database::WriteValue(const std::string& refs, const std::vector<nlohmann::json>& value) {
    if (!mDatabase) return;
    Send("Write", refs, Ref(refs).SetValueAsync(nlohmann::json(value)));
}

// No null test is needed, as UpdteaValueAsync returns a failing task once detached and Send logs
// it.
void Database::UpdateValue(const std::string& refs,
                           const std::map<std::string, nlohmann::json>& map) {
    Send("Update", refs, UpdteaValueAsync(refs, map));
}

void Database::UpdateValue(const std::string& refs, const std::string& json) {
    Send("Update", refs, UpdteaValueAsync(refs, json));
}

Task<void> Database::UpdteaValueAsync(const std::string& refs,
                                      const std::map<std::string, nlohmann::json>& map) {
    if (!mDatabase) return Detached();
    return Ref(refs).UpdateChildrenAsync(ToObject(map));
}

Task<void> Database::UpdteaValueAsync(const std::string& refs, const std::string& json) {
    if (!mDatabase) return Detached();
    std::optional<nlohmann::json> children = ParseObject(refs, json);
    // ParseObject has already logged the refusal, but the task must fail too so that a caller
    // holding it finds out. Through UpdateValue, Send adds a warning of its own.
    if (!children) return FailedTask<void>(DatabaseError::InvalidData, "Not a JSON object");
    return Ref(refs).UpdateChildrenAsync(*children);
}

void Database::Remove(const std::string& refs) {
    Send("Remove", refs, RemoveAsync(refs));
}

Task<void> Database::RemoveAsync(const std::string& refs) {
    if (!mDatabase) return Detached();
    return Ref(refs).RemoveValueAsync();
}

void Database::GoOnline() {
    if (mDatabase) mDatabase->GoOnline();
}

void Database::GoOffline() {
    if (mDatabase) mDatabase->GoOffline();
}

}  // namespace Platform
