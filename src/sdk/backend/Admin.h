#pragma once
// The embedded hosted side's admin calls, for tools and tests: it reads and writes the tree
// without access rules and sends push messages. Synchronous; it opens its own connection to the
// store in <dataDir>/backend, so it may run in another process on the same data folder. Clients
// notice its changes during their next frame.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "sdk/backend/Messaging.h"

namespace sdk::backend {}  // namespace sdk::backend

namespace hosted {
class Service;
}

namespace sdk::backend {

class Admin {
public:
    // None, with the reason in *error, when the data folder can't be opened.
    static std::unique_ptr<Admin> Open(const std::string& dataDir, std::string* error = nullptr);
    ~Admin();

    // Null when the path holds nothing or on failure (then with the reason in *error).
    nlohmann::json GetValue(std::string_view path, std::string* error = nullptr);
    bool SetValue(std::string_view path, const nlohmann::json& value, std::string* error = nullptr);
    bool UpdateChildren(std::string_view path, const nlohmann::json& children,
                        std::string* error = nullptr);
    bool RemoveValue(std::string_view path, std::string* error = nullptr) {
        return SetValue(path, nullptr, error);
    }
    // Queues a message for the device with that registration token.
    bool SendMessage(const std::string& token, const Message& message,
                     std::string* error = nullptr);

private:
    explicit Admin(std::unique_ptr<hosted::Service> service);
    std::unique_ptr<hosted::Service> m_service;
};

}  // namespace sdk::backend
