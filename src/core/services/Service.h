#pragma once

#include <QtGlobal>

// One replaceable instance per service interface. main() installs the real forms; tests install fakes.
// The slot does not own the instance: whoever installs it keeps it alive for as long as it is installed.
template <class T> class Service {
public:
    static T& Get() {
        // Every build stops here with the service's name rather than running on into a null dereference.
        if (Slot() == nullptr)
            qFatal("A service was used before one was installed: %s", Q_FUNC_INFO);
        return *Slot();
    }
    static bool IsSet() { return Slot() != nullptr; }
    static void Set(T* instance) { Slot() = instance; }

private:
    static T*& Slot() {
        static T* instance = nullptr;
        return instance;
    }
};

// Installs a service for the lifetime of the guard and restores the previous one afterwards.
template <class T> class ServiceGuard {
public:
    explicit ServiceGuard(T* instance) : previous_(Service<T>::IsSet() ? &Service<T>::Get() : nullptr) {
        Service<T>::Set(instance);
    }
    ~ServiceGuard() { Service<T>::Set(previous_); }
    ServiceGuard(const ServiceGuard&) = delete;
    ServiceGuard& operator=(const ServiceGuard&) = delete;

private:
    T* previous_;
};
