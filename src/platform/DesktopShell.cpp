#include "DesktopShell.h"

#include <QDesktopServices>

bool DesktopShell::OpenUrl(const QUrl& url) {
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
