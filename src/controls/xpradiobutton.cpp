/*
 * Keeps the on/off value of an option button and moves the selection to it on a click. Clicks, the
 * host and a loaded property bag all change the value through SetValue, which stores it before
 * refreshing the look and notifying, so whoever reads it back sees the new one.
 */
#include "xpradiobutton.h"

#include "OrvSprites.h"

xpradiobutton::xpradiobutton(QWidget* parent) : OrvOptionControl(parent) {
    Start();
}

void xpradiobutton::SetValue(bool value) {
    value_ = value;
    ShowRestingLook();
    NotifyAccessibleState();
    NotifyChanged(QStringLiteral("Value"));
}

void xpradiobutton::ReadProperties(const PropertyBag& bag) {
    // A stored Value that cannot be read as a boolean counts as false.
    SetValue(OrvValue::ToBool(bag.ReadProperty(QStringLiteral("Value"), false)).value_or(false));
    ReadCommon(bag);
}

void xpradiobutton::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("Font"), Font(), AmbientFont());
    bag.WriteProperty(QStringLiteral("Value"), value_, false);
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), objectName());
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor(), DefaultBackColor());
    bag.WriteProperty(QStringLiteral("ForeColor"), ForeColor(), QColor(Qt::black));
}

void xpradiobutton::PerformClick() {
    // Directly connected handlers run before the selection moves and still read the old Value.
    Q_EMIT Click();
    // One group per window: frames and panels in between do not split it.
    QWidget* const ownWindow = window();
    const QList<xpradiobutton*> group = ownWindow->findChildren<xpradiobutton*>();
    for (xpradiobutton* button : group) {
        // The recursive search also finds buttons in child dialogs; their window() differs, so
        // they keep their selection.
        if (button != this && button->window() == ownWindow)
            button->SetValue(false);
    }
    // SetValue does not skip equal values: clicking a selected button takes it from true to false
    // to true, notifying twice.
    SetValue(false);
    SetValue(true);
}

QAccessible::State xpradiobutton::AccessibleState() const {
    QAccessible::State state;
    state.checkable = true;
    state.checked = value_;
    return state;
}

QImage xpradiobutton::Picture(int cell) const {
    return OrvSprites::RadioButton(cell);
}

QPointF xpradiobutton::ReportedPosition(QWidget* part, QEvent::Type type, QPointF inPart) const {
    // The picture is a plain image element: moving over it reports its top-left corner.
    if (part == PictureArea() && type == QEvent::MouseMove)
        return QPointF(PictureArea()->pos());
    return OrvOptionControl::ReportedPosition(part, type, inPart);
}

void xpradiobutton::HandlePointerOutside() {
    StopWatch();
    RaiseMouseOut();
    ShowRestingLook();
}
