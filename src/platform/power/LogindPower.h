#pragma once

#include "services/Power.h"

#include <QDBusConnection>

#include <optional>
#include <utility>

// org.freedesktop.login1.Manager on the system bus. A refusal (no logind, not allowed, no answer in time)
// reads as false. Each call waits kTimeoutMs at most, and the countdown window keeps painting meanwhile.
class LogindPower final : public IPower {
public:
    static constexpr int kTimeoutMs = 3000;

    // The system bus is connected to at the first question: most runs never ask one, and a start that
    // hands over to the running Quillon and ends must not touch D-Bus.
    LogindPower() = default;
    explicit LogindPower(QDBusConnection bus, int timeoutMs = kTimeoutMs)
        : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

    bool CanPowerOff() override;
    bool CanReboot() override;
    bool PowerOff() override;
    bool Reboot() override;

private:
    bool Can(const QString& method);
    bool Ask(const QString& method);
    const QDBusConnection& Bus();

    std::optional<QDBusConnection> bus_;
    int timeoutMs_ = kTimeoutMs;
};
