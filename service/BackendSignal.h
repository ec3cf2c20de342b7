#pragma once
// Tells a player's running game that its inbox changed: the game listens to its inbox branch of
// the backend database, so a post for one player touches that branch through game-backend's
// admin API ("app/inbox/users/<uid>").
#include <nlohmann/json.hpp>
#include <string>

namespace service {

// Either a game-backend server or the backend a game runs inside itself on its data folder.
struct BackendSignal {
    std::string url;           // game-backend's base address, e.g. http://127.0.0.1:8080
    std::string adminKeyFile;  // with url: the file holding the operators' credential
    std::string gameDataDir;   // or: the game's data folder, whose backend/ holds its store
    bool Wanted() const { return !url.empty() || !gameDataDir.empty(); }
};

// The admin write that touches the player's inbox branch ({"path", "update", "value"}).
nlohmann::json InboxSignalWrite(const std::string& uid, const std::string& postId);

// False with the reason when the credential can't be read or the backend refuses or can't be
// reached.
bool SignalInbox(const BackendSignal& backend, const std::string& uid, const std::string& postId,
                 std::string* error);

}  // namespace service
