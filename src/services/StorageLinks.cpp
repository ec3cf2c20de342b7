/*
 * Passes the profile storage's calls on to the cloud database, analytics, attribution and the
 * time-stamp manager. Install publishes one object through IStorageLinks::SetInstance, and calls
 * reach the services from there. The object keeps no state: the database is looked up afresh on
 * each call, so one that appears or goes away later is noticed without a new Install.
 */
#include "services/StorageLinks.h"

#include <memory>
#include <utility>

#include "analytics/Kel_AppsFlyer.h"
#include "analytics/Kel_FirebaseAnalyticsManager.h"
#include "services/Database.h"
#include "services/FirebaseManager.h"
#include "services/Kel_TimeStampManager.h"

namespace {

using Analytics = Kel_FirebaseAnalyticsManager;

// Null when there is no FirebaseManager instance or when it has no database. The shared_ptr keeps
// the database alive while the caller uses it.
std::shared_ptr<Platform::Database> CloudDatabase() {
    FirebaseManager* firebase = FirebaseManager::ExistingInstance();
    return firebase ? firebase->GetDatabase() : nullptr;
}

}  // namespace

void StorageLinks::Install() {
    static StorageLinks links;
    IStorageLinks::SetInstance(&links);
}

bool StorageLinks::HasCloud() {
    return CloudDatabase() != nullptr;
}

// Without a database the callback is dropped uncalled, so a caller that waits for an answer must
// ask HasCloud first.
void StorageLinks::ReadKeptSynced(const std::string& path, ReadCallback callback) {
    auto db = CloudDatabase();
    if (!db) return;
    db->KeepSynced(path, true);
    db->Read(path, [callback = std::move(callback)](const std::optional<std::string>& json,
                                                    Platform::Database::STATUS status) {
        // Every status but FAULT counts as Success, and json is passed on as it came, so the
        // callback must handle nullopt itself.
        callback(json, status == Platform::Database::STATUS::FAULT ? ReadStatus::Fault
                                                                   : ReadStatus::Success);
    });
}

void StorageLinks::Write(const std::string& path, const std::string& json) {
    if (auto db = CloudDatabase()) db->Write(path, json);
}

void StorageLinks::AccountPermission(const std::string& uid, bool granted) {
    Analytics::Instance()->LogEventAccountPermission(uid, granted ? "TRUE" : "FALSE");
}

void StorageLinks::AccountCheck(const std::string& uid, bool isNewUser) {
    Analytics::Instance()->LogEventAccountCheck(
        uid, isNewUser ? Analytics::UserType::New : Analytics::UserType::Existing);
}

void StorageLinks::SignedUp(const std::string& uid, const std::string& platform) {
    Analytics::Instance()->LogEventSignUp(uid, platform);
}

void StorageLinks::FirstOpen() {
    Kel_AppsFlyer::Instance()->LogEventFirstOpen();
}

void StorageLinks::UserGroup(const std::string& uid, const std::string& group) {
    Analytics::Instance()->LogEventUserGroup(uid, group);
}

DateTime StorageLinks::CurrentTime() {
    return Kel_TimeStampManager::Instance()->GetCurrentTime()->dateTime;
}
