#pragma once

#include "OrvButtonGlobal.h"
#include "OrvPropertyBag.h"

#include <QAccessible>
#include <QPointF>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// Where the pointer is, in screen coordinates. The pointer watch of every control reads it here, so a
// test can place the pointer without a real screen.
namespace OrvPointer {
using Source = std::function<QPoint()>;
// An empty source restores the real cursor.
ORVBUTTON_EXPORT void SetSource(Source source);
ORVBUTTON_EXPORT QPoint Position();
} // namespace OrvPointer

// What the three controls share: the caption label, the events, the 10 ms pointer watch, the key
// events, the property notifications and the accessibility description.
//
// Events carry their arguments by reference (keys, buttons and shift states as 16-bit integers,
// positions as single-precision numbers), so connect to them directly. Buttons: 1 left, 2 right,
// 4 middle. Shift: 1 Shift, 2 Ctrl, 4 Alt.
class ORVBUTTON_EXPORT OrvControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    // Identities for hosts that bind by number.
    Q_CLASSINFO("DispId Enabled", "-514")
    Q_CLASSINFO("DispId Caption", "-518")
    Q_CLASSINFO("DispId Font", "-512")
    Q_CLASSINFO("DispId Click", "-600")
    Q_CLASSINFO("DispId KeyDown", "-602")
    Q_CLASSINFO("DispId KeyPress", "-603")
    Q_CLASSINFO("DispId KeyUp", "-604")
    Q_CLASSINFO("DispId MouseOut", "1")
    Q_CLASSINFO("DispId MouseDown", "-605")
    Q_CLASSINFO("DispId MouseMove", "-606")
    Q_CLASSINFO("DispId MouseUp", "-607")

public:
    ~OrvControl() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The control's own setting; a disabled parent disables the control without changing it.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QFont Font() const { return font(); }
    void SetFont(const QFont& font);

    // A new control placed on a form: its caption is its instance name (the object name), it is
    // enabled and uses the host's ambient font (the parent's font).
    virtual void InitProperties();
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) const = 0;

    // The cell of the picture the control shows now.
    int ShownCell() const { return shownCell_; }
    bool IsWatchingPointer() const;
    QLabel* CaptionLabel() const { return label_; }

    // What a click does; accessibility's press action comes here too.
    virtual void PerformClick() = 0;

    virtual QAccessible::Role AccessibleRole() const = 0;
    virtual QAccessible::State AccessibleState() const;
    QString AccessibleText() const;

Q_SIGNALS:
    void Click();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseOut();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    // A property changed, so the host knows its saved form is out of date.
    void PropertyChanged(const QString& name);

protected:
    explicit OrvControl(QWidget* parent);

    QFont AmbientFont() const;
    void ShowCell(int cell);
    virtual void CellShown(int cell) = 0;
    virtual void ShowRestingLook() = 0;
    virtual void LayOut() = 0;
    virtual QColor CaptionColor() const = 0;
    void UpdateCaptionColor();
    virtual bool HandlesAccessKeys() const { return false; }

    // The mouse, as the parts of the control report it. Move is called only while the pointer is
    // inside the control; `reported` is the position the event carries.
    virtual void HandleMouseMove(short button, short shift, QPointF reported) = 0;
    virtual void HandleMouseDown(short button, short shift, QPointF reported) = 0;
    virtual void HandleMouseUp(short button, short shift, QPointF reported) = 0;
    virtual void HandlePointerOutside() = 0;
    // Over the caption, MouseMove reports the caption's top-left corner and MouseDown and MouseUp the
    // position within the caption; over the control itself, the position.
    virtual QPointF ReportedPosition(QWidget* part, QEvent::Type type, QPointF inPart) const;
    void WatchPart(QWidget* part);

    void StartWatch();
    void StopWatch();
    void RaiseMouseMove(short button, short shift, QPointF at);
    void RaiseMouseDown(short button, short shift, QPointF at);
    void RaiseMouseUp(short button, short shift, QPointF at);
    void RaiseMouseOut();
    void NotifyChanged(const QString& name);
    void NotifyAccessibleState();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DispatchMouse(QWidget* part, QMouseEvent* event);
    void CheckPointer();
    void UpdateAccessKey();

    QLabel* label_;
    QTimer* watch_;
    QString caption_;
    int shownCell_ = 0;
    int shortcutId_ = 0;
    bool leftPressed_ = false;
};
