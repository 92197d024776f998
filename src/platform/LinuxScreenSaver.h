#pragma once

#include "services/ScreenSaver.h"

// Starts the screen saver: org.freedesktop.ScreenSaver.SetActive(true) on the session bus, and when that is
// not there or refuses, `xdg-screensaver activate` (started with an argument list, not waited for).
class LinuxScreenSaver final : public IScreenSaver {
public:
    bool Activate() override;
};
