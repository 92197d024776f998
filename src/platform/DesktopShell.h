#pragma once

#include "services/Shell.h"

// Opens documents, web addresses and mail links with the desktop's registered programs
// (QDesktopServices, which goes through the desktop portal or xdg-open with an argument list, never a shell).
class DesktopShell final : public IShell {
public:
    bool OpenUrl(const QUrl& url) override;
};
