#include "widgets/DialogKeys.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A styled command button: no QAbstractButton, but a control whose accessible role is a push button with a
// press action. Pressed through that action, the control's own route to its Click.
QAccessibleActionInterface* StyledPress(QWidget* widget) {
    if (qobject_cast<QAbstractButton*>(widget) != nullptr)
        return nullptr;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr || accessible->role() != QAccessible::PushButton)
        return nullptr;
    QAccessibleActionInterface* actions = accessible->actionInterface();
    if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return nullptr;
    return actions;
}
} // namespace

DialogKeys::DialogKeys(QWidget* dialog, std::function<void()> confirm, std::function<void()> cancel)
    : QObject(dialog), dialog_(dialog), confirm_(std::move(confirm)), cancel_(std::move(cancel)) {
    dialog_->installEventFilter(this);
}

void DialogKeys::OnEnter(QWidget* box, std::function<void()> action) {
    ownEnter_.emplace(box, std::move(action));
    // A box deleted before the dialog must not be matched by a later widget at the same address.
    connect(box, &QObject::destroyed, this, [this, box] { ownEnter_.remove(box); });
}

bool DialogKeys::Press(QWidget* button) {
    if (button == nullptr || !button->isEnabled())
        return false;
    // Check boxes and option buttons are buttons to Qt too, but Enter confirms the dialog there; a tool
    // button that stays down (a choice among pictures) likewise.
    auto* push = qobject_cast<QPushButton*>(button);
    auto* tool = qobject_cast<QToolButton*>(button);
    if (push != nullptr || tool != nullptr) {
        auto* plain = static_cast<QAbstractButton*>(button);
        if (plain->isCheckable())
            return false;
        plain->click();
        return true;
    }
    if (QAccessibleActionInterface* styled = StyledPress(button)) {
        styled->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    return false;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the dialog when the focused control let it pass (line edits, spin boxes and the styled
    // buttons all do with Enter), or when it was sent to the dialog itself.
    if (watched == dialog_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            QWidget* focus = dialog_->focusWidget();
            const bool handled = event->type() == QEvent::KeyPress
                                     ? KeyPress(focus, key->key(), key->isAutoRepeat())
                                     : KeyRelease(focus, key->key(), key->isAutoRepeat());
            if (handled)
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool DialogKeys::KeyPress(QWidget* focus, int key, bool autoRepeat) {
    if (key == Qt::Key_Escape) {
        if (cancel_)
            cancel_();
        return true;
    }
    if (key == Qt::Key_Space) {
        // As desktop buttons do: down on the press, pressed on the release.
        if (StyledPress(focus) == nullptr)
            return false;
        if (!autoRepeat)
            spaceDown_ = focus;
        return true;
    }
    if (!IsEnter(key))
        return false;
    // A held Enter confirms once, not once per repeat.
    if (autoRepeat)
        return true;
    for (auto own = ownEnter_.cbegin(); own != ownEnter_.cend(); ++own) {
        if (focus != nullptr && (focus == own.key() || own.key()->isAncestorOf(focus))) {
            const std::function<void()> action = own.value(); // the action may change the boxes
            action();
            return true;
        }
    }
    if (Press(focus))
        return true;
    if (confirm_)
        confirm_();
    return true;
}

bool DialogKeys::KeyRelease(QWidget* focus, int key, bool autoRepeat) {
    if (key != Qt::Key_Space || autoRepeat || spaceDown_.isNull())
        return false;
    QWidget* down = spaceDown_;
    spaceDown_.clear();
    if (down == focus)
        Press(down);
    return true;
}
