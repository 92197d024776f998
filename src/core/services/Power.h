#pragma once

#include "services/Service.h"

// Shutting down and restarting the computer. Only the program creates the real form; no test links it.
class IPower {
public:
    virtual ~IPower() = default;
    // Whether the system lets this user shut down or restart now (the right to do it).
    virtual bool CanPowerOff() = 0;
    virtual bool CanReboot() = 0;
    // Ask the system; false when it refused or could not be reached.
    virtual bool PowerOff() = 0;
    virtual bool Reboot() = 0;
};

// Obtaining the right to shut down or restart: on Linux, asking logind whether this user may do it now.
inline bool EnableShutdownPrivilege(IPower& power, bool restart) {
    return restart ? power.CanReboot() : power.CanPowerOff();
}
