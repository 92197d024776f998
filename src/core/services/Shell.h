#pragma once

#include "services/Service.h"

#include <QString>
#include <QUrl>

// Hands a document, web address or mail link to the program the desktop has registered for it.
// Never through a shell command line.
class IShell {
public:
    virtual ~IShell() = default;
    // The result is not looked at by the program: false only says the desktop refused.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The address to open for a reminder's action target: the five-character prefix ("File:", "Http:",
// "Mail:") followed by what the user typed.
// - "Mail" as the first four characters (case-sensitive): a mailto: link to the text from the sixth
//   character, the address percent-encoded so it cannot add headers or a body.
// - Otherwise the text from the sixth character: an address with a scheme ("https://...", "file:...") as it
//   is, an absolute or "~/" path as a local file, and anything else as a web address after "Http:" or a
//   file beneath the home folder after any other prefix.
// An invalid URL (nothing to open) for an empty target.
QUrl WorkTargetUrl(const QString& workText);

// Opens a reminder's action target through the shell service; does nothing when there is nothing to open or
// no shell service is installed. Reports nothing.
void OpenWorkTarget(const QString& workText);
