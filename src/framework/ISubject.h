#pragma once
// The sending side of the observer pair: observers in registration order, each once.
#include <any>
#include <memory>
#include <vector>

#include "framework/IObserver.h"
#include "framework/Message.h"

class ISubject {
public:
    virtual ~ISubject() = default;

    // Appends the observer unless it is already registered.
    virtual void RegisterObserver(IObserver* observer);
    // Removes the observer if registered; otherwise nothing.
    virtual void RemoveObserver(IObserver* observer);
    // Calls ReceviedMessage on every observer in registration order, synchronously. The list
    // is read as it was when the call began; an observer removed meanwhile is skipped.
    virtual void NofityObserver(Message message, const std::any& customData = {});

    std::size_t ObserverCount() const;

protected:
    struct Registration {
        IObserver* observer;
        std::weak_ptr<const void> token;
        bool Live() const { return !token.expired(); }
    };
    std::vector<Registration> _observers;

private:
    bool IsRegistered(const IObserver* observer) const;
};
