/*
 * Makes a library button through ControlHost, connects its Click, then names it and sets its focus
 * and size.
 */
#include "widgets/StyledButton.h"

#include "widgets/BuddyLabel.h"
#include "widgets/ControlHost.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

QWidget* MakeStyledButton(const QString& caption, const QString& name, QWidget* parent,
                          std::function<void()> onClick) {
    QString error;
    QWidget* button = ControlHost::CreateCommandButton(caption, parent, &error);
    if (button == nullptr)
        qFatal("The OrvButton library passed the start-up check but makes no button: %s", qPrintable(error));
    ControlHost::ConnectEvent(button, "Click", parent, std::move(onClick));
    button->setObjectName(name);
    button->setAccessibleName(AccessibleCaption(caption));
    // Tab and clicks both give it the focus, which DialogKeys needs to press it on Space.
    button->setFocusPolicy(Qt::StrongFocus);
    // Wide enough for the caption with a margin, and never smaller than the usual dialog button.
    const QFontMetrics metrics = button->fontMetrics();
    // A caption 30 pixels wide needs 30 + 48 = 78, so 88 applies; one of 60 pixels gets 108.
    button->setMinimumSize(std::max(88, metrics.horizontalAdvance(AccessibleCaption(caption)) + 48),
                           std::max(28, metrics.height() + 12));
    return button;
}
