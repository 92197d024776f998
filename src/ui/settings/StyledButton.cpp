/*
 * Builds a button from the control library, or a QPushButton if that fails, and gives either one
 * the same name, focus and minimum size.
 */
#include "settings/StyledButton.h"

#include "widgets/ControlHost.h"

#include <QPushButton>

QWidget* MakeStyledButton(const QString& caption, const QString& name, QWidget* parent,
                          std::function<void()> onClick) {
    QString error;
    QWidget* button = ControlHost::CreateCommandButton(caption, parent, &error);
    if (button) {
        ControlHost::ConnectEvent(button, "Click", parent, std::move(onClick));
    } else {
        auto* plain = new QPushButton(caption, parent);
        plain->setAutoDefault(false);
        QObject::connect(plain, &QPushButton::clicked, parent, std::move(onClick));
        button = plain;
    }
    button->setObjectName(name);
    // The accessible name drops the shortcut mark: "关闭(&C)" becomes "关闭(C)".
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(88, 28);
    return button;
}
