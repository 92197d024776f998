/*
 * Hands valid URLs to the desktop; a failure logs only the scheme, keeping the address out of the
 * log.
 */
#include "DesktopShell.h"

#include "PlatformLog.h"

#include <QDesktopServices>

bool DesktopShell::OpenUrl(const QUrl& url) {
    if (!url.isValid())
        return false;
    if (QDesktopServices::openUrl(url))
        return true;
    qCWarning(lcPlatform) << "No program of the desktop opened an address of scheme" << url.scheme();
    return false;
}
