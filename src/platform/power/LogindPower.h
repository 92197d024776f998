#pragma once

#include "services/Power.h"

// org.freedesktop.login1.Manager on the system bus. A refusal (no logind, not allowed) reads as false.
class LogindPower final : public IPower {
public:
    bool CanPowerOff() override;
    bool CanReboot() override;
    bool PowerOff() override;
    bool Reboot() override;
};
