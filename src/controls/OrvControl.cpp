/*
 * Carries the behaviour shared by the Orv controls: mouse events, keyboard input and shortcuts
 * become signals, hook calls and clicks. Mouse events on the control and on its watched parts meet
 * in DispatchMouse, which calls the HandleMouse hooks and decides when a left press and release
 * make a click. The first move also starts a timer, and CheckPointer then polls the pointer
 * position to notice that it has left. Clicks from the mouse, the access key and accessibility
 * tools all end in PerformClick. A caption change updates label, shortcut, layout and accessible
 * name together.
 */
#include "OrvControl.h"

#include "OrvLiveObjects.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QTimer>

#include <atomic>

namespace OrvPointer {
namespace {
Source& CurrentSource() {
    // Built on first use, so the source can be set or read during static initialisation without
    // depending on the order of source files.
    static Source source;
    return source;
}
} // namespace

void SetSource(Source source) {
    CurrentSource() = std::move(source);
}

QPoint Position() {
    const Source& source = CurrentSource();
    // An empty source means the real cursor, so passing an empty one to SetSource restores the
    // default.
    return source ? source() : QCursor::pos();
}
} // namespace OrvPointer

namespace OrvLiveObjects {
namespace {
std::atomic<int> gCount{0};
}
void Add() {
    ++gCount;
}
void Remove() {
    --gCount;
}
int Count() {
    return gCount.load();
}
} // namespace OrvLiveObjects

namespace {

constexpr int kWatchInterval = 10; // milliseconds
const QColor kDisabledCaption(161, 161, 146);

short ButtonCode(Qt::MouseButton button) {
    // The codes are bit values, which is why the middle button is 4 and not 3; they match the bits
    // that ButtonsCode combines.
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

short ButtonsCode(Qt::MouseButtons buttons) {
    // Buttons held together add up: left and right give 1 | 2 = 3.
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short ShiftCode(Qt::KeyboardModifiers modifiers) {
    // Shift with Alt gives 1 | 4 = 5. keyPressEvent tests the 4 to recognise Alt.
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// The key codes hosts know from the platform the controls come from (virtual-key numbers).
short KeyCode(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<short>(key); // 65..90, the same numbers
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<short>(key); // 48..57
    // Relies on Qt numbering its function keys consecutively: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<short>(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // Zero marks a key without a code here; the key signals are still raised with it.
        return 0;
    }
}

// The caption as shown: "&x" marks an access key and "&&" stands for "&".
QString ShownText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the marker and takes the next character as it is, so "&Save && Exit" becomes "Save
        // & Exit". An ampersand at the very end has nothing to mark and stays visible.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text.append(caption[i]);
    }
    return text;
}

// Lets screen readers and GUI test tools find each control by its caption and role, and press it.
class OrvAccessible final : public QAccessibleWidget {
public:
    explicit OrvAccessible(OrvControl* control) : QAccessibleWidget(control, control->AccessibleRole()) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return Control()->AccessibleText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Only the three check-related flags come from the control; focus, enabled and the other
        // flags stay as Qt's widget implementation reports them.
        const QAccessible::State own = Control()->AccessibleState();
        s.checkable = own.checkable;
        s.checked = own.checked;
        s.checkStateMixed = own.checkStateMixed;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled control offers no press or toggle, in line with doAction, which then refuses
        // to click.
        if (Control()->isEnabled())
            names.prepend(Control()->AccessibleRole() == QAccessible::PushButton ? pressAction()
                                                                                 : toggleAction());
        return names;
    }

