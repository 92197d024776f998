#include "services/Shell.h"
#include "services/CoreLog.h"

#include <QDir>
#include <QRegularExpression>

namespace {
const qsizetype kPrefixLength = 5;

QString ExpandHome(const QString& path) {
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}
} // namespace

QUrl WorkTargetUrl(const QString& workText) {
    const QString target = workText.mid(kPrefixLength);
    if (workText.left(4) == QLatin1String("Mail")) {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        // DecodedMode: every character is data, so "?", "&" and "#" are encoded and stay in the address.
        url.setPath(target.trimmed(), QUrl::DecodedMode);
        return url;
    }
    const QString text = target.trimmed();
    if (text.isEmpty())
        return QUrl();
    // A scheme of two or more letters followed by ":" ("http:", "https:", "file:", "ftp:").
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch()) {
        QUrl url(text, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    const QString path = ExpandHome(text);
    if (QDir::isAbsolutePath(path))
        return QUrl::fromLocalFile(QDir::cleanPath(path));
    if (workText.left(4) == QLatin1String("Http")) {
        QUrl url = QUrl::fromUserInput(text);
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + path));
}

void OpenWorkTarget(const QString& workText) {
    const QUrl url = WorkTargetUrl(workText);
    if (!Service<IShell>::IsSet())
        return;
    // The reminder has fired either way; the target itself is not logged (it may name the user's files).
    if (!url.isValid())
        qCWarning(lcCore) << "A reminder's target is not a valid address; nothing was opened";
    else if (!Service<IShell>::Get().OpenUrl(url))
        qCWarning(lcCore) << "The desktop did not open a reminder's target (scheme" << url.scheme() << ")";
}
