#pragma once

#include "services/Service.h"

// Starts the desktop's screen saver. Tests install a fake.
class IScreenSaver {
public:
    virtual ~IScreenSaver() = default;
    // False when no screen saver could be started; the program reports nothing.
    virtual bool Activate() = 0;
};
