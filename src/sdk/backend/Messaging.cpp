/*
 * Gives the device a lasting token and brings it the messages waiting on the hosted side. Delivery
 * is a pull: Deliver asks for the messages sent to this token and calls the listeners from the
 * reply. Adding a listener posts work to the core, so the token or the first delivery follows
 * after the call. Both listener maps take their ids from one counter.
 */
#include "sdk/backend/Messaging.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Log.h"
#include "sdk/backend/Auth.h"
#include "sdk/backend/Core.h"
#include "sdk/backend/IdToken.h"

namespace sdk::backend {

namespace {
constexpr const char* kTokenKey = "push_token";

// Lenient on purpose of content: missing or non-string fields become empty, and data entries that
// are not strings are dropped. From {"data":{"a":"1","b":2}} the result holds a alone.
Message Parse(const std::string& body) {
    Message m;
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return m;
    auto text = [&](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    m.messageId = text(j, "messageId");
    m.from = text(j, "from");
    if (auto n = j.find("notification"); n != j.end() && n->is_object()) {
        m.title = text(*n, "title");
        m.body = text(*n, "body");
    }
    if (auto d = j.find("data"); d != j.end() && d->is_object())
        for (auto it = d->begin(); it != d->end(); ++it)
            if (it->is_string()) m.data[it.key()] = it->get<std::string>();
    return m;
}
}  // namespace

Messaging::Messaging(detail::Core& core) : m_core(core) {
    if (auto saved = m_core.device->Get(kTokenKey)) {
        m_token = *saved;
    } else {
        m_token = detail::RandomId(32);
        m_core.device->Put(kTokenKey, m_token);
    }
}

Task<std::string> Messaging::GetTokenAsync() {
    TaskSource<std::string> task;
    // Goes through core.messaging at the time it runs and captures no this. The second function
    // cancels the task, so that someone waiting on it still gets an end.
    m_core.Post([task](detail::Core& core) mutable { task.SetResult(core.messaging->m_token); },
                [task]() mutable { task.SetCanceled("The backend was shut down"); });
    return task.GetTask();
}

ListenerId Messaging::AddTokenReceivedListener(TokenListener listener) {
    const ListenerId id = ++m_nextListener;
    m_tokenListeners.emplace(id, std::move(listener));
    // Captures the id and looks it up later, so a listener removed in the meantime is not called.
    m_core.Post([id](detail::Core& core) {
        Messaging& self = *core.messaging;
        auto it = self.m_tokenListeners.find(id);
        if (it == self.m_tokenListeners.end()) return;
        // Copied because the listener may remove itself, which would destroy the stored function
        // while it runs.
        TokenListener fn = it->second;
        fn(self.m_token);
    });
    return id;
}

ListenerId Messaging::AddMessageReceivedListener(MessageListener listener) {
    const ListenerId id = ++m_nextListener;
    m_messageListeners.emplace(id, std::move(listener));
    // Messages sent while nobody listened are waiting on the hosted side.
    m_core.Post([](detail::Core& core) { core.messaging->Deliver(); });
    return id;
}

void Messaging::RemoveListener(ListenerId id) {
    // Ids are unique across both maps, so at most one of these erases finds something.
    m_tokenListeners.erase(id);
    m_messageListeners.erase(id);
}

void Messaging::Register() {
    const UserPtr user = m_core.auth ? m_core.auth->CurrentUser() : nullptr;
    if (!user || !m_core.reachable) return;
    m_core.CallAs(user->UserId(), "push/register", {{"token", m_token}},
                  [](const detail::HostedReply& reply) {
                      // An unreachable backend is passed over quietly; a refusal by the hosted
                      // side is logged.
                      if (!reply.ok() && !reply.Unreachable())
                          engine::Log::Warning("[Messaging] the token was not registered: " +
                                               reply.Message());
                  });
}

void Messaging::Deliver() {
    // With no listener the messages are left waiting on the hosted side, and m_taking holds back a
    // second request while one is under way.
    if (!m_core.reachable || m_messageListeners.empty() || m_taking) return;
    // Must be set before the call: an embedded link runs the reply inside it, and setting the flag
    // afterwards would leave it true and block later deliveries.
    m_taking = true;
    m_core.hosted->Call(
        "push/take", "", {{"token", m_token}}, [this](const detail::HostedReply& reply) {
            m_taking = false;
            if (!reply.ok()) {
                if (!reply.Unreachable()) engine::Log::Error("[Messaging] " + reply.Message());
                return;
            }
            for (const auto& body : reply.body.value("messages", nlohmann::json::array())) {
                if (!body.is_string()) continue;
                const Message message = Parse(body.get<std::string>());
                const auto listeners = m_messageListeners;  // a listener may remove listeners
                // Walks the copy but checks the live map, so a listener removed by an earlier one
                // is skipped for this message, and one added meanwhile starts with the next.
                for (const auto& [id, fn] : listeners)
                    if (m_messageListeners.count(id) && fn) fn(message);
            }
        });
}

}  // namespace sdk::backend
