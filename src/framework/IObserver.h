#pragma once
// The receiving side of the observer pair.
#include <any>
#include <memory>

#include "framework/Message.h"

class IObserver {
public:
    virtual ~IObserver() = default;

    // Called synchronously by the subject, in registration order. customData is empty or
    // what the message carries (a burst position for BallDestroy). May register or remove
    // observers; those changes apply from the next message on.
    virtual void ReceviedMessage(Message message, const std::any& customData) = 0;

    // Expires when this observer is destroyed, so subjects skip and forget it instead of
    // calling a freed object.
    std::weak_ptr<const void> ObserverToken() const { return _token; }

protected:
    IObserver() = default;
    // A copy is a different observer with its own registrations.
    IObserver(const IObserver&) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it copies nothing, so self is safe.
    IObserver& operator=(const IObserver&) { return *this; }

private:
    std::shared_ptr<const int> _token = std::make_shared<const int>(0);
};
