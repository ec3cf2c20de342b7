#pragma once
// The client's way to the hosted side: the game-backend server over HTTP when an address is
// given, otherwise the same request handler (backend/core/Service.h) run inside this process.
// Either way every answer reaches its callback on the main thread, in the order asked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/core/Service.h"

namespace sdk::backend::detail {

struct HostedReply {
    int status = 0;  // HTTP terms; 0 when the hosted side could not be reached
    nlohmann::json body = nlohmann::json::object();

    bool ok() const { return status == 200; }
    bool Unreachable() const { return status == 0 || status >= 500; }
    std::string Code() const;
    std::string Message() const;
};

class HostedLink {
public:
    using Done = std::function<void(const HostedReply&)>;
    virtual ~HostedLink() = default;
    // Embedded, `done` runs inside the call; remote, during a later frame (never after the link
    // is destroyed).
    virtual void Call(const std::string& op, const std::string& bearer, nlohmann::json body,
                      Done done) = 0;
    // The hosted side's change counter as last known; it moves whenever the tree or the waiting
    // messages change.
    virtual std::int64_t ChangeVersion() = 0;
    // The running handler when embedded; none for a remote server.
    virtual hosted::Service* Embedded() { return nullptr; }
    // Blocks until every call made so far has its answer queued for the main thread, or until
    // `timeout`; true when nothing is left in flight.
    virtual bool WaitIdle(std::chrono::milliseconds) { return true; }
    // Blocks until the change counter differs from `known`, or until `timeout`; true when it does.
    virtual bool WaitForChange(std::int64_t known, std::chrono::milliseconds) {
        return ChangeVersion() != known;
    }
};

// Blocks until every remote link of the process is idle (see WaitIdle), or until `timeout`;
// headless runs call it before each simulated frame so their frames do not depend on how fast
// the server answers.
bool WaitAllLinksIdle(std::chrono::milliseconds timeout);

// None, with the reason in *error, when the handler can't start.
std::unique_ptr<HostedLink> MakeEmbeddedLink(const hosted::ServiceOptions& options,
                                             std::string* error);
// baseUrl like "http://127.0.0.1:8080"; requests go to baseUrl + "/v1/" + op and the change
// counter is followed over the server-sent events of baseUrl + "/v1/events".
std::unique_ptr<HostedLink> MakeRemoteLink(const std::string& baseUrl);

}  // namespace sdk::backend::detail
