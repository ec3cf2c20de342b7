#pragma once
// The profile storage's links to the backend's database, analytics, attribution and the game's
// clock (see data/IStorageLinks.h). Install runs once at start-up, before the profile loads.
#include "data/IStorageLinks.h"

class StorageLinks final : public IStorageLinks {
public:
    // Installs the one instance for the rest of the process; repeats are harmless.
    static void Install();

    bool HasCloud() override;
    void ReadKeptSynced(const std::string& path, ReadCallback callback) override;
    void Write(const std::string& path, const std::string& json) override;

    void AccountPermission(const std::string& uid, bool granted) override;
    void AccountCheck(const std::string& uid, bool isNewUser) override;
    void SignedUp(const std::string& uid, const std::string& platform) override;
    void FirstOpen() override;
    void UserGroup(const std::string& uid, const std::string& group) override;

    DateTime CurrentTime() override;
};
