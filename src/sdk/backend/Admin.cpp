/*
 * Wraps an embedded hosted service in plain synchronous calls. Open creates the service on the
 * backend folder and hands it to the Admin, which owns it from then on. Each call packs its
 * arguments into a JSON body, passes it to HandleTrusted, and lets Check turn the reply into a
 * bool and an error text.
 */
#include "sdk/backend/Admin.h"

#include "backend/core/Service.h"
#include "sdk/backend/IdToken.h"

namespace sdk::backend {

namespace {
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Leaves *error untouched on success, so callers should go by the return value; a null error
// pointer is allowed.
bool Check(const hosted::Reply& reply, std::string* error) {
    if (reply.ok()) return true;
    return Fail(error, reply.body["error"].value("message", std::string("failed")));
}
}  // namespace

std::unique_ptr<Admin> Admin::Open(const std::string& dataDir, std::string* error) {
    if (dataDir.empty()) {
        Fail(error, "no data folder");
        return nullptr;
    }
    hosted::ServiceOptions options;
    options.dataDir = detail::BackendDir(dataDir);
    std::string reason;
    auto service = hosted::Service::Open(options, &reason);
    if (!service) {
        Fail(error, reason);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<Admin>(new Admin(std::move(service)));
}

Admin::Admin(std::unique_ptr<hosted::Service> service) : m_service(std::move(service)) {}
Admin::~Admin() = default;

nlohmann::json Admin::GetValue(std::string_view path, std::string* error) {
    const hosted::Reply r = m_service->HandleTrusted("admin/get", {{"path", path}});
    if (!Check(r, error)) return nullptr;
    // A reply without a "value" key gives JSON null, the same result as a failure; only *error
    // tells the two apart.
    return r.body.value("value", nlohmann::json());
}

bool Admin::SetValue(std::string_view path, const nlohmann::json& value, std::string* error) {
    return Check(m_service->HandleTrusted("admin/write", {{"path", path}, {"value", value}}),
                 error);
}

// Uses the same "admin/write" call as SetValue; the update flag is the only thing that marks the
// request as a change to children.
bool Admin::UpdateChildren(std::string_view path, const nlohmann::json& children,
                           std::string* error) {
    return Check(m_service->HandleTrusted("admin/write",
                                          {{"path", path}, {"update", true}, {"value", children}}),
                 error);
}

bool Admin::SendMessage(const std::string& token, const Message& message, std::string* error) {
    if (token.empty()) return Fail(error, "no registration token");
    // A message without an id gets a random one, while an id set by the caller is kept.
    nlohmann::json body = {
        {"messageId", message.messageId.empty() ? detail::RandomId(12) : message.messageId},
        {"from", message.from},
        {"notification", {{"title", message.title}, {"body", message.body}}},
        {"data", message.data}};
    return Check(m_service->HandleTrusted("admin/message", {{"token", token}, {"message", body}}),
                 error);
}

}  // namespace sdk::backend
