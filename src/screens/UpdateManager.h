#pragma once
// Whether the new-version popup is due: once per run, when the installed app is older than
// the version the server configuration publishes.
#include <string>

#include "framework/MnSingleton.h"
#include "screens/UIBase.h"

class UpdateManager : public MnSingleton<UpdateManager> {
public:
    bool isUpdatePopupOpened = false;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }

    // Not yet opened in this run, and the installed version is lower than
    // GameInfo::configInfo.version.androidVersion. An empty configured version is never newer.
    bool CanUpdatePopupOpen() const;
    // Marks the popup opened and shows the Update screen with `OnCompleted` as its completion.
    void ShowUpdatePopup(UIAction OnCompleted);

    // Dotted versions compared part by part as numbers, a missing part counting as 0, so
    // 1.0.9 < 1.0.10 < 1.1 = 1.1.0. Negative, zero or positive as in strcmp.
    static int CompareVersions(const std::string& a, const std::string& b);

    // The installed app's version: the build's unless set (tests, tools); empty restores it.
    static const std::string& InstalledVersion();
    static void SetInstalledVersion(std::string version);
};