    void doAction(const QString& name) override {
        // Either name is accepted whatever the role, since both lead to the same PerformClick.
        if ((name == pressAction() || name == toggleAction()) && Control()->isEnabled()) {
            Control()->PerformClick();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because AccessibleFactory creates this object only after qobject_cast has
    // confirmed an OrvControl.
    OrvControl* Control() const { return static_cast<OrvControl*>(widget()); }
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    // Returning null for other objects lets Qt go on to its other accessibility factories.
    if (auto* control = qobject_cast<OrvControl*>(object))
        return new OrvAccessible(control);
    return nullptr;
}

} // namespace

OrvControl::OrvControl(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), watch_(new QTimer(this)) {
    // The static initialiser runs once per process, so creating many controls installs a single
    // factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    OrvLiveObjects::Add();

    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and hovering would never start
    // the watch.
    setMouseTracking(true);
    label_->setObjectName(QStringLiteral("lblCaption"));
    label_->setTextFormat(Qt::PlainText);
    WatchPart(label_);
    watch_->setObjectName(QStringLiteral("tmrWatch"));
    watch_->setInterval(kWatchInterval);
    connect(watch_, &QTimer::timeout, this, &OrvControl::CheckPointer);
}

OrvControl::~OrvControl() {
    OrvLiveObjects::Remove();
}

void OrvControl::SetCaption(const QString& caption) {
    caption_ = caption;
    // The label and caption_ must be set before the next two calls: UpdateAccessKey reads the
    // mnemonic from caption_, and the layout should see the new text.
    label_->setText(ShownText(caption));
    UpdateAccessKey();
    LayOut();
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    NotifyChanged(QStringLiteral("Caption"));
}

bool OrvControl::Enabled() const {
    // Reports the control's own setting. A control whose parent is disabled still returns true
    // here, while isEnabled() returns false.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void OrvControl::SetEnabled(bool enabled) {
    setEnabled(enabled); // the look follows in changeEvent, also when a parent is disabled
    NotifyChanged(QStringLiteral("Enabled"));
}

void OrvControl::SetFont(const QFont& font) {
    setFont(font); // the layout follows in changeEvent
    NotifyChanged(QStringLiteral("Font"));
}

void OrvControl::InitProperties() {
    // The object name becomes the first caption, so it has to be set before this call.
    SetCaption(objectName());
    SetEnabled(true);
    SetFont(AmbientFont());
}

bool OrvControl::IsWatchingPointer() const {
    return watch_->isActive();
}

QAccessible::State OrvControl::AccessibleState() const {
    return {};
}

QString OrvControl::AccessibleText() const {
    return label_->text();
}

QFont OrvControl::AmbientFont() const {
    // A control without a parent takes the application font.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void OrvControl::ShowCell(int cell) {
    // Stored before the hook runs, so CellShown already finds the new value in shownCell_.
    shownCell_ = cell;
    CellShown(cell);
}

void OrvControl::UpdateCaptionColor() {
    QPalette palette = label_->palette();
    // Uses the effective state, so a disabled parent greys the caption too. changeEvent calls this
    // again whenever that state changes.
    palette.setColor(QPalette::WindowText, isEnabled() ? CaptionColor() : kDisabledCaption);
    label_->setPalette(palette);
}

QPointF OrvControl::ReportedPosition(QWidget* part, QEvent::Type type, QPointF inPart) const {
    // Moves over the caption report the label's own corner, while presses and releases report the
    // point inside the label. With the label at (20, 6) and the pointer at (3, 4) within it, a
    // move gives (20, 6) and a press gives (3, 4).
    if (part == label_)
        return type == QEvent::MouseMove ? QPointF(label_->pos()) : inPart;
    return inPart;
}

void OrvControl::WatchPart(QWidget* part) {
    part->setMouseTracking(true);
    // The filter brings the part's mouse events to DispatchMouse, so a press that starts on a
    // child counts as one on the control.
    part->installEventFilter(this);
}

void OrvControl::StartWatch() {
    // Starting an active QTimer restarts its interval, so moves arriving faster than every 10 ms
    // would keep putting CheckPointer off.
    if (!watch_->isActive())
        watch_->start();
}

void OrvControl::StopWatch() {
    watch_->stop();
}

void OrvControl::RaiseMouseMove(short button, short shift, QPointF at) {
    float x = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    Q_EMIT MouseMove(button, shift, x, y);
}

void OrvControl::RaiseMouseDown(short button, short shift, QPointF at) {
    float x = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    Q_EMIT MouseDown(button, shift, x, y);
}

void OrvControl::RaiseMouseUp(short button, short shift, QPointF at) {
    float x = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    Q_EMIT MouseUp(button, shift, x, y);
}

void OrvControl::RaiseMouseOut() {
    Q_EMIT MouseOut();
}

void OrvControl::NotifyChanged(const QString& name) {
    Q_EMIT PropertyChanged(name);
}

void OrvControl::NotifyAccessibleState() {
    // These flags name what changed, not the new values; a client reads those through
    // OrvAccessible::state().
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void OrvControl::UpdateAccessKey() {
    // The old key is released first, or it would stay grabbed after the caption changed. An id of
    // 0 means no shortcut is held.
    if (shortcutId_ != 0) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    if (!HandlesAccessKeys())
        return;
    // "&Save" yields Alt+S; a caption without a marker yields an empty sequence and grabs nothing.
    const QKeySequence key = QKeySequence::mnemonic(caption_);
    if (!key.isEmpty())
        shortcutId_ = grabShortcut(key);
}

bool OrvControl::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (shortcut->shortcutId() == shortcutId_ && shortcutId_ != 0) {
            if (isEnabled())
                PerformClick();
            // The shortcut is consumed even when the control is disabled, just without a click.
            return true;
        }
    }
    return QWidget::event(event);
}

