#pragma once

#include "OrvOptionControl.h"

// The styled option button, created by the program identifier "OrvButton.xpradiobutton". All option
// buttons of one window form one group, whatever frame or panel holds them: a click clears every one of
// them and selects the clicked one. Setting Value to true from the host selects a button without
// clearing the others.
class ORVBUTTON_EXPORT xpradiobutton : public OrvOptionControl {
    Q_OBJECT
    Q_PROPERTY(bool Value READ Value WRITE SetValue)

public:
    explicit xpradiobutton(QWidget* parent = nullptr);

    bool Value() const { return value_; }
    void SetValue(bool value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;
    void PerformClick() override;
    QAccessible::Role AccessibleRole() const override { return QAccessible::RadioButton; }
    QAccessible::State AccessibleState() const override;

protected:
    int ValueIndex() const override { return value_ ? 1 : 0; }
    QImage Picture(int cell) const override;
    QPointF ReportedPosition(QWidget* part, QEvent::Type type, QPointF inPart) const override;
    void HandlePointerOutside() override;

private:
    bool value_ = false;
};
