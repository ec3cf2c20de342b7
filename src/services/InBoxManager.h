#pragma once
// Counts the inbox posts waiting for the player. The reward popup reads and lowers the counts
// as it hands the posts out. Main thread only.
#include "framework/MnSingleton.h"

namespace Platform {
class InBox;
}

class InBoxManager : public MnSingleton<InBoxManager> {
public:
    // Without network reachability nothing (no inbox this run). Otherwise clears both
    // arrived flags, listens to the inbox's two events, fetches the all-users posts and starts
    // watching the user's inbox. An answer with posts sets its kind's flag and count (the
    // length of the last answer); an answer without (an error) changes nothing.
    void Initialize();
    // Network reachable, at least one kind arrived and at least one count not 0.
    bool CanPopupOpned() const;

    bool isAllUserPostInBox = false;
    bool isUserPostInBox = false;
    int allUserRewardCount = 0;
    int userRewardCount = 0;

    void Kel_OnAwake() override { DontDestroyOnLoad(); }
    void Kel_OnDestroy() override { Unsubscribe(); }

private:
    void Unsubscribe();
    Platform::InBox* _subscribedTo = nullptr;
    int _allUsersHandler = 0;
    int _userHandler = 0;
};