void OrvControl::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange: {
        // Qt sends this event after isEnabled() has changed, also when a parent caused it, so both
        // calls work from the new state.
        ShowRestingLook();
        UpdateCaptionColor();
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent stateChanged(this, changed);
        QAccessible::updateAccessibility(&stateChanged);
        break;
    }
    case QEvent::FontChange:
        LayOut();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void OrvControl::resizeEvent(QResizeEvent* event) {
    LayOut();
    QWidget::resizeEvent(event);
}

void OrvControl::mouseMoveEvent(QMouseEvent* event) {
    DispatchMouse(this, event);
}

void OrvControl::mousePressEvent(QMouseEvent* event) {
    DispatchMouse(this, event);
}

void OrvControl::mouseDoubleClickEvent(QMouseEvent* event) {
    DispatchMouse(this, event);
}

void OrvControl::mouseReleaseEvent(QMouseEvent* event) {
    DispatchMouse(this, event);
}

bool OrvControl::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // A filter runs before the part itself can ignore mouse input for being disabled, so the
        // state has to be checked here.
        if (watched->isWidgetType() && isEnabled()) {
            DispatchMouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OrvControl::DispatchMouse(QWidget* part, QMouseEvent* event) {
    event->accept();
    const QPointF inPart = event->position();
    // Bounds are tested in the control's coordinates: a point (3, 4) in a part placed at (20, 6)
    // becomes (23, 10). The hooks get the part-relative point through ReportedPosition instead.
    const QPointF local = part == this ? inPart : QPointF(part->mapTo(this, QPoint(0, 0))) + inPart;
    const short shift = ShiftCode(event->modifiers());
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Comes before the bounds check, so a drag that is already outside still gets its
        // HandlePointerOutside from the timer.
        StartWatch();
        // A point on the right or bottom edge still counts as inside.
        if (local.x() < 0 || local.y() < 0 || local.x() > width() || local.y() > height())
            return;
        HandleMouseMove(ButtonsCode(event->buttons()), shift,
                        ReportedPosition(part, QEvent::MouseMove, inPart));
        break;
    }
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a double click as its own event type; treating it as a press
    // lets the following release click again.
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton)
            leftPressed_ = true;
        HandleMouseDown(ButtonCode(event->button()), shift,
                        ReportedPosition(part, QEvent::MouseButtonPress, inPart));
        break;
    case QEvent::MouseButtonRelease: {
        // Runs before the click, so the control has handled the release by the time PerformClick
        // is called.
        HandleMouseUp(ButtonCode(event->button()), shift,
                      ReportedPosition(part, QEvent::MouseButtonRelease, inPart));
        if (event->button() == Qt::LeftButton) {
            // Both press and release must belong to this control. rect() excludes the far edge, so
            // at width 80 a release at x = 80 is no click, although a move there counts as inside.
            const bool click = leftPressed_ && rect().contains(local.toPoint());
            leftPressed_ = false;
            // Checked again because handling the release may have disabled the control.
            if (click && isEnabled())
                PerformClick();
        }
        break;
    }
    default:
        break;
    }
}

void OrvControl::CheckPointer() {
    const QPoint at = mapFromGlobal(OrvPointer::Position());
    // Uses the same inclusive edges as the move check, so a point accepted there is not reported
    // as outside here. The timer keeps ticking until StopWatch is called.
    if (at.x() < 0 || at.y() < 0 || at.x() > width() || at.y() > height())
        HandlePointerOutside();
}

void OrvControl::keyPressEvent(QKeyEvent* event) {
    // The keyboard never presses or toggles the control: keys only raise the key events.
    short code = KeyCode(event->key());
    short shift = ShiftCode(event->modifiers());
    Q_EMIT KeyDown(code, shift);
    const QString text = event->text();
    // Keys without text, such as the arrows, and combinations with Alt raise KeyDown only. Of
    // longer text just the first UTF-16 unit is sent.
    if (!text.isEmpty() && (shift & 4) == 0) {
        short ascii = static_cast<short>(text.at(0).unicode());
        Q_EMIT KeyPress(ascii);
    }
    QWidget::keyPressEvent(event); // Enter and Esc still reach the dialog
}

void OrvControl::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat produces releases as well; skipping them gives a held key repeated KeyDown
    // signals but a single KeyUp.
    if (!event->isAutoRepeat()) {
        short code = KeyCode(event->key());
        short shift = ShiftCode(event->modifiers());
        Q_EMIT KeyUp(code, shift);
    }
    QWidget::keyReleaseEvent(event);
}
