/*
 * Adds the three-state value to the shared option control: storing it, saving and loading it,
 * toggling it on a click and mapping it to a sprite cell. Every change made here goes through
 * SetValue, which refreshes the look and then sends the notifications.
 */
#include "xpcheckbox.h"

#include "OrvSprites.h"

xpcheckbox::xpcheckbox(QWidget* parent) : OrvOptionControl(parent) {
    // Virtual calls reach this class's overrides only once the base constructor has finished, as
    // it has here.
    Start();
}

void xpcheckbox::SetValue(State value) {
    value_ = value;
    ShowRestingLook();
    NotifyAccessibleState();
    NotifyChanged(QStringLiteral("Value"));
}

void xpcheckbox::ReadProperties(const PropertyBag& bag) {
    // A missing or unconvertible value falls back to 0, Unchecked.
    SetValue(static_cast<State>(OrvValue::ToInt32(bag.ReadProperty(QStringLiteral("Value"), 0)).value_or(0)));
    ReadCommon(bag);
}

void xpcheckbox::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("Font"), Font(), AmbientFont());
    bag.WriteProperty(QStringLiteral("Value"), static_cast<qint32>(value_), 0);
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), objectName());
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor(), DefaultBackColor());
    bag.WriteProperty(QStringLiteral("ForeColor"), ForeColor(), QColor(Qt::black));
}

void xpcheckbox::PerformClick() {
    Q_EMIT Click(); // the handler still sees the old value
    // The value is read after the signal, so a directly connected handler that sets Checked makes
    // this click end at Unchecked.
    switch (value_) {
    case Unchecked:
        SetValue(Checked);
        break;
    case Checked:
    case Mixed:
        SetValue(Unchecked);
        break;
    default:
        break; // a value out of range stays as it is
    }
}

QAccessible::State xpcheckbox::AccessibleState() const {
    QAccessible::State state;
    state.checkable = true;
    state.checked = value_ == Checked;
    state.checkStateMixed = value_ == Mixed;
    return state;
}

int xpcheckbox::ValueIndex() const {
    return value_ >= Unchecked && value_ <= Mixed ? static_cast<int>(value_) : -1;
}

QImage xpcheckbox::Picture(int cell) const {
    using namespace OrvSprites;
    // Cell 6 is cut from rows 96 to 111 of the strip.
    return CheckBox().copy(0, cell * kCheckCell, kCheckCell, kCheckCell);
}

void xpcheckbox::HandlePointerOutside() {
    ShowRestingLook();
    StopWatch();
    RaiseMouseOut();
}
