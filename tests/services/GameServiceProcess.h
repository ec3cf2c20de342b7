#pragma once
// The built game-service over a data folder of its own, for the game's side of the tests: the
// server (see support/GameService.h) and its operator command for adding posts.
#include <sqlite3.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/GameService.h"
#include "support/TempDir.h"

namespace servicestest {

using test_support::TempDir;

// The server for one test, on its own data folder.
class GameService {
public:
    explicit GameService(const std::string& country = "US")
        : m_server(std::vector<std::string>{"--data-dir", m_dir.path(), "--country", country}) {}
    int Port() const { return m_server.Port(); }
    std::string Url() const { return m_server.Url(); }

    // Adds a post with the operator command; its postId, or "" when the command failed.
    // `audience` is {"--all"} or {"--user", uid}.
    // `extra`: more options of the command.
    std::string AddPost(std::vector<std::string> audience, const std::string& title,
                        const std::string& items = R"([{"type":"coin","val":"","amount":100}])",
                        const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"post", "--data-dir", m_dir.path()};
        args.insert(args.end(), audience.begin(), audience.end());
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--title", title, "--items", items});
        const test_support::CommandResult command = test_support::RunCommand(args);
        const std::string line = command.out.substr(0, command.out.find('\n'));
        if (command.status != 0 || line.empty()) return {};
        const auto described = nlohmann::json::parse(line, nullptr, false);
        return described.is_object() ? described.value("postId", "") : "";
    }

    // A post whose items the operator command refuses today, as an earlier version stored it:
    // added with coins, then its items rewritten in the inbox database. Its postId, or "".
    std::string AddStoredPost(std::vector<std::string> audience, const std::string& title,
                              const std::string& items) {
        const std::string postId = AddPost(std::move(audience), title);
        sqlite3* db = nullptr;
        bool stored =
            !postId.empty() && sqlite3_open((m_dir.path() / "inbox.db").c_str(), &db) == SQLITE_OK;
        sqlite3_stmt* update = nullptr;
        stored = stored && sqlite3_prepare_v2(db, "UPDATE posts SET items = ?1 WHERE post_id = ?2",
                                              -1, &update, nullptr) == SQLITE_OK;
        stored = stored &&
                 sqlite3_bind_text(update, 1, items.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_bind_text(update, 2, postId.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(update);
        sqlite3_close(db);
        return stored ? postId : std::string();
    }

private:
    TempDir m_dir;  // made before the server and removed after it
    test_support::GameService m_server;
};

}  // namespace servicestest
