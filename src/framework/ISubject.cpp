/*
 * Pairs each observer's address with a token that expires on its destruction, and checks that
 * token before calling through the address. Expired entries are erased on the next registration or
 * removal.
 */
#include "framework/ISubject.h"

#include <algorithm>

bool ISubject::IsRegistered(const IObserver* observer) const {
    return std::any_of(_observers.begin(), _observers.end(),
                       [&](const Registration& r) { return r.observer == observer && r.Live(); });
}

void ISubject::RegisterObserver(IObserver* observer) {
    if (!observer) return;
    // A destroyed observer's entry could share an address with a new one: forget it first.
    std::erase_if(_observers, [](const Registration& r) { return !r.Live(); });
    if (IsRegistered(observer)) return;
    _observers.push_back(Registration{observer, observer->ObserverToken()});
}

void ISubject::RemoveObserver(IObserver* observer) {
    std::erase_if(_observers,
                  [&](const Registration& r) { return r.observer == observer || !r.Live(); });
}

void ISubject::NofityObserver(Message message, const std::any& customData) {
    if (_observers.empty()) return;
    // Delivery walks a copy because a receiver may change the list, which would invalidate
    // iterators into it.
    const std::vector<Registration> snapshot = _observers;
    for (const Registration& r : snapshot) {
        // The token is tested before the pointer is used; the second test catches removals made
        // during this message. If A removes B, B is skipped.
        if (!r.Live() || !IsRegistered(r.observer)) continue;
        r.observer->ReceviedMessage(message, customData);
    }
}

std::size_t ISubject::ObserverCount() const {
    return static_cast<std::size_t>(std::count_if(_observers.begin(), _observers.end(),
                                                  [](const Registration& r) { return r.Live(); }));
}
