#pragma once

#include "services/Power.h"

#include <QDBusConnection>

#include <utility>

// org.freedesktop.login1.Manager on the system bus. A refusal (no logind, not allowed, no answer in time)
// reads as false. Each call waits kTimeoutMs at most, and the countdown window keeps painting meanwhile.
class LogindPower final : public IPower {
public:
    static constexpr int kTimeoutMs = 3000;

    explicit LogindPower(QDBusConnection bus = QDBusConnection::systemBus(), int timeoutMs = kTimeoutMs)
        : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

    bool CanPowerOff() override;
    bool CanReboot() override;
    bool PowerOff() override;
    bool Reboot() override;

private:
    bool Can(const QString& method);
    bool Ask(const QString& method);

    QDBusConnection bus_;
    int timeoutMs_;
};
