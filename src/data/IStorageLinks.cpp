/*
 * Holds the pointer to the installed links and a built-in substitute that answers while that
 * pointer is null. The substitute gives every account event the same three trace fields: event,
 * uid and value.
 */
#include "data/IStorageLinks.h"

#include "data/GameInfo.h"
#include "engine/Trace.h"

namespace {

class DeviceOnlyLinks final : public IStorageLinks {
public:
    bool HasCloud() override { return false; }
    // The callback is dropped, not called with a fault, so a caller that waits for an answer has
    // to check HasCloud first.
    void ReadKeptSynced(const std::string&, ReadCallback) override {}
    void Write(const std::string&, const std::string&) override {}

    void AccountPermission(const std::string& uid, bool granted) override {
        Event("account_permission", uid, granted ? "TRUE" : "FALSE");
    }
    void AccountCheck(const std::string& uid, bool isNewUser) override {
        Event("account_check", uid, isNewUser ? "new" : "existing");
    }
    void SignedUp(const std::string& uid, const std::string& platform) override {
        Event("sign_up", uid, platform);
    }
    void FirstOpen() override { Event("first_open", "", ""); }
    void UserGroup(const std::string& uid, const std::string& group) override {
        Event("user_group", uid, group);
    }

    DateTime CurrentTime() override { return GameInfo::GetNowTime(); }

private:
    static void Event(const char* event, const std::string& uid, const std::string& value) {
        engine::Trace::Emit("account", {{"event", event}, {"uid", uid}, {"value", value}});
    }
};

IStorageLinks* g_installed = nullptr;

}  // namespace

IStorageLinks& IStorageLinks::Instance() {
    static DeviceOnlyLinks deviceOnly;
    // The pointer is looked up on each call, so code that fetches the links anew follows a later
    // SetInstance, while a kept reference does not.
    return g_installed ? *g_installed : deviceOnly;
}

void IStorageLinks::SetInstance(IStorageLinks* links) {
    g_installed = links;
}
