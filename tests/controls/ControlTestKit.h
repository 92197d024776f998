/*
 * Drives a control with made-up input and records what it raises, so a test can check the order of
 * events without a real mouse or waiting for a timer. The mouse helpers hand events straight to a
 * widget, while PointerAt sets the position the pointer watch sees. The two are independent: a
 * test that moves the mouse and then runs the watch has to set both. EventLog keeps each signal as
 * text beside the cell shown at that moment.
 */
#pragma once

#include "OrvControl.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>

// Places the pointer for the controls' pointer watch for as long as it lives.
class PointerAt {
public:
    // The default lies far up and left, so a watch round finds the pointer outside a control at
    // ordinary screen coordinates until Set or Over is called.
    explicit PointerAt(QPoint global = QPoint(-5000, -5000)) : at_(global) {
        // The source captures this object rather than the point, so a later Set or Over counts
        // from the next reading on.
        OrvPointer::SetSource([this] { return at_; });
    }
    ~PointerAt() { OrvPointer::SetSource({}); }
    // A copy's destructor would clear the source while the first object is still in use.
    PointerAt(const PointerAt&) = delete;
    PointerAt& operator=(const PointerAt&) = delete;
    void Set(QPoint global) { at_ = global; }
    // Over `widget` at `local`.
    void Over(const QWidget* widget, QPoint local) { at_ = widget->mapToGlobal(local); }

private:
    QPoint at_;
};

// Runs one round of the pointer watch, as its 10 ms timer would. False when the watch is not running.
inline bool RunWatch(OrvControl* control) {
    // The timer is found by its object name; renaming it in the control makes this return false.
    auto* timer = control->findChild<QTimer*>(QStringLiteral("tmrWatch"));
    if (timer == nullptr || !timer->isActive())
        return false;
    // QTimer reacts only to its own id. The event is delivered at once, so the round is over when
    // this returns.
    QTimerEvent tick(timer->timerId());
    QApplication::sendEvent(timer, &tick);
    return true;
}

// A mouse event as the window system would deliver it to `target`.
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(local);
    // The target gets the event even when the point lies outside it, as with a captured mouse.
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void Move(QWidget* target, QPoint local, Qt::MouseButtons buttons = Qt::NoButton) {
    SendMouse(target, QEvent::MouseMove, local, Qt::NoButton, buttons);
}
inline void Press(QWidget* target, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    // Qt counts the button among the held ones during its press, but no longer during its release.
    SendMouse(target, QEvent::MouseButtonPress, local, button, button);
}
inline void Release(QWidget* target, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(target, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}
inline void ClickAt(QWidget* target, QPoint local) {
    Press(target, local);
    Release(target, local);
}

// Writes down every event a control raises, with its arguments, and the shown cell at that moment.
class EventLog {
public:
    // Both lists grow and are cleared together, so one index fits both.
    QStringList events;
    QList<int> cellAtEvent;

    explicit EventLog(OrvControl* control) : control_(control) {
        QObject::connect(control, &OrvControl::Click, control, [this] { Add(QStringLiteral("Click")); });
        QObject::connect(control, &OrvControl::MouseOut, control,
                         [this] { Add(QStringLiteral("MouseOut")); });
        QObject::connect(control, &OrvControl::KeyDown, control,
                         [this](short& k, short& s) { Add(QStringLiteral("KeyDown %1 %2").arg(k).arg(s)); });
        QObject::connect(control, &OrvControl::KeyUp, control,
                         [this](short& k, short& s) { Add(QStringLiteral("KeyUp %1 %2").arg(k).arg(s)); });
        QObject::connect(control, &OrvControl::KeyPress, control,
                         [this](short& a) { Add(QStringLiteral("KeyPress %1").arg(a)); });
        QObject::connect(
            control, &OrvControl::MouseDown, control,
            [this](short& b, short& s, float& x, float& y) { AddMouse("MouseDown", b, s, x, y); });
        QObject::connect(
            control, &OrvControl::MouseMove, control,
            [this](short& b, short& s, float& x, float& y) { AddMouse("MouseMove", b, s, x, y); });
        QObject::connect(control, &OrvControl::MouseUp, control,
                         [this](short& b, short& s, float& x, float& y) { AddMouse("MouseUp", b, s, x, y); });
    }
    int Count(const QString& name) const {
        int n = 0;
        // Compares the whole first word: "MouseDown 1 0 10 10" counts for "MouseDown", not for
        // "Mouse".
        for (const QString& e : events)
            n += e.section(QLatin1Char(' '), 0, 0) == name ? 1 : 0;
        return n;
    }
    QStringList Names() const {
        QStringList names;
        for (const QString& e : events)
            names.append(e.section(QLatin1Char(' '), 0, 0));
        return names;
    }
    void Clear() {
        events.clear();
        cellAtEvent.clear();
    }

private:
    void Add(const QString& text) {
        events.append(text);
        // Read while the signal is being delivered, which shows whether the look changed before or
        // after the event.
        cellAtEvent.append(control_->ShownCell());
    }
    void AddMouse(const char* name, short b, short s, float x, float y) {
        Add(QStringLiteral("%1 %2 %3 %4 %5")
                .arg(QLatin1String(name))
                .arg(b)
                .arg(s)
                .arg(double(x))
                .arg(double(y)));
    }
    OrvControl* control_;
};

// Records the names a control reads from a bag, in order.
class ReadLogBag final : public PropertyBag {
public:
    mutable QStringList reads;
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const override {
        reads.append(name);
        return PropertyBag::ReadProperty(name, defaultValue);
    }
};
