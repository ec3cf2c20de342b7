#pragma once
// Push messaging. The device gets a registration token once (kept in device.db, so it stays the
// same across runs); messages addressed to it (sent with Admin::SendMessage) are handed to the
// message listeners on the main thread while the device is online, each message once.
#include <functional>
#include <map>
#include <string>

#include "sdk/backend/ListenerId.h"
#include "sdk/backend/Task.h"

namespace sdk::backend {

namespace detail {
struct Core;
}

struct Message {
    std::string messageId;
    std::string from;
    std::string title;
    std::string body;
    std::map<std::string, std::string> data;
};

class Messaging {
public:
    // Made by Backend; makes the registration token on first use of the data folder.
    explicit Messaging(detail::Core& core);

    Task<std::string> GetTokenAsync();

    // Hears the registration token during a later frame after being added.
    using TokenListener = std::function<void(const std::string& token)>;
    ListenerId AddTokenReceivedListener(TokenListener listener);
    // Hears every message that arrives while it is registered.
    using MessageListener = std::function<void(const Message& message)>;
    ListenerId AddMessageReceivedListener(MessageListener listener);
    void RemoveListener(ListenerId id);

    // Tells the hosted side that this device's token belongs to the signed-in user, so messages
    // can be sent to that user's devices. Done at creation and whenever the user changes.
    void Register();

private:
    friend struct detail::Core;
    // Collects and delivers waiting messages; called when the hosted side changed or the
    // device came online.
    void Deliver();

    detail::Core& m_core;
    std::string m_token;
    std::map<ListenerId, TokenListener> m_tokenListeners;
    std::map<ListenerId, MessageListener> m_messageListeners;
    ListenerId m_nextListener = 0;
    bool m_taking = false;  // a request for waiting messages is under way
};

}  // namespace sdk::backend
