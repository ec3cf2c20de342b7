#include "sdk/backend/Admin.h"

#include <vector>

#include "sdk/backend/IdToken.h"
#include "sdk/backend/ServerStore.h"
#include "sdk/backend/TreePath.h"

namespace sdk::backend {

namespace {
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}
}  // namespace

std::unique_ptr<Admin> Admin::Open(const std::string& dataDir, std::string* error) {
    if (dataDir.empty()) {
        Fail(error, "no data folder");
        return nullptr;
    }
    try {
        return std::unique_ptr<Admin>(
            new Admin(std::make_unique<detail::ServerStore>(detail::BackendDir(dataDir))));
    } catch (const detail::SqliteError& e) {
        Fail(error, e.what());
        return nullptr;
    }
}

Admin::Admin(std::unique_ptr<detail::ServerStore> server) : m_server(std::move(server)) {}
Admin::~Admin() = default;

nlohmann::json Admin::GetValue(std::string_view path, std::string* error) {
    std::string reason;
    if (!detail::IsValidPath(path, &reason)) {
        Fail(error, reason);
        return nullptr;
    }
    try {
        return m_server->Tree().Read(std::string(path));
    } catch (const detail::SqliteError& e) {
        Fail(error, e.what());
        return nullptr;
    }
}

bool Admin::SetValue(std::string_view path, const nlohmann::json& value, std::string* error) {
    std::string reason;
    if (!detail::IsValidPath(path, &reason) || !detail::IsValidValue(path, value, &reason))
        return Fail(error, reason);
    try {
        m_server->ApplyWrites({{std::string(path), value}});
        return true;
    } catch (const detail::SqliteError& e) {
        return Fail(error, e.what());
    }
}

bool Admin::UpdateChildren(std::string_view path, const nlohmann::json& children,
                           std::string* error) {
    std::string reason;
    std::vector<std::pair<std::string, nlohmann::json>> writes;
    if (!detail::IsValidPath(path, &reason) ||
        !detail::ExpandUpdate(std::string(path), children, &writes, &reason))
        return Fail(error, reason);
    try {
        m_server->ApplyWrites(writes);
        return true;
    } catch (const detail::SqliteError& e) {
        return Fail(error, e.what());
    }
}

bool Admin::SendMessage(const std::string& token, const Message& message, std::string* error) {
    if (token.empty()) return Fail(error, "no registration token");
    nlohmann::json body = {
        {"messageId", message.messageId.empty() ? detail::RandomId(12) : message.messageId},
        {"from", message.from},
        {"notification", {{"title", message.title}, {"body", message.body}}},
        {"data", message.data}};
    try {
        m_server->AddMessage(token, body.dump());
        return true;
    } catch (const detail::SqliteError& e) {
        return Fail(error, e.what());
    }
}

}  // namespace sdk::backend
