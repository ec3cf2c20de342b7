/*
 * Keeps the post counts from the inbox's answers and decides from them whether the reward popup
 * may open. Initialize subscribes to the inbox events first and then starts the fetches; the
 * handlers fill in flags and counts when answers come.
 */
#include "services/InBoxManager.h"

#include <exception>
#include <string>

#include "engine/Object.h"
#include "framework/Kel_Utils.h"
#include "framework/MnDebug.h"
#include "services/InBox.h"

void InBoxManager::Initialize() {
    if (!Kel_Utils::IsNetworkConnected()) return;
    isAllUserPostInBox = false;
    isUserPostInBox = false;

    // Initializing again replaces the handlers instead of doubling them.
    Unsubscribe();
    Platform::InBox& inbox = Platform::InBox::Instance();
    // Both handlers test it first, so an event raised after this object is gone changes nothing.
    engine::Ref<InBoxManager> self(this);
    _allUsersHandler = inbox.OnRecivedAllUserInBox.Add([self](const Platform::AllUserPostArgs& a) {
        if (!self || !a.allUserPosts) return;
        self->isAllUserPostInBox = true;
        self->allUserRewardCount = static_cast<int>(a.allUserPosts->size());
    });
    _userHandler = inbox.OnRecivedUserInBox.Add([self](const Platform::UserPostArgs& a) {
        if (!self || !a.userPosts) return;
        self->isUserPostInBox = true;
        self->userRewardCount = static_cast<int>(a.userPosts->size());
    });
    // Recorded before the calls that can throw, so Unsubscribe can still remove both handlers
    // after a failure.
    _subscribedTo = &inbox;

    // A missing user id is a wiring error; the game goes on without an inbox.
    try {
        inbox.AddAllUserInBoxHandler();
        inbox.AddUserInBoxHandler();
    } catch (const std::exception& e) {
        MnDebug::LogError(std::string("[InBoxManager] ") + e.what());
    }
}

// An empty list sets its flag but leaves a count of 0: with both flags set, counts 0 and 0 give
// false, 0 and 2 give true.
bool InBoxManager::CanPopupOpned() const {
    return Kel_Utils::IsNetworkConnected() && (isAllUserPostInBox || isUserPostInBox) &&
           (allUserRewardCount != 0 || userRewardCount != 0);
}

void InBoxManager::Unsubscribe() {
    if (!_subscribedTo) return;
    _subscribedTo->OnRecivedAllUserInBox.Remove(_allUsersHandler);
    _subscribedTo->OnRecivedUserInBox.Remove(_userHandler);
    _subscribedTo = nullptr;
    _allUsersHandler = _userHandler = 0;
}
