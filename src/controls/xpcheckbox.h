#pragma once

#include "OrvOptionControl.h"

// The styled check box, created by the program identifier "OrvButton.xpcheckbox". A click raises Click
// while the value is still the old one, then toggles: Checked and Mixed become Unchecked, Unchecked
// becomes Checked. Only the host can set Mixed.
class ORVBUTTON_EXPORT xpcheckbox : public OrvOptionControl {
    Q_OBJECT
    Q_PROPERTY(State Value READ Value WRITE SetValue)

public:
    enum State : qint32 { Unchecked = 0, Checked = 1, Mixed = 2 };
    Q_ENUM(State)

    explicit xpcheckbox(QWidget* parent = nullptr);

    State Value() const { return value_; }
    // Any value is kept; one outside Unchecked..Mixed leaves the picture as it was.
    void SetValue(State value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;
    void PerformClick() override;
    QAccessible::Role AccessibleRole() const override { return QAccessible::CheckBox; }
    QAccessible::State AccessibleState() const override;

protected:
    int ValueIndex() const override;
    QImage Picture(int cell) const override;
    void HandlePointerOutside() override;

private:
    State value_ = Unchecked;
};
