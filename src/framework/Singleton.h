#pragma once
// Base of plain (non-component) singletons. T derives from Singleton<T>, keeps its
// parameterless constructor private or protected and befriends Singleton<T>:
//     class Registry : public Singleton<Registry> {
//         friend class Singleton<Registry>;
//         Registry() = default;
//     };
// The first use from any thread creates exactly one object.
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "framework/MnTypeName.h"

template <class T>
class Singleton {
public:
    // The one instance, created on first use. Shared ownership keeps an object alive for a
    // caller that still holds it after Destory().
    static std::shared_ptr<T> Instance() {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_instance) CreateLocked();
        return _instance;
    }

    // Creates the instance if there is none. Throws, leaving it absent, when T has a public
    // default constructor, has no reachable private or protected one, or its constructor
    // throws (the failure is nested as the cause).
    static std::shared_ptr<T> CreateInstance() {
        std::lock_guard<std::mutex> guard(_lock);
        return CreateLocked();
    }

    virtual void Reset() {}

    // Forgets the instance; the next Instance() creates a fresh one.
    void Destory() {
        std::lock_guard<std::mutex> guard(_lock);
        _instance.reset();
    }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static std::shared_ptr<T> CreateLocked() {
        if (_instance) return _instance;
        // Checked from outside T: true only for a public default constructor.
        if constexpr (std::is_default_constructible_v<T>) {
            throw std::logic_error(MnTypeName<T>() + " shouldn't have public constructor.");
        } else if constexpr (!requires { new T(); }) {
            // Checked from here: reachable only through friendship with Singleton<T>.
            throw std::logic_error(MnTypeName<T>() +
                                   " should have private or protected constructor");
        } else {
            try {
                _instance = std::shared_ptr<T>(new T());
            } catch (...) {
                std::throw_with_nested(
                    std::runtime_error("The singleton couldn't be constructed, check if " +
                                       MnTypeName<T>() + " has a default constructor"));
            }
            return _instance;
        }
    }

    static inline std::shared_ptr<T> _instance;
    static inline std::mutex _lock;
};
